#pragma once
// A fresh folder for one test under the build tree's test home, removed with
// everything in it when the test ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ge::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = std::string(GE_BINARY_DIR) + "/test-home/files-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        _path = std::string(buffer.data()) + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending with "/".
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& relative) const { return _path + relative; }

    // Writes `bytes` to the relative path, making its folders.
    std::string write(const std::string& relative, const std::string& bytes) const {
        std::string full = _path + relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(_path + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names directly inside the folder (or a sub-folder), sorted.
    std::vector<std::string> list(const std::string& relative = "") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_path + relative))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string _path;
};

}  // namespace ge::test
