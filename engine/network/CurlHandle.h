#pragma once
// One transfer on the HTTP worker thread: a libcurl easy handle with its
// header list, configured for one request and performed once.
#include <curl/curl.h>

#include <atomic>
#include <string>
#include <vector>

namespace ge::network {

class HttpRequest;
class HttpResponse;

// What a transfer needs besides the request; the worker takes a copy per
// transfer.
struct HttpTransferSettings {
    int timeoutForConnect = 30;  // seconds
    int timeoutForRead = 60;     // seconds, the whole transfer
    std::string cookieFilename;  // empty: no cookie file
    std::string sslCaFilename;   // empty: the system's trust store
    // When it becomes true the running transfer is abandoned.
    const std::atomic<bool>* abort = nullptr;
};

class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();

    // Sets the options every transfer shares; false when a required option
    // is refused. The error buffer must outlive the handle.
    bool configure(HttpRequest* request, HttpResponse* response, char* errorBuffer,
                   const HttpTransferSettings& settings);

    template <class T>
    bool setOption(CURLoption option, T value) {
        _lastError = curl_easy_setopt(_curl, option, value);
        return _lastError == CURLE_OK;
    }

    // Performs the transfer and reads the status into responseCode (left
    // alone when the transfer failed). True for a completed transfer with a
    // status of 200 to 299.
    bool perform(long* responseCode);

    // The libcurl result of the last call that failed, CURLE_OK otherwise.
    CURLcode lastError() const { return _lastError; }

    // True when the body went past the request's size limit.
    bool bodyTooLarge() const { return _body.overflowed; }

    // Where the body bytes go, up to a limit (0: none).
    struct BodySink {
        std::vector<char>* bytes = nullptr;
        size_t limit = 0;
        bool overflowed = false;
    };

private:
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    CURL* _curl;
    curl_slist* _headers = nullptr;
    CURLcode _lastError = CURLE_OK;
    BodySink _body;
};

// Performs the response's request and fills in the response: status,
// verdict, body, headers and, after a failure, the error text.
void processResponse(HttpResponse* response, const HttpTransferSettings& settings);

}  // namespace ge::network
