/*
 * Logs the alert first, flattened to one line, and then queues it for display if there is a GL
 * view and a queue.
 */
#include "platform/MessageBox.h"

#include <string>

#include "base/Log.h"
#include "base/Services.h"
#include "platform/AlertQueue.h"

namespace ge {

namespace {

// The text on one line: each run of white space that holds a line break
// becomes one space.
std::string oneLine(const char* text) {
    // A std::string must not be built from a null pointer.
    const std::string in = text ? text : "";
    std::string line;
    for (size_t i = 0; i < in.size();) {
        // Copies text up to the next white-space run, then handles the run as a whole: "a \n b"
        // becomes "a b", while "a  b" keeps both spaces.
        const size_t end = in.find_first_not_of(" \t\r\n", i);
        if (end == i) {
            line += in[i++];
            continue;
        }
        const std::string run = in.substr(i, end == std::string::npos ? std::string::npos : end - i);
        line += run.find_first_of("\r\n") == std::string::npos ? run : " ";
        i += run.size();
    }
    return line;
}

}  // namespace

void MessageBox(const char* msg, const char* title) { MessageBox(msg, title, "OK"); }

void MessageBox(const char* msg, const char* title, const char* button) {
    const std::string heading = oneLine(title);
    log("Alert: %s%s%s", heading.c_str(), heading.empty() ? "" : ": ", oneLine(msg).c_str());
    // Does not create the services just to show an alert.
    Services* services = Services::getInstanceIfCreated();
    if (!services || !services->getOpenGLView() || !services->getAlertQueue()) return;
    // The queued texts keep their line breaks.
    services->getAlertQueue()->push(Alert{title ? title : "", msg ? msg : "", button ? button : "OK"});
}

}  // namespace ge
