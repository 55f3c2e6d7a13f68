#include "E2ETestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/SaveFiles.h"
#include "renderer/Image.h"

namespace game_test {

std::string readScript(const std::string& name) {
    std::ifstream in(std::string(GE_TEST_DATA_DIR) + "/e2e/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << "no script " << name;
    return text.str();
}

std::string levelsText(const ge::ValueVector& levels) {
    std::string text;
    for (const ge::Value& cell : levels)
        text += (cell.getType() == ge::Value::Type::NONE ? std::string(".") : std::to_string(cell.asInt())) + " ";
    return text;
}

std::string keepFailureFrame(const ScriptedRun& run) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba = run.frame(&width, &height);
    if (rgba.empty()) return "";
    // GL rows run bottom up.
    std::vector<uint8_t> rows(rgba.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.begin() + static_cast<long>(y * stride), stride, rows.begin() + static_cast<long>((height - 1 - y) * stride));
    const std::string path = std::string(GE_BINARY_DIR) + "/test-home/screens/e2e_failure.png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ge::Image image;
    if (!image.initWithRawData(rows.data(), static_cast<ssize_t>(rows.size()), width, height, 8, false) ||
        !image.saveToFile(path, false)) {
        return "";
    }
    return "; the last frame is in " + path;
}

SaveFileContents readSaveFiles(const std::string& folder) {
    LocalDataPort* port = LocalDataPort::getInstance();
    auto read = [&](const char* name, uint32_t key) {
        SaveFile file;
        file.map = port->readScrambledFile(folder + "/" + name, key, &file.result);
        return file;
    };
    SaveFileContents files;
    files.user = read(SaveFiles::USER_FILE, SaveFiles::USER_KEY);
    files.game = read(SaveFiles::GAME_FILE, SaveFiles::GAME_KEY);
    files.platform = read(SaveFiles::PLATFORM_FILE, SaveFiles::PLATFORM_KEY);
    files.serverCache = read(SaveFiles::SERVER_CACHE_FILE, SaveFiles::SERVER_CACHE_KEY);
    return files;
}

}  // namespace game_test
