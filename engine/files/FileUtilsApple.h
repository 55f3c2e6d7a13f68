#pragma once
// The platform file service that FileUtils::getInstance creates. Relative
// names are looked up in the application bundle; on Linux a resource folder
// plays the bundle. Property lists are read and written in their XML form.
#include <string>

#include "files/FileUtils.h"

namespace ge {

class FileUtilsApple : public FileUtils {
public:
    FileUtilsApple();
    ~FileUtilsApple() override;

    // The game's per-user data directory, ending with "/".
    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    // Replaces the file at `fullPath` atomically; false leaves the old file.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

    // The resource folder that plays the bundle: by default "resources"
    // beside the executable, or $GE_RESOURCE_DIR. A non-empty `directory`
    // overrides both, an empty one restores them; the shared instance takes
    // the change at once and forgets the paths it found.
    static void setResourceDirectory(const std::string& directory);
    // Absolute, ending with "/".
    const std::string& getResourceDirectory() const { return _bundle; }

protected:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;

private:
    // The path of a bundle resource, empty when there is none.
    std::string pathForResource(const std::string& directory, const std::string& filename) const;

    std::string _bundle;
};

}  // namespace ge
