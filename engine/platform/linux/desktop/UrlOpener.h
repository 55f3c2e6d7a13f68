#pragma once
// Opens web and mail addresses with the application the desktop has for
// them (GIO's default handler of the address's scheme, from the desktop
// files and their associations), without a shell; the application is not
// waited for. Unlike a program that hands the address on and always
// succeeds, GIO tells when no application takes the address.
#include <string>
#include <vector>

namespace ge {

// True for http, https and mailto addresses (scheme in any case) with
// something after the scheme and no spaces or control characters.
bool isOpenableUrl(const std::string& url);

// True once the desktop's application for the address has started. False
// (logged) for an address that isOpenableUrl refuses, when no application
// takes it, or when the application cannot start; `problem` (when given)
// then says why in words for the user (empty for a refused address).
bool openUrlWithDesktop(const std::string& url, std::string* problem = nullptr);

// The words for an address that no application of the desktop takes.
std::string missingUrlHandlerProblem(const std::string& url);

// Starts argv[0], looked up in PATH, with the other entries as its arguments,
// without a shell and detached (never our child, never a zombie). Returns 0
// once the program has started, or the errno of the failure.
int startDetached(const std::vector<std::string>& argv);

}  // namespace ge
