#pragma once
// The answer to one HttpRequest: whether the transfer succeeded, the status,
// the body and header bytes as received and the transport's error text.
#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace ge::network {

class HttpResponse : public Ref {
public:
    // Takes over one reference to the request that the caller holds; the
    // destructor gives it up.
    explicit HttpResponse(HttpRequest* request) : _request(request) {}
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }

    // True only for a completed transfer with a status of 200 to 299.
    bool isSucceed() const { return _succeed; }
    void setSucceed(bool succeed) { _succeed = succeed; }

    // The body bytes as received, also after a failure.
    std::vector<char>* getResponseData() { return &_responseData; }
    // Every header line received, concatenated.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }

    // The HTTP status, -1 when none was obtained.
    long getResponseCode() const { return _responseCode; }
    void setResponseCode(long code) { _responseCode = code; }

    // The transport's error text after a failure; empty otherwise.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    void setErrorBuffer(const char* text) { _errorBuffer = text ? text : ""; }

private:
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    HttpRequest* _request;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    long _responseCode = -1;
    std::string _errorBuffer;
};

}  // namespace ge::network
