#pragma once
// One HTTP request as the caller fills it in before HttpClient::send: the
// method, the URL, the body, header lines, a tag to recognise the answer and
// the callback that receives the response on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace ge::network {

class HttpClient;
class HttpResponse;

// The callback form that the game uses.
using HttpRequestCallback = std::function<void(HttpClient*, HttpResponse*)>;
// The member-function form: called on the request's target.
using SEL_HttpResponse = void (Ref::*)(HttpClient*, HttpResponse*);
#define GE_HTTP_RESPONSE_SELECTOR(method) static_cast<ge::network::SEL_HttpResponse>(&method)

class HttpRequest : public Ref {
public:
    enum class Type {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4,  // the default: nothing is sent
    };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // Copies the bytes, replacing the old body (for POST and PUT).
    void setRequestData(const char* buffer, size_t length);
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    size_t getRequestDataSize() const { return _requestData.size(); }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // The callback takes precedence over a target and selector.
    void setResponseCallback(const HttpRequestCallback& callback) { _callback = callback; }
    // The target is retained while the request holds it.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    const HttpRequestCallback& getCallback() const { return _callback; }
    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }

    // The most body bytes the response may have; a larger one fails (its
    // transfer is stopped as soon as it is known to be too large). 0, the
    // default: no limit.
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }

    // Kept for the caller; the client never reads it.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Each entry is a whole header line, such as "Content-Type: text/plain".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    HttpRequestCallback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
    size_t _maxResponseSize = 0;
};

}  // namespace ge::network
