// The bytes of the save files are pinned: the scrambler's output for fixed
// texts under every save file's key, and one whole save file, as computed by
// tools/make_save_golden.py. A change of a key, of the start constant or of the
// text layout makes every existing save file unreadable, and fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "base/ResourcePacker.h"
#include "model/LocalDataPort.h"
#include "model/SaveFiles.h"

namespace {

std::string fromHex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

struct Golden {
    uint32_t start = 0;
    std::map<std::string, uint32_t> keys;
    struct Case {
        std::string key, plain, scrambled;
    };
    std::vector<Case> cases;
    std::string userFile;
};

Golden readGolden() {
    Golden golden;
    std::ifstream in(std::string(GE_TEST_DATA_DIR) + "/save_files/scrambled.golden");
    EXPECT_TRUE(in.good()) << "golden file missing";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, a, b, c;
        fields >> kind >> a >> b >> c;
        if (kind == "start") golden.start = static_cast<uint32_t>(std::stoul(a, nullptr, 16));
        if (kind == "key") golden.keys[a] = static_cast<uint32_t>(std::stoul(b, nullptr, 16));
        if (kind == "case") golden.cases.push_back({a, fromHex(b), fromHex(c)});
        if (kind == "file" && a == "user") golden.userFile = fromHex(b);
    }
    return golden;
}

TEST(SaveFileGoldenTest, KeysAndStartConstantNeverChange) {
    const Golden golden = readGolden();
    EXPECT_EQ(golden.start, ge::ResourcePacker::ACCUMULATOR_START);
    EXPECT_EQ(golden.keys.at("user"), SaveFiles::USER_KEY);
    EXPECT_EQ(golden.keys.at("game"), SaveFiles::GAME_KEY);
    EXPECT_EQ(golden.keys.at("platform"), SaveFiles::PLATFORM_KEY);
    EXPECT_EQ(golden.keys.at("server_cache"), SaveFiles::SERVER_CACHE_KEY);
}

TEST(SaveFileGoldenTest, ScramblerOutputMatchesTheGolden) {
    const Golden golden = readGolden();
    ASSERT_EQ(golden.cases.size(), 36u);
    ge::ResourcePacker* packer = ge::ResourcePacker::getInstance();
    for (const auto& c : golden.cases) {
        SCOPED_TRACE(c.key + " length " + std::to_string(c.plain.size()));
        std::string data = c.plain;
        packer->encode(data.data(), data.size(), golden.keys.at(c.key));
        EXPECT_EQ(data, c.scrambled);
        packer->decode(data.data(), data.size(), golden.keys.at(c.key));
        EXPECT_EQ(data, c.plain);
    }
}

class SaveFileLayoutTest : public model_test::SaveFolderTest {};

// The whole file: nothing but the scrambled formatted text, both ways.
TEST_F(SaveFileLayoutTest, UserFileBytesMatchTheGolden) {
    const Golden golden = readGolden();
    ASSERT_FALSE(golden.userFile.empty());
    const std::string path = folder / "user.dat";
    ge::ValueMap map{{"move", ge::Value("1000")}};
    ASSERT_TRUE(LocalDataPort::getInstance()->writeScrambledFile(map, path, SaveFiles::USER_KEY));
    EXPECT_EQ(folder.read("user.dat"), golden.userFile);

    folder.write("golden.dat", golden.userFile);
    EXPECT_EQ(LocalDataPort::getInstance()->readScrambledFile(folder / "golden.dat", SaveFiles::USER_KEY), map);
}

}  // namespace
