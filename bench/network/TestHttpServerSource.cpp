// The tests' local HTTP server, built into the benchmarks as well.
#include "engine/network/TestHttpServer.cpp"
