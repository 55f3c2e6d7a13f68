/*
 * Copies body bytes into the request and balances the references held on its target.
 */
#include "network/HttpRequest.h"

namespace ge::network {

HttpRequest::~HttpRequest() {
    if (_target) _target->release();
}

void HttpRequest::setRequestData(const char* buffer, size_t length) {
    if (!buffer) length = 0;
    _requestData.assign(buffer, buffer + length);
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    // Retained before the old one is released, so setting the same target again cannot destroy it.
    if (target) target->retain();
    if (_target) _target->release();
    _target = target;
    _selector = selector;
}

}  // namespace ge::network
