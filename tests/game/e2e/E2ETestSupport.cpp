/*
 * Supplies what the end-to-end tests need around a run: script text to feed in, boards flattened
 * to comparable strings, the last frame kept as a picture, and save files decoded through
 * LocalDataPort. An empty script fails the test at once, while the other helpers report trouble in
 * what they return.
 */
#include "E2ETestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/SaveFiles.h"

namespace game_test {

std::string readScript(const std::string& name) {
    std::ifstream in(std::string(GE_TEST_DATA_DIR) + "/e2e/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << "no script " << name;
    return text.str();
}

// A board of 1, empty, 3 becomes "1 . 3 "; the space follows the last cell as well.
std::string levelsText(const ge::ValueVector& levels) {
    std::string text;
    for (const ge::Value& cell : levels)
        text += (cell.getType() == ge::Value::Type::NONE ? std::string(".") : std::to_string(cell.asInt())) + " ";
    return text;
}

std::string keepFailureFrame(const ScriptedRun& run) {
    int width = 0, height = 0;
    const std::vector<uint8_t> rgba = run.frame(&width, &height);
    const std::string path = std::string(GE_BINARY_DIR) + "/test-home/screens/e2e_failure.png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // No pixels or a failed write gives an empty text, so the result can be appended to a failure
    // message either way.
    if (rgba.empty() || !writeFramePng(path, rgba, width, height)) return "";
    return "; the last frame is in " + path;
}

SaveFileContents readSaveFiles(const std::string& folder) {
    LocalDataPort* port = LocalDataPort::getInstance();
    // Each file is read with its own key, and the read result is kept beside the map so that an
    // empty map can be told from a missing file.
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
