#pragma once
// Asynchronous HTTP over libcurl. Callers on the main thread hand filled-in
// requests to send; one worker thread performs them one after another, in
// the order they were sent, and every response comes back on the main thread
// through the scheduler, where the request's callback runs once.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace ge {
class Scheduler;
}

namespace ge::network {

class HttpClient {
public:
    // The client; the first call makes it (null when memory runs out).
    static HttpClient* getInstance();
    // Stops and joins the worker, then deletes the client. Requests not yet
    // delivered are dropped without a callback; a transfer under way is
    // abandoned. Main thread, before the director is gone.
    static void destroyInstance();

    // As destroyInstance, for this client.
    ~HttpClient();

    // Queues the request; null is ignored. The client keeps the request
    // until its callback has returned, so the caller may release it at once.
    // The first call starts the worker on the director's scheduler.
    void send(HttpRequest* request);

    int getTimeoutForConnect() const { return _timeoutForConnect.load(); }
    int getTimeoutForRead() const { return _timeoutForRead.load(); }
    // For tests only: the game keeps 30 s to connect and 60 s per transfer.
    void setTimeoutsForTesting(int connectSeconds, int readSeconds);

private:
    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool lazyInitWorkerThread();
    void networkThread(Scheduler* scheduler);
    // Main thread: delivers the oldest response, once per response queued.
    void dispatchResponseCallbacks();
    static void dispatchFor(unsigned int generation);

    std::atomic<int> _timeoutForConnect{30};
    std::atomic<int> _timeoutForRead{60};

    // Tells queued deliveries of an earlier client from this one's.
    const unsigned int _generation;
    Scheduler* _scheduler = nullptr;  // retained while the worker may use it
    std::thread _worker;
    std::atomic<bool> _stopping{false};

    // Each entry holds one reference; a request also holds one more for its
    // flight, from send until its callback has returned.
    std::mutex _requestQueueMutex;
    std::condition_variable _sleepCondition;
    std::deque<HttpRequest*> _requestQueue;
    std::mutex _responseQueueMutex;
    std::deque<HttpResponse*> _responseQueue;

    // No operation sets these yet: no cookie file, the system's trust store.
    std::string _cookieFilename;
    std::string _sslCaFilename;
};

}  // namespace ge::network
