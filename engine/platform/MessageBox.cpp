#include "platform/MessageBox.h"

#include "base/Log.h"

namespace ge {

void MessageBox(const char* msg, const char* title) {
    ge::log("%s: %s", title ? title : "", msg ? msg : "");
}

}  // namespace ge
