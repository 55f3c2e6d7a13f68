#pragma once
// Web addresses and form text: the parts of an address, percent-encoding of
// form values, and the name=value pairs of a query or a form body.
#include <string>
#include <utility>
#include <vector>

namespace web {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The parts of an absolute address, as the URL parser reads them (scheme and
// host in lower case, [::1] with its brackets; port 0 when none is given).
struct Address {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;
    std::string query;
};

// False when the text is not an absolute address.
bool parseAddress(const std::string& url, Address* out);

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~")
// as %XX.
std::string percentEncode(const std::string& text);
// %XX and, in form text, "+" for a space; a malformed escape stays as it is.
std::string percentDecode(const std::string& text, bool plusIsSpace = true);

// "a=1&b=2", each name and value percent-encoded.
std::string formEncode(const FormFields& fields);
// The pairs of "a=1&b=2" decoded, in order; a member without "=" has an
// empty value.
FormFields parseForm(const std::string& text);
// The first value of that name; found is set when given.
std::string formValue(const FormFields& fields, const std::string& name, bool* found = nullptr);

// The address with "?" and the encoded fields appended ("&" when it already
// has a query); the address alone without fields.
std::string withQuery(const std::string& url, const FormFields& fields);

}  // namespace web
