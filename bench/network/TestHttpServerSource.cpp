// The tests' local HTTP server, built into the benchmarks as well.
#include "support/TestHttpServer.cpp"
