#pragma once
// Paths of sound files in the application bundle (the resource folder).
#include <string>

namespace ge {

class GSUtilities {
public:
    // An absolute path is returned unchanged; otherwise the bundle is asked
    // for the file (last component) in its directory (the rest), and the
    // input comes back when the bundle has none.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

}  // namespace ge
