#pragma once
// The one file service: turns names into full paths through the search paths,
// the resolution orders and the lookup dictionary (remembering each answer),
// reads whole files and zip members, and manages files and directories. The
// shared instance is always the platform subclass.
#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"

namespace ge {

class FileUtils {
public:
    // The shared instance, created (and initialised) on first use; null when
    // its initialisation fails.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();

    // Whole-file reads. Only regular files are read; anything else, a missing
    // file or an empty one gives an empty result. The string stops at the
    // first 0 byte.
    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);

    // The whole file as a malloc'ed buffer that the caller frees, or null with
    // size 0. `mode` is a read mode of fopen ("rb", "rt").
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One member of a zip archive (exact, case-sensitive name), checked against
    // its CRC; a malloc'ed buffer that the caller frees, or null with size 0.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // The full path of a name, or the name itself when nothing is found.
    virtual std::string fullPathForFilename(const std::string& filename) const;

    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);

    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;

    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;

    // The per-user directory where the game keeps its files, ending with "/".
    virtual std::string getWritablePath() const = 0;

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists; the platform subclass reads and writes them.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual bool createDirectory(const std::string& path);
    // The path must end with "/"; the tree is removed depth first.
    virtual bool removeDirectory(const std::string& path);
    virtual bool removeFile(const std::string& filepath);
    // Renames path + oldname to path + newname; `path` ends with "/".
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    // The size of a file: 0 when a relative name is not found, -1 when stat fails.
    virtual long getFileSize(const std::string& filepath);

protected:
    FileUtils();

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;
    virtual std::string searchFullPathForFilename(const std::string& filename) const;

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    // Name as the caller gave it -> full path found; shared by file and
    // directory lookups. Filled by const lookups, hence mutable.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;

    static FileUtils* s_sharedFileUtils;

private:
    Data getData(const std::string& filename, bool forString);
};

}  // namespace ge
