/*
 * Carries out one HTTP request through libcurl's easy interface and records the outcome in the
 * response. processResponse creates a handle, has configure set the shared options, adds those of
 * the request type and calls perform; a failed step skips the ones after it. During the transfer,
 * body bytes pass through the handle's BodySink, which enforces the size limit, while header bytes
 * go straight to their own buffer. Status, success flag and error text are set after the handle is
 * destroyed.
 */
#include "network/CurlHandle.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace ge::network {

namespace {

// Only plain and secure HTTP, also where a redirect leads: URLs come from
// other players' data.
constexpr long kMaxRedirects = 10;
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85.0: protocols by name
constexpr const char* kProtocols = "http,https";
#else
constexpr long kProtocols = CURLPROTO_HTTP | CURLPROTO_HTTPS;
#endif

// Appends what arrives; a failed allocation stops the transfer.
size_t appendBytes(char* data, size_t size, size_t count, void* userData) {
    const size_t length = size * count;
    // An exception must not cross libcurl's C frames; returning fewer bytes than were delivered
    // makes it stop with a write error instead.
    try {
        auto* bytes = static_cast<std::vector<char>*>(userData);
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

// A body past its limit stops the transfer.
size_t writeData(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<CurlHandle::BodySink*>(userData);
    const size_t length = size * count;
    // A limit of 0 means unlimited. Subtracting avoids overflow in a sum, but relies on the buffer
    // never holding more than the limit. With a limit of 100 and 90 bytes held, a chunk of 10 fits
    // and one of 16 is refused whole.
    if (sink->limit > 0 && length > sink->limit - sink->bytes->size()) {
        sink->overflowed = true;
        return 0;
    }
    return appendBytes(data, size, count, sink->bytes);
}

// Here userData is the byte buffer itself, not a BodySink.
size_t writeHeaderData(char* data, size_t size, size_t count, void* userData) {
    return appendBytes(data, size, count, userData);
}

// Called by libcurl at least once a second during a transfer; a non-zero
// answer abandons it.
int checkAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// POST and PUT bodies. An empty body is a null pointer with an explicit
// zero length, so libcurl sends "Content-Length: 0" and reads nothing else.
bool setBody(CurlHandle& handle, HttpRequest* request) {
    // libcurl keeps the body pointer without copying the data, so the request's data must stay in
    // place until perform returns.
    return handle.setOption(CURLOPT_POST, 1L) &&
           handle.setOption(CURLOPT_POSTFIELDS, request->getRequestData()) &&
           handle.setOption(CURLOPT_POSTFIELDSIZE,
                            static_cast<long>(request->getRequestDataSize()));
}

}  // namespace

// A failed curl_easy_init leaves _curl null, which configure reports as CURLE_FAILED_INIT.
CurlHandle::CurlHandle() : _curl(curl_easy_init()) {}

CurlHandle::~CurlHandle() {
    // The handle goes first because it still refers to the header list. This call also writes the
    // cookie jar.
    if (_curl) curl_easy_cleanup(_curl);
    if (_headers) curl_slist_free_all(_headers);
}

bool CurlHandle::configure(HttpRequest* request, HttpResponse* response, char* errorBuffer,
                           const HttpTransferSettings& settings) {
    if (!_curl) {
        _lastError = CURLE_FAILED_INIT;
        return false;
    }
    if (!setOption(CURLOPT_ERRORBUFFER, errorBuffer)) return false;
    // In libcurl this limits the whole transfer in seconds, connecting included, not a single
    // read.
    if (!setOption(CURLOPT_TIMEOUT, static_cast<long>(settings.timeoutForRead))) return false;
    const long connectTimeout = settings.timeoutForConnect;
    if (!setOption(CURLOPT_CONNECTTIMEOUT, connectTimeout)) return false;

    setOption(CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.sslCaFilename.empty()) setOption(CURLOPT_CAINFO, settings.sslCaFilename.c_str());
    // Keeps libcurl from using signals for timeouts, which would disturb a multithreaded program.
    setOption(CURLOPT_NOSIGNAL, 1L);

#if LIBCURL_VERSION_NUM >= 0x075500
    if (!setOption(CURLOPT_PROTOCOLS_STR, kProtocols)) return false;
    if (!setOption(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols)) return false;
#else
    if (!setOption(CURLOPT_PROTOCOLS, kProtocols)) return false;
    if (!setOption(CURLOPT_REDIR_PROTOCOLS, kProtocols)) return false;
#endif
    if (!setOption(CURLOPT_MAXREDIRS, kMaxRedirects)) return false;

    if (settings.abort) {
        if (!setOption(CURLOPT_XFERINFOFUNCTION, checkAbort)) return false;
        // libcurl takes a plain void pointer, hence the cast; checkAbort only reads the flag.
        auto* abort = const_cast<std::atomic<bool>*>(settings.abort);
        if (!setOption(CURLOPT_XFERINFODATA, abort)) return false;
        // Progress callbacks are off by default, so without this checkAbort would never run.
        if (!setOption(CURLOPT_NOPROGRESS, 0L)) return false;
    }

    if (!request->getHeaders().empty()) {
        for (const std::string& header : request->getHeaders()) {
            // On failure the append returns null and leaves the old list alive. The temporary
            // keeps _headers valid, so the destructor can still free it.
            curl_slist* list = curl_slist_append(_headers, header.c_str());
            if (!list) {
                _lastError = CURLE_OUT_OF_MEMORY;
                return false;
            }
            _headers = list;
        }
        if (!setOption(CURLOPT_HTTPHEADER, _headers)) return false;
    }

    if (!settings.cookieFilename.empty()) {
        // Reading from and saving to the same file carries cookies over from one handle to the
        // next.
        if (!setOption(CURLOPT_COOKIEFILE, settings.cookieFilename.c_str())) return false;
        if (!setOption(CURLOPT_COOKIEJAR, settings.cookieFilename.c_str())) return false;
    }

    if (!setOption(CURLOPT_URL, request->getUrl().c_str())) return false;

    // _body is a member because libcurl stores its address for the transfer. writeData counts
    // bytes as they arrive, which also covers a body whose length is not announced.
    _body.bytes = response->getResponseData();
    _body.limit = request->getMaxResponseSize();
    // A body announced as too large is refused before it is read.
    if (_body.limit > 0 && !setOption(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_body.limit))) return false;

    return setOption(CURLOPT_WRITEFUNCTION, writeData) &&
           setOption(CURLOPT_WRITEDATA, &_body) &&
           setOption(CURLOPT_HEADERFUNCTION, writeHeaderData) &&
           setOption(CURLOPT_HEADERDATA, response->getResponseHeader());
}

// *responseCode is written only when the exchange completed. A 404 therefore gives false with the
// code 404 while _lastError stays CURLE_OK, whereas a failed connection leaves the caller's value
// alone.
bool CurlHandle::perform(long* responseCode) {
    _lastError = curl_easy_perform(_curl);
    if (_lastError != CURLE_OK) return false;
    long code = -1;
    _lastError = curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &code);
    if (_lastError != CURLE_OK) return false;
    *responseCode = code;
    return code >= 200 && code < 300;
}

void processResponse(HttpResponse* response, const HttpTransferSettings& settings) {
    HttpRequest* request = response->getHttpRequest();
    const HttpRequest::Type type = request->getRequestType();
    if (type != HttpRequest::Type::GET && type != HttpRequest::Type::POST &&
        type != HttpRequest::Type::PUT && type != HttpRequest::Type::DELETE) {
        return;  // nothing is sent
    }

    // A fresh buffer per transfer, so no failure shows an earlier one's text.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    long responseCode = -1;
    bool ok = false;
    bool tooLarge = false;
    CURLcode failure = CURLE_OK;
    {
        // The block destroys the handle while errorBuffer still exists, since libcurl holds a
        // pointer to that buffer.
        CurlHandle handle;
        ok = handle.configure(request, response, errorBuffer, settings);
        switch (type) {
        // GET and DELETE follow redirects; POST and PUT do not, so a 302 answer to them ends as a
        // failure with that code.
        case HttpRequest::Type::GET:
            ok = ok && handle.setOption(CURLOPT_FOLLOWLOCATION, 1L);
            break;
        case HttpRequest::Type::POST:
            ok = ok && setBody(handle, request);
            break;
        case HttpRequest::Type::PUT:
            // Replaces only the method name; setBody still sets the transfer up as a POST with a
            // body.
            ok = ok && handle.setOption(CURLOPT_CUSTOMREQUEST, "PUT") && setBody(handle, request);
            break;
        default:  // DELETE
            ok = ok && handle.setOption(CURLOPT_CUSTOMREQUEST, "DELETE") &&
                 handle.setOption(CURLOPT_FOLLOWLOCATION, 1L);
            break;
        }
        ok = ok && handle.perform(&responseCode);
        failure = handle.lastError();
        // Either writeData refused a chunk or libcurl refused the announced length.
        tooLarge = handle.bodyTooLarge() || failure == CURLE_FILESIZE_EXCEEDED;
    }

    response->setResponseCode(responseCode);
    response->setSucceed(ok);
    if (ok) return;
    if (tooLarge) {
        // Replaces libcurl's text, which after a stop by writeData would speak only of a write
        // error.
        std::snprintf(errorBuffer, sizeof(errorBuffer), "the response is larger than %zu bytes",
                      request->getMaxResponseSize());
    }
    // libcurl leaves the buffer empty for some failures; name them anyway.
    if (errorBuffer[0] == '\0' && failure != CURLE_OK) {
        // The last byte is never written and stays zero from the initialisation, so the text is
        // terminated even if cut.
        std::strncpy(errorBuffer, curl_easy_strerror(failure), sizeof(errorBuffer) - 1);
    }
    response->setErrorBuffer(errorBuffer);
}

}  // namespace ge::network
