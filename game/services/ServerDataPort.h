#pragma once
// Turns a game server request into its HTTP form and sends it: a POST to the
// server's address whose body is "data=" followed by the percent-encoded JSON
// text of the request object.
#include <cstddef>
#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "network/HttpRequest.h"

class ServerDataPort : public ge::Ref {
public:
    // The most bytes a reply may have.
    static constexpr size_t kMaxReplyBytes = 1 << 20;

    ~ServerDataPort() override = default;

    // The form body for a request object; empty when it cannot be printed.
    static std::string makeBody(const ge::ValueMap& request);

    // Builds the body and sends it; the callback gets the response.
    void post(const std::string& url, const std::string& tag, const ge::ValueMap& request,
              const ge::network::HttpRequestCallback& callback);
    void sendHttpPost(const std::string& url, const std::string& tag, const char* bytes, size_t length,
                      const ge::network::HttpRequestCallback& callback);
};
