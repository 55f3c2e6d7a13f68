#pragma once
// What remains of the user-defaults store: its teardown. The game keeps its
// settings in its own save files, so nothing creates the store.
#include <string>

namespace ge {

class UserDefault {
public:
    // Deletes the shared store when there is one.
    static void destroyInstance();

private:
    UserDefault() = default;

    static UserDefault* s_userDefault;
    static std::string s_filePath;  // never set
};

}  // namespace ge
