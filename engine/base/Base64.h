#pragma once
// Base64 with the standard alphabet and "=" padding.

namespace ge {

// Decodes `in`, skipping bytes outside the alphabet and stopping at the first
// "=". Returns the decoded length with *out a malloc'ed buffer (not
// terminated, non-null even when nothing was decoded) that the caller frees;
// 0 with *out null on failure.
unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Encodes `in`. Returns the encoded length with *out a malloc'ed,
// NUL-terminated text that the caller frees; *out is null when the
// allocation failed.
unsigned int base64Encode(const unsigned char* in, unsigned int inLength, char** out);

}  // namespace ge
