#pragma once
// Opens web and mail addresses with the desktop's handler (xdg-open). The
// program is started directly, never through a shell, with the address as
// its one argument, and is not waited for.
#include <string>
#include <vector>

namespace ge {

// True for http, https and mailto addresses (scheme in any case) with
// something after the scheme and no spaces or control characters.
bool isOpenableUrl(const std::string& url);

// True once the handler has started; false (logged) for an address that
// isOpenableUrl refuses or when the handler cannot be started.
bool openUrlWithDesktop(const std::string& url);

// The handler program, looked up in PATH: "xdg-open" unless a test set
// another; an empty name puts the default back.
void setUrlOpenerProgram(const std::string& program);

// Starts argv[0], looked up in PATH, with the other entries as its arguments,
// without a shell and detached (never our child, never a zombie). Returns 0
// once the program has started, or the errno of the failure.
int startDetached(const std::vector<std::string>& argv);

}  // namespace ge
