/*
 * Deletes the shared store and clears its pointer, so repeating it does nothing.
 */
#include "platform/UserDefault.h"

namespace ge {

UserDefault* UserDefault::s_userDefault = nullptr;
std::string UserDefault::s_filePath;

void UserDefault::destroyInstance() {
    delete s_userDefault;
    s_userDefault = nullptr;
}

}  // namespace ge
