#pragma once
// The social networks' web interfaces as the glue uses them: GET and POST
// requests through the engine's HTTP client, answered on the main thread
// with the status and body. Replies are capped at a size; addresses and
// bodies are never logged (they may carry access tokens).
#include <functional>
#include <string>
#include <vector>

#include "base/Value.h"
#include "services/WebForm.h"

namespace web {

// The most bytes a reply of a network may have.
constexpr size_t kMaxReplyBytes = 1 << 20;

struct Result {
    bool ok = false;    // a 2xx status
    long status = -1;   // -1 when no reply came
    std::string body;   // as received, also for an error status
    std::string error;  // the transport's error text, or "status N"
};
using ResultHandler = std::function<void(const Result&)>;

// A file part of a multipart form.
struct FilePart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string bytes;
};

void get(const std::string& url, const FormFields& query, const std::vector<std::string>& headers,
         ResultHandler done);
// An "application/x-www-form-urlencoded" body.
void postForm(const std::string& url, const FormFields& fields, const std::vector<std::string>& headers,
              ResultHandler done);
// A "multipart/form-data" body with the fields and the file.
void postMultipart(const std::string& url, const FormFields& fields, const FilePart& file,
                   const std::vector<std::string>& headers, ResultHandler done);

// The JSON object of a reply's body; false when the body is no JSON object.
bool parseReply(const std::string& body, ge::ValueMap* reply);
// The same, empty when the body is no JSON object.
ge::ValueMap parseReply(const std::string& body);
// A member of a reply as text, empty when it is missing; whole numbers (ids
// may come as numbers) are printed whole.
std::string replyMember(const ge::ValueMap& reply, const char* name);
// The network's own words for a failure: the "message" of the reply's
// "error" object; empty when there is none.
std::string replyErrorMessage(const ge::ValueMap& reply);
// The network's number for a failure: the "code" of the reply's "error"
// object; 0 when there is none.
int replyErrorCode(const ge::ValueMap& reply);

}  // namespace web
