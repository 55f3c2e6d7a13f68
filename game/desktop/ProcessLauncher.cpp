/*
 * Hands an argument list to ge::startDetached() and turns its error number into a log line and
 * false; an empty list or program name gives false without a log line.
 */
#include "desktop/ProcessLauncher.h"

#include <cstring>

#include "base/Log.h"
#include "platform/linux/desktop/UrlOpener.h"

bool launchDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    const int error = ge::startDetached(argv);
    if (error != 0) {
        ge::log("Launcher: cannot start %s: %s", argv[0].c_str(), std::strerror(error));
        return false;
    }
    return true;
}
