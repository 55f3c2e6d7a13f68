/*
 * Gives up the response's reference to its request on destruction.
 */
#include "network/HttpResponse.h"

namespace ge::network {

HttpResponse::~HttpResponse() {
    if (_request) _request->release();
}

}  // namespace ge::network
