#include "network/HttpClient.h"

#include <curl/curl.h>

#include <new>
#include <system_error>

#include "base/Log.h"
#include "base/Scheduler.h"
#include "director/Director.h"
#include "network/CurlHandle.h"

namespace ge::network {

namespace {
// Main thread only.
HttpClient* s_instance = nullptr;
unsigned int s_lastGeneration = 0;
bool s_curlReady = false;
}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!s_instance) {
        if (!s_curlReady) {
            // Before any worker exists: libcurl's global set-up is not
            // thread-safe everywhere.
            s_curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
            if (!s_curlReady) ge::log("HttpClient: libcurl failed to initialise");
        }
        s_instance = new (std::nothrow) HttpClient();
    }
    return s_instance;
}

void HttpClient::destroyInstance() { delete s_instance; }

HttpClient::HttpClient() : _generation(++s_lastGeneration) {}

HttpClient::~HttpClient() {
    if (s_instance == this) s_instance = nullptr;
    if (_worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_requestQueueMutex);
            _stopping = true;
        }
        _sleepCondition.notify_one();
        _worker.join();
    }
    // The worker is gone: give up what was never delivered.
    for (HttpRequest* request : _requestQueue) {
        request->release();  // the queue entry
        request->release();  // the flight
    }
    for (HttpResponse* response : _responseQueue) {
        HttpRequest* request = response->getHttpRequest();
        response->release();
        request->release();
    }
    if (_scheduler) _scheduler->release();
}

void HttpClient::setTimeoutsForTesting(int connectSeconds, int readSeconds) {
    _timeoutForConnect = connectSeconds;
    _timeoutForRead = readSeconds;
}

void HttpClient::send(HttpRequest* request) {
    if (!lazyInitWorkerThread()) {
        ge::log("HttpClient: no worker thread; request dropped");
        return;
    }
    if (!request) return;
    request->retain();  // the flight
    request->retain();  // the queue entry
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

// Main thread: the scheduler is taken here, never on the worker.
bool HttpClient::lazyInitWorkerThread() {
    if (_worker.joinable()) return true;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    try {
        _worker = std::thread(&HttpClient::networkThread, this, scheduler);
    } catch (const std::system_error&) {
        return false;
    }
    scheduler->retain();
    _scheduler = scheduler;
    return true;
}

void HttpClient::networkThread(Scheduler* scheduler) {
    const unsigned int generation = _generation;
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            _sleepCondition.wait(lock, [this] { return _stopping || !_requestQueue.empty(); });
            if (_stopping) break;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // The queue entry's reference passes to the response.
        auto* response = new HttpResponse(request);
        HttpTransferSettings settings;
        settings.timeoutForConnect = _timeoutForConnect;
        settings.timeoutForRead = _timeoutForRead;
        settings.cookieFilename = _cookieFilename;
        settings.sslCaFilename = _sslCaFilename;
        settings.abort = &_stopping;
        processResponse(response, settings);

        // The response's own reference passes to the queue entry.
        {
            std::lock_guard<std::mutex> lock(_responseQueueMutex);
            _responseQueue.push_back(response);
        }
        if (!_stopping) {
            scheduler->performFunctionInMainThread([generation] { dispatchFor(generation); });
        }
    }
}

// A delivery queued by a client that has since been destroyed finds nothing.
void HttpClient::dispatchFor(unsigned int generation) {
    if (s_instance && s_instance->_generation == generation) {
        s_instance->dispatchResponseCallbacks();
    }
}

void HttpClient::dispatchResponseCallbacks() {
    HttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        if (_responseQueue.empty()) return;
        response = _responseQueue.front();
        _responseQueue.pop_front();
    }

    HttpRequest* request = response->getHttpRequest();
    // Copies, since a callback may change the request's callback; the
    // callback may also destroy the client: nothing below touches it.
    if (HttpRequestCallback callback = request->getCallback()) {
        callback(this, response);
    } else if (Ref* target = request->getTarget(); target && request->getSelector()) {
        target->retain();
        (target->*request->getSelector())(this, response);
        target->release();
    }
    response->release();
    request->release();  // the flight
}

}  // namespace ge::network
