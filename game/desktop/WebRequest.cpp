/*
 * Turns a call with fields, headers and a handler into a request of the engine's HTTP client, and
 * the client's response into a Result. The three public senders differ only in how they pack the
 * fields: into the address, into a form body or into multipart parts; all of them end in send().
 * The reply helpers then read members out of a JSON body and give empty text or 0 where one is
 * missing, so callers need no checks of their own.
 */
#include "desktop/WebRequest.h"

#include <random>

#include "common/JsonConverter.h"
#include "network/HttpClient.h"

namespace web {

namespace {

using ge::network::HttpRequest;

void send(HttpRequest::Type type, const std::string& url, const std::string& body,
          const std::vector<std::string>& headers, ResultHandler done) {
    auto* request = new HttpRequest();
    request->setRequestType(type);
    request->setUrl(url);
    request->setHeaders(headers);
    if (type == HttpRequest::Type::POST) request->setRequestData(body.data(), body.size());
    request->setMaxResponseSize(kMaxReplyBytes);
    // The handler is moved into the callback because it has to outlive this call, which returns
    // before the answer is handled.
    request->setResponseCallback(
        [done = std::move(done)](ge::network::HttpClient*, ge::network::HttpResponse* response) {
            Result result;
            result.ok = response->isSucceed();
            result.status = response->getResponseCode();
            result.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            if (!result.ok) {
                const std::string error = response->getErrorBuffer();
                // A reply such as 404 without a transport text gives "status 404", so a failed
                // result always has some words to log.
                result.error = error.empty() ? "status " + std::to_string(result.status) : error;
            }
            if (done) done(result);
        });
    ge::network::HttpClient* client = ge::network::HttpClient::getInstance();
    if (client) client->send(request);
    // Gives up the hold that new gave this function; the request must not be touched afterwards.
    request->release();
}

std::string boundary() {
    // The mark must not occur inside the file's bytes, or the receiver would cut the part there.
    // Fresh random numbers for each body make that very unlikely.
    std::random_device random;
    return "QuorvelVarnPart" + std::to_string(random()) + std::to_string(random());
}

}  // namespace

bool parseReply(const std::string& body, ge::ValueMap* reply) {
    return JsonConverter::getInstance()->parseValueMap(body.data(), body.size(), *reply);
}

ge::ValueMap parseReply(const std::string& body) {
    ge::ValueMap reply;
    // The outcome is dropped, so "{}" and a body that is no JSON look the same to the caller; the
    // overload above tells them apart.
    parseReply(body, &reply);
    return reply;
}

std::string replyMember(const ge::ValueMap& reply, const char* name) {
    auto found = reply.find(name);
    if (found == reply.end()) return std::string();
    if (found->second.getType() == ge::Value::Type::DOUBLE) {
        const double number = found->second.asDouble();
        // Below 9.0e15, just under 2 to the 53rd, a double holds each whole number exactly and the
        // cast cannot overflow. An id 5000000001 comes out as "5000000001".
        if (number >= 0 && number < 9.0e15) return std::to_string(static_cast<long long>(number));
    }
    return found->second.asString();
}

std::string replyErrorMessage(const ge::ValueMap& reply) {
    auto error = reply.find("error");
    // "error" can also be plain text, as the Weibo replies are read; the type is checked before it
    // is taken as a map.
    if (error == reply.end() || error->second.getType() != ge::Value::Type::MAP) return std::string();
    const ge::ValueMap& details = error->second.asValueMap();
    auto message = details.find("message");
    return message == details.end() ? std::string() : message->second.asString();
}

int replyErrorCode(const ge::ValueMap& reply) {
    auto error = reply.find("error");
    // The same guards as for the message: {"error":{"code":7}} gives 7, {"error":"x"} gives 0.
    if (error == reply.end() || error->second.getType() != ge::Value::Type::MAP) return 0;
    const ge::ValueMap& details = error->second.asValueMap();
    auto code = details.find("code");
    return code == details.end() ? 0 : code->second.asInt();
}

void get(const std::string& url, const FormFields& query, const std::vector<std::string>& headers,
         ResultHandler done) {
    send(HttpRequest::Type::GET, withQuery(url, query), std::string(), headers, std::move(done));
}

void postForm(const std::string& url, const FormFields& fields, const std::vector<std::string>& headers,
              ResultHandler done) {
    std::vector<std::string> all = headers;
    all.push_back("Content-Type: application/x-www-form-urlencoded");
    send(HttpRequest::Type::POST, url, formEncode(fields), all, std::move(done));
}

void postMultipart(const std::string& url, const FormFields& fields, const FilePart& file,
                   const std::vector<std::string>& headers, ResultHandler done) {
    // One mark serves the whole body and the header below; they must agree for the receiver to
    // find the parts.
    const std::string mark = boundary();
    std::string body;
    for (const auto& [name, value] : fields) {
        // The empty line after the part's header separates it from the value. With the mark M,
        // each part starts with "--M".
        body += "--" + mark + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    body += "--" + mark + "\r\nContent-Disposition: form-data; name=\"" + file.name + "\"; filename=\"" +
            file.fileName + "\"\r\nContent-Type: " + file.contentType + "\r\n\r\n" + file.bytes + "\r\n";
    // The two dashes after the mark close the body: "--M--".
    body += "--" + mark + "--\r\n";
    std::vector<std::string> all = headers;
    all.push_back("Content-Type: multipart/form-data; boundary=" + mark);
    send(HttpRequest::Type::POST, url, body, all, std::move(done));
}

}  // namespace web
