#pragma once
// A message for the user. The call returns at once; on Linux the message goes
// to the engine log.
namespace ge {

// Either text may be null.
void MessageBox(const char* msg, const char* title);

}  // namespace ge
