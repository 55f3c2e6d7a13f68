#pragma once
// The platform's assertion handler: a broken programming rule is reported
// (logged with the method that found it) and the program goes on. Tests may
// install a hook that sees every report.
#include <functional>
#include <string>

namespace ge {

using AssertionHook = std::function<void(const std::string& method, const std::string& message)>;

// Logs "Assertion failure in <method>: <message>" and calls the hook, if any.
void reportAssertionFailure(const char* method, const char* message);

// Installs the hook; an empty function removes it.
void setAssertionHook(AssertionHook hook);

}  // namespace ge
