// Name resolution: search paths, resolution orders, the lookup dictionary and
// the full-path cache. FileUtils::getInstance lives with the platform subclass.
#include "files/FileUtils.h"

namespace ge {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {
bool s_popupNotify = true;

// An empty string stays empty: "hd" becomes "hd/", but "" must not become "/", which would turn a
// relative lookup into one from the root.
void appendSlashIfMissing(std::string& path) {
    if (!path.empty() && path.back() != '/') path += '/';
}
}  // namespace

// Pointers obtained earlier from getInstance dangle after this. Resetting the pointer lets the
// next getInstance build a fresh instance, with default search paths and an empty cache.
void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() {
    _filenameLookupDict.max_load_factor(1.0f);
    _fullPathCache.max_load_factor(1.0f);
}

FileUtils::~FileUtils() = default;

// Each list needs at least one entry, because lookups nest one loop inside the other; with either
// list empty, no uncached relative name would be found.
bool FileUtils::init() {
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// A remembered file path is returned without looking at the disk again, so a file that was removed
// or moved keeps its old answer until the cache is cleared.
void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

void FileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }

bool FileUtils::isPopupNotify() const { return s_popupNotify; }

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

// The search path is the outer loop, so an earlier path wins in any resolution over a later path.
// With paths "/a/" and "/b/" and orders "hd/" and "", "x.png" is tried as /a/hd/x.png, /a/x.png,
// /b/hd/x.png and /b/x.png. The first hit is remembered; misses are not, so a file created later
// can still be found.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return filename;

    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    const std::string newFilename = getNewFilename(filename);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                // The key is the caller's name, not the one the dictionary gave, so that the next
                // call can skip the dictionary as well. This is why changing the dictionary must
                // clear the cache.
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    // A miss is not reported: callers probe for optional files.
    return filename;
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    auto it = _filenameLookupDict.find(filename);
    if (it == _filenameLookupDict.end()) return filename;
    return it->second.asString();
}

// For "ui/btn.png", resolution "hd/" and search path "/res/", the directory becomes "/res/ui/hd/"
// and the file "btn.png". A name without a slash leaves the directory part empty.
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string fileDirectory;
    size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        fileDirectory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    // The resolution directory sits beside the file, not beside the search path.
    return getFullPathForDirectoryAndFilename(searchPath + fileDirectory + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string path = directory;
    appendSlashIfMissing(path);
    path += filename;
    // The empty string is the "not here" signal that makes fullPathForFilename go on to its next
    // candidate.
    return isFileExistInternal(path) ? path : std::string();
}

// fullPathForFilename hands back an unfound name unchanged, so an equal result is read as a miss
// and turned into an empty string. Absolute names pass through without a check that they exist.
std::string FileUtils::searchFullPathForFilename(const std::string& filename) const {
    if (isAbsolutePath(filename)) return filename;
    std::string path = fullPathForFilename(filename);
    return path == filename ? std::string() : path;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !searchFullPathForFilename(filename).empty();
}

// The lookup dictionary is not consulted here, and the resolution follows the whole directory
// name: "/res/", "maps/" and "hd/" give "/res/maps/hd/".
bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);

    auto cached = _fullPathCache.find(dirPath);
    // Unlike a remembered file, a remembered directory is checked on disk again, so one removed
    // since then is reported as gone.
    if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);

    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string candidate = searchPath + dirPath + resolution;
            if (isDirectoryExistInternal(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    // getSearchPaths returns a reference to the member, so a caller may pass that same list back;
    // without the copy, the clear below would empty the input before it is read.
    const std::vector<std::string> entries = searchPaths;  // may be our own list
    _fullPathCache.clear();
    _searchPathArray.clear();

    bool hasDefaultRoot = false;
    for (const auto& entry : entries) {
        // Relative entries are placed under the default root: with root "/res/", "mods" becomes
        // "/res/mods/". The slash is added before the comparison, so "/res" also counts as the
        // default root.
        std::string path = isAbsolutePath(entry) ? entry : _defaultResRootPath + entry;
        appendSlashIfMissing(path);
        if (path == _defaultResRootPath) hasDefaultRoot = true;
        _searchPathArray.push_back(path);
    }
    // Added last, the default root is the fallback and does not override the caller's entries.
    if (!hasDefaultRoot) _searchPathArray.push_back(_defaultResRootPath);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPathArray; }

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    const std::vector<std::string> entries = searchResolutionsOrder;  // may be our own list
    _fullPathCache.clear();
    _searchResolutionsOrderArray.clear();

    bool hasPlainLocation = false;
    for (std::string entry : entries) {
        if (entry.empty()) hasPlainLocation = true;
        appendSlashIfMissing(entry);
        _searchResolutionsOrderArray.push_back(entry);
    }
    // The empty entry stands for files outside any resolution directory; it goes last unless the
    // caller placed it, so the plain file is still found when no variant exists.
    if (!hasPlainLocation) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string entry = order;
    appendSlashIfMissing(entry);
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    } else {
        _searchResolutionsOrderArray.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrderArray;
}

// Cached paths were found through the old dictionary and must go. The address check leaves the map
// alone when it is handed to itself.
void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    _fullPathCache.clear();
    if (&filenameLookupDict != &_filenameLookupDict) _filenameLookupDict = filenameLookupDict;
}

// Expects a map with "metadata", itself a map whose "version" is 1, and "filenames", a map from
// requested to actual names. When a check fails, the current dictionary stays in force; when all
// pass, the new one replaces it rather than being merged in.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;

    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    // "btn.png" relative to "ui/menu.plist" gives "ui/btn.png". Without a slash, rfind gives npos,
    // and npos + 1 wraps to 0, so the directory part is empty.
    return relativeFile.substr(0, relativeFile.rfind('/') + 1) + getNewFilename(filename);
}

// Property lists are the platform subclass's business.
ValueMap FileUtils::getValueMapFromFile(const std::string&) { return ValueMap(); }

ValueMap FileUtils::getValueMapFromData(const char*, int) { return ValueMap(); }

bool FileUtils::writeToFile(const ValueMap&, const std::string&) { return false; }

ValueVector FileUtils::getValueVectorFromFile(const std::string&) { return ValueVector(); }

}  // namespace ge
