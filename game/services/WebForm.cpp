/*
 * Takes web addresses apart with libcurl's URL parser and converts form text to and from name and
 * value pairs. Encoding and decoding work on single bytes, and the form functions split or join
 * the text around them, so that an "&" or "=" inside a value survives the round trip. The
 * functions share no state.
 */
#include "services/WebForm.h"

#include <curl/curl.h>

namespace web {

namespace {

// One part of a parsed address, or "" when it has none.
std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    // libcurl allocates the text, so it is copied and then given back with curl_free.
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::string();
    std::string value = text;
    curl_free(text);
    return value;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Not a digit; distinct from 0, so that the decoder can tell "%00" from a malformed escape.
    return -1;
}

}  // namespace

bool parseAddress(const std::string& url, Address* out) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    // Only what the address says: no default scheme, no guessing.
    const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    // When parsing fails, out keeps what it held. Schemes that libcurl cannot fetch are accepted
    // too, so a caller that needs http or https must check the scheme itself.
    if (ok) {
        out->scheme = part(parsed, CURLUPART_SCHEME);
        out->host = part(parsed, CURLUPART_HOST);
        const std::string port = part(parsed, CURLUPART_PORT);
        out->port = port.empty() ? 0 : std::stoi(port);
        out->path = part(parsed, CURLUPART_PATH);
        out->query = part(parsed, CURLUPART_QUERY);
    }
    curl_url_cleanup(parsed);
    return ok && !out->scheme.empty();
}

std::string percentEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 128 up shift to an index of 8 to 15 instead of a negative one:
    // byte 233 gives 14 and 9, "%E9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string percentDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so "%4" at the end is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%2B" gives 2 * 16 + 11 = 43, a "+" that is appended directly and so never turns
                // into a space.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += (c == '+' && plusIsSpace) ? ' ' : c;
    }
    return out;
}

std::string formEncode(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += percentEncode(name) + '=' + percentEncode(value);
    }
    return out;
}

FormFields parseForm(const std::string& text) {
    FormFields fields;
    size_t at = 0;
    // at passes the size only after the last member: "a=1&&b" is cut at 0, 4 and 5, the empty
    // member is skipped, and at becomes 7, which ends the loop.
    while (at <= text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos) end = text.size();
        const std::string member = text.substr(at, end - at);
        if (!member.empty()) {
            // Split at the first "=" and before decoding, so "a=b=c" has the value "b=c" and an
            // encoded "%3D" in a name does not split it.
            const size_t equals = member.find('=');
            if (equals == std::string::npos) {
                fields.emplace_back(percentDecode(member), std::string());
            } else {
                fields.emplace_back(percentDecode(member.substr(0, equals)), percentDecode(member.substr(equals + 1)));
            }
        }
        at = end + 1;
    }
    return fields;
}

std::string formValue(const FormFields& fields, const std::string& name, bool* found) {
    for (const auto& [key, value] : fields) {
        if (key == name) {
            if (found) *found = true;
            return value;
        }
    }
    // An absent name and an empty value both return ""; only found tells them apart.
    if (found) *found = false;
    return std::string();
}

std::string withQuery(const std::string& url, const FormFields& fields) {
    if (fields.empty()) return url;
    return url + (url.find('?') == std::string::npos ? '?' : '&') + formEncode(fields);
}

}  // namespace web
