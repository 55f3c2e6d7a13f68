/*
 * Sends a request map as a form POST: post has makeBody build the text, and sendHttpPost wraps it
 * in an HTTP request with its tag, size limit and callback and hands it to the client.
 */
#include "services/ServerDataPort.h"

#include <cstdlib>

#include "base/Log.h"
#include "common/JsonConverter.h"
#include "network/HttpClient.h"
#include "services/WebForm.h"

std::string ServerDataPort::makeBody(const ge::ValueMap& request) {
    char* json = JsonConverter::getInstance()->valueMapToJson(request);
    if (!json) return std::string();
    // Encoded, so that "&", "+" and "%" in the JSON text reach the server as they are.
    std::string body = "data=" + web::percentEncode(json);
    // The converter's text belongs to this method and is freed with free, not delete. The body
    // already holds its own encoded copy.
    std::free(json);
    return body;
}

void ServerDataPort::post(const std::string& url, const std::string& tag, const ge::ValueMap& request,
                          const ge::network::HttpRequestCallback& callback) {
    const std::string body = makeBody(request);
    sendHttpPost(url, tag, body.data(), body.size(), callback);
}

void ServerDataPort::sendHttpPost(const std::string& url, const std::string& tag, const char* bytes,
                                  size_t length, const ge::network::HttpRequestCallback& callback) {
    ge::network::HttpClient* client = ge::network::HttpClient::getInstance();
    if (!client) {
        ge::log("Server: no HTTP client; request %s is not sent", tag.c_str());
        return;
    }
    auto* request = new ge::network::HttpRequest();
    request->setRequestType(ge::network::HttpRequest::Type::POST);
    request->setUrl(url);
    request->setTag(tag);
    request->setRequestData(bytes, length);
    // Caps the reply at 1 MiB (1 << 20 = 1048576 bytes). Like the callback, it is set before the
    // request is handed over.
    request->setMaxResponseSize(kMaxReplyBytes);
    request->setResponseCallback(callback);
    client->send(request);
    // Gives up the reference held since new; the request must not be touched after this.
    request->release();
}
