/*
 * Supplies the platform half of the file service: it creates the shared instance and answers the
 * base class's existence checks against a resource folder. The base search builds candidate
 * directories and calls the overrides here, which test absolute ones directly and place relative
 * ones under _bundle. That folder is worked out at construction and again when
 * setResourceDirectory changes the override. Property lists are read through the same name lookup,
 * and are written by building the whole text first and then replacing the file atomically.
 */
#include "files/FileUtilsApple.h"

#include <sys/stat.h>

#include <new>

#include "base/Log.h"
#include "files/AtomicFile.h"
#include "files/LinuxPaths.h"
#include "files/PropertyList.h"

namespace ge {

namespace {

// Kept outside the instance so that a folder set before the first getInstance call is already in
// place when the constructor reads it.
std::string s_resourceDirectoryOverride;

std::string bundleDirectory() {
    return s_resourceDirectoryOverride.empty() ? defaultResourceDirectory()
                                               : absoluteDirectory(s_resourceDirectoryOverride);
}

// Directories count as well as files, and a symbolic link whose target is missing does not.
bool entryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// With no data the root keeps its default value, so the callers' type checks turn a missing file
// into an empty container.
Value readPropertyListFile(FileUtils& files, const std::string& filename) {
    Value root;
    Data data = files.getDataFromFile(filename);
    if (!data.isNull()) {
        readPropertyList(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), root);
    }
    return root;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new (std::nothrow) FileUtilsApple();
        // A failed init clears the pointer again, so the next call makes a new attempt instead of
        // returning a half-made object.
        if (s_sharedFileUtils && !s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

FileUtilsApple::FileUtilsApple() : _bundle(bundleDirectory()) {}

FileUtilsApple::~FileUtilsApple() = default;

void FileUtilsApple::setResourceDirectory(const std::string& directory) {
    s_resourceDirectoryOverride = directory;
    // The cast holds because getInstance creates no other type. The cache has to be purged along
    // with the change, as it holds full paths under the previous folder.
    if (auto* shared = static_cast<FileUtilsApple*>(s_sharedFileUtils)) {
        shared->_bundle = bundleDirectory();
        shared->purgeCachedEntries();
    }
}

std::string FileUtilsApple::getWritablePath() const { return userDataDirectory(); }

std::string FileUtilsApple::pathForResource(const std::string& directory, const std::string& filename) const {
    if (filename.empty()) return "";
    std::string path = _bundle + directory;
    if (!directory.empty() && directory.back() != '/') path += '/';
    path += filename;
    return entryExists(path) ? path : std::string();
}

bool FileUtilsApple::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) return false;
    if (filePath[0] == '/') return entryExists(filePath);
    size_t slash = filePath.rfind('/');
    std::string directory = slash == std::string::npos ? "" : filePath.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    return !pathForResource(directory, file).empty();
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    if (!directory.empty() && directory[0] == '/') {
        // No slash is inserted here, so an absolute directory must already end with one; the
        // setters for search paths and resolutions see to that.
        std::string path = directory + filename;
        return entryExists(path) ? path : std::string();
    }
    return pathForResource(directory, filename);
}

ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename) {
    Value root = readPropertyListFile(*this, filename);
    // A list whose root is an array, or which could not be read, gives an empty map.
    return root.getType() == Value::Type::MAP ? std::move(root.asValueMap()) : ValueMap();
}

ValueMap FileUtilsApple::getValueMapFromData(const char* filedata, int filesize) {
    Value root;
    if (filedata && filesize > 0) readPropertyList(filedata, static_cast<size_t>(filesize), root);
    return root.getType() == Value::Type::MAP ? std::move(root.asValueMap()) : ValueMap();
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename) {
    Value root = readPropertyListFile(*this, filename);
    return root.getType() == Value::Type::VECTOR ? std::move(root.asValueVector()) : ValueVector();
}

bool FileUtilsApple::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    std::string text;
    // The text is complete before any file is touched, so values that nest too deep leave the old
    // file as it was.
    if (!writePropertyList(dict, text)) {
        ge::log("FileUtils: cannot write %s: the values nest too deep for a property list", fullPath.c_str());
        return false;
    }
    return writeFileAtomically(fullPath, text.data(), text.size());
}

}  // namespace ge
