// 1,000 small GETs through the HTTP client against the local test server:
// requests per second end to end, and the main thread's time per response
// (the scheduler updates that delivered responses and ran their callbacks).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "director/Director.h"
#include "base/Scheduler.h"
#include "support/TestHttpServer.h"
#include "network/HttpClient.h"
#include "support/SmokeRun.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRequests = 1000;
constexpr int kRounds = 5;

void BM_HttpSmallGets(benchmark::State& state) {
    // The first argument, 1000 * 5 = 5000, matches the requests sent over kRounds iterations; both
    // follow from the same constants.
    ge::test::TestHttpServer server(kRequests * kRounds, std::chrono::minutes(5));
    if (!server.isListening()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    server.route("/small", ge::test::ScriptedReply(200, "{\"err\":0}"));
    const std::string url = server.url("/small");
    ge::Scheduler* scheduler = ge::Director::getInstance()->getScheduler();
    ge::network::HttpClient* client = ge::network::HttpClient::getInstance();

    long delivered = 0;
    long failed = 0;
    Clock::duration mainThread{};
    for (auto _ : state) {
        // The count runs on across rounds, so the second round waits for 2000.
        const long target = delivered + kRequests;
        for (int i = 0; i < kRequests; ++i) {
            auto* request = new ge::network::HttpRequest();
            request->setRequestType(ge::network::HttpRequest::Type::GET);
            request->setUrl(url);
            // The captured locals stay valid because the round does not end before its responses
            // have arrived. A failed response counts as delivered too, or the wait below would
            // never finish.
            request->setResponseCallback(
                [&](ge::network::HttpClient*, ge::network::HttpResponse* r) {
                    ++delivered;
                    if (!r->isSucceed()) ++failed;
                });
            client->send(request);
            request->release();
        }
        while (delivered < target) {
            const long before = delivered;
            const Clock::time_point start = Clock::now();
            scheduler->update(1.0f / 60);
            // Updates that delivered nothing are left out, so idle polling does not inflate the
            // time per response.
            if (delivered != before) mainThread += Clock::now() - start;
            // The pause is outside mainThread but inside the round's wall time, so it counts in
            // requests_per_s.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ge::network::HttpClient::destroyInstance();
    // Failures are reported once, after the rounds, since the callbacks only count them.
    if (failed) state.SkipWithError("some requests failed");

    // With UseRealTime the rate is over wall time: 5000 responses in 2.5 s give 2000.
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    // For example, 50 ms of delivering updates over 5000 responses is 10 us each.
    state.counters["main_thread_us_per_response"] =
        std::chrono::duration<double, std::micro>(mainThread).count() /
        static_cast<double>(delivered);
}
BENCHMARK(BM_HttpSmallGets)->Iterations(ge::bench::iterations(kRounds))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
