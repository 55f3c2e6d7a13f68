// The resources the build makes for the game (the "resources" folder beside
// the executable): every sound decodes, the intro video opens and its first
// frame decodes, the string tables hold every key in every language with the
// placeholders the code fills, the fonts cover their texts, the tutorial
// script is well formed, and the tools make the same bytes on every run.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/GSOpenALAudioData.h"
#include "common/JsonConverter.h"
#include "engine/platform/TempFolder.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"
#include "support/ChildProcess.h"

namespace {

// The trailing slash lets a bare file name be appended directly, as readJson and expectSameFiles
// do. The macro has to be a string literal, since it is joined to "/" by adjacency.
const std::string kResources = GE_GAME_RESOURCE_DIR "/";

// A file that can't be opened gives an empty string rather than an error, so callers have to treat
// empty as a failure themselves. Binary mode keeps the bytes as they are on disk, which the byte
// comparison of the tools' output needs.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes straight to the resource folder by path, without the FileUtils search, so the name must
// match the file on disk exactly; the string tables have no extension.
ge::ValueMap readJson(const std::string& name) {
    return JsonConverter::getInstance()->jsonToValueMap(readFile(kResources + name));
}

// Points the engine's file lookup at the built resources for each test. Destroying the FileUtils
// singleton afterwards keeps state such as the font lookup dictionary, loaded by one of the tests,
// from reaching the next one.
class MediaResourceTest : public ::testing::Test {
protected:
    void SetUp() override { ge::FileUtilsApple::setResourceDirectory(kResources); }
    void TearDown() override {
        ge::FileUtils::destroyInstance();
        ge::FileUtilsApple::setResourceDirectory("");
    }
};

// Every sound the screens and the board play, by file name.
std::vector<std::string> soundNames() {
    std::vector<std::string> names = {"button_0.mp3",      "button_1.mp3",     "TV_0.mp3",
                                      "banner.mp3",        "ribbon.mp3",       "sea_0.mp3",
                                      "move.mp3",          "remove.mp3",       "grid_forbid_0.mp3",
                                      "bubble_broken.mp3", "bubble.mp3",       "arena_upgrade.mp3",
                                      "arena_cheer.mp3",   "bg_music_0.mp3"};
    // The two ranges differ: standup sounds cover levels 1 to 11, upgrade sounds only levels 2 to
    // 10.
    for (int level = 1; level <= 11; ++level) names.push_back("p_" + std::to_string(level) + "_standup.mp3");
    for (int level = 2; level <= 10; ++level) names.push_back("p_" + std::to_string(level) + "_upgrade.mp3");
    for (int i = 0; i < 5; ++i) names.push_back("arena_cellcute_" + std::to_string(i) + ".mp3");
    return names;
}

TEST_F(MediaResourceTest, EverySoundDecodesToAudibleSound) {
    const std::vector<std::string> names = soundNames();
    // 14 listed names plus 11 standup, 9 upgrade and 5 arena_cellcute sounds make 39. The tool
    // test expects the same number of files, so a new sound changes both counts.
    ASSERT_EQ(names.size(), 39u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = ge::FileUtils::getInstance()->fullPathForFilename(name);
        ALsizei size = 0, rate = 0;
        ALenum format = 0;
        void* pcm = ge::GSGetOpenALAudioData(path, &size, &format, &rate);
        ASSERT_NE(pcm, nullptr);
        const bool music = name == "bg_music_0.mp3";
        EXPECT_EQ(format, music ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
        EXPECT_EQ(rate, 44100);
        // Bytes divided by 2 bytes a sample, by the channels and by the rate. One second of mono
        // is 88,200 bytes; the 32-second stereo music is 32 * 4 * 44,100 = 5,644,800 bytes.
        const double seconds = size / (2.0 * (music ? 2 : 1) * rate);
        if (music) {
            EXPECT_NEAR(seconds, 32.0, 0.01);
        } else if (name == "sea_0.mp3") {
            EXPECT_NEAR(seconds, 8.0, 0.01);
        } else {
            EXPECT_GT(seconds, 0.02);
            EXPECT_LT(seconds, 2.0);
        }
        const int16_t* samples = static_cast<const int16_t*>(pcm);
        int peak = 0;
        // The size is in bytes, so half of it is the number of 16-bit samples, with both channels
        // counted for stereo. Widening to int keeps the absolute value of -32768 representable.
        for (ALsizei i = 0; i < size / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        // About a quarter of the 16-bit full scale of 32767, so a file that decodes to silence or
        // near silence fails.
        EXPECT_GT(peak, 8000);
        // The decoded buffer belongs to the caller, so it is released once for each sound.
        free(pcm);
    }
}

TEST_F(MediaResourceTest, TheIntroVideoOpensAndItsFirstFrameDecodes) {
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, (kResources + "introduce.mp4").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    const AVCodec* codec = nullptr;
    // Returns the stream's index, or a negative error, and also fills in the decoder that suits
    // the stream.
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    ASSERT_GE(video, 0);
    EXPECT_GE(av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0), 0);
    const AVCodecParameters* parameters = format->streams[video]->codecpar;
    EXPECT_EQ(parameters->width, 640);
    EXPECT_EQ(parameters->height, 1136);
    // The container's duration counts in units of AV_TIME_BASE, a million to the second, so this
    // asks for more than three seconds.
    EXPECT_GT(format->duration, 3 * AV_TIME_BASE);

    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    // Has to come before avcodec_open2: it hands the decoder the picture size and any setup data
    // that the container stores outside the packets.
    avcodec_parameters_to_context(decoder, parameters);
    ASSERT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    // A decoder may take several packets before it gives a picture, so a failed receive just moves
    // on to the next packet. Testing decoded first stops the reading as soon as one picture is
    // out.
    while (!decoded && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video && avcodec_send_packet(decoder, packet) >= 0)
            decoded = avcodec_receive_frame(decoder, frame) == 0;
        // Each packet read holds a reference that must be dropped before the next read, including
        // packets of other streams that were skipped.
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, which makes it release pictures it
    // was holding back. This matters only when the file ran out before a picture appeared.
    if (!decoded && avcodec_send_packet(decoder, nullptr) >= 0) decoded = avcodec_receive_frame(decoder, frame) == 0;
    ASSERT_TRUE(decoded);
    EXPECT_EQ(frame->width, 640);
    // The first picture is the sky: bright at the top.
    EXPECT_GT(frame->data[0][10 * frame->linesize[0] + 320], 100);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

// The placeholders of a printf format: their conversion letters in order.
std::string conversions(const std::string& format) {
    // "%02d:%02d" gives "dd": the scan skips the digits after each percent sign and keeps the
    // letter it stops at. Length modifiers are skipped too, so "%ld" and "%d" both give "d".
    std::string letters;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = i + 1;
        while (j < format.size() && std::string("-+ #0123456789.lh").find(format[j]) != std::string::npos) ++j;
        // "%%" prints a plain percent sign and adds nothing; moving i to the second sign keeps it
        // from starting a new placeholder. A space counts as a flag, so "100% sure" would give
        // "s". A lone percent sign at the end of the text adds nothing.
        if (j < format.size() && format[j] != '%') letters += format[j];
        i = j;
    }
    return letters;
}

std::vector<std::string> tutorialSections() {
    std::vector<std::string> sections;
    // Kept in a named variable because the loop below walks a vector inside it, which has to
    // outlive the loop.
    ge::ValueMap script = readJson("guide_config.json");
    for (const ge::Value& step : script["touchable"].asValueVector())
        sections.push_back(step.asValueMap().at("sec").asString());
    return sections;
}

TEST_F(MediaResourceTest, EveryStringTableHoldsEveryKeyWithItsPlaceholders) {
    std::vector<std::string> keys = {"font_name",         "font_size_diff",       "credit_title",
                                     "credit_quorvel_app", "credit_quorvel_app_des", "notice_score",
                                     "guide_title",       "banner_title_setting", "banner_title_cuties",
                                     "time_format",       "lb_tv_end_time_tip",   "log_in_tip",
                                     "lb_tv_searching_signal", "lb_tv_no_signal", "lb_tv_No",
                                     "lb_tv_segment",     "lb_tv_me_no_score",    "lb_tv_reward",
                                     "lb_tv_none_people", "user_anonym",          "notification_win_star_0",
                                     "notification_win_star_1", "alert_ok",          "alert_error_title",
                                     "alert_session_title", "alert_session_message", "alert_retry_message",
                                     "alert_share_refused"};
    for (int i = 1; i <= 11; ++i) {
        keys.push_back("cuties_" + std::to_string(i) + "_name");
        keys.push_back("cuties_" + std::to_string(i) + "_des");
    }
    // 28 listed keys plus a name and a description for each of 11 levels make 50. The count is
    // checked before the tutorial keys are added, since their number depends on the script.
    ASSERT_EQ(keys.size(), 50u);
    const std::vector<std::string> sections = tutorialSections();
    ASSERT_FALSE(sections.empty());
    for (const std::string& sec : sections) keys.push_back("guide_des_" + sec);
    // A key that isn't listed here must hold no placeholder at all. The order of letters matters,
    // because printf arguments are matched by position.
    const std::map<std::string, std::string> placeholders = {
        {"time_format", "dddd"}, {"lb_tv_No", "d"}, {"lb_tv_segment", "dd"}, {"alert_retry_message", "s"}};

    std::set<std::string> firstKeys;
    for (const char* table : {"localizable", "localizable_en", "localizable_zh"}) {
        SCOPED_TRACE(table);
        const ge::ValueMap strings = readJson(table);
        std::set<std::string> present;
        for (const auto& entry : strings) present.insert(entry.first);
        // The first table becomes the reference for the other two. Comparing whole sets catches an
        // extra key in one language as well as a missing one.
        if (firstKeys.empty()) firstKeys = present;
        EXPECT_EQ(present, firstKeys) << "every table has the same keys";
        for (const std::string& key : keys) {
            auto it = strings.find(key);
            // Fatal, because the iterator is dereferenced in the checks that follow.
            ASSERT_NE(it, strings.end()) << key;
            EXPECT_EQ(it->second.getType(), ge::Value::Type::STRING) << key;
            EXPECT_FALSE(it->second.asString().empty()) << key;
            auto format = placeholders.find(key);
            EXPECT_EQ(conversions(it->second.asString()), format == placeholders.end() ? "" : format->second) << key;
        }
        // atoi gives 0 for text that isn't a number, so such a value fails the lower bound.
        const int percent = std::atoi(strings.at("font_size_diff").asString().c_str());
        EXPECT_GE(percent, 50);
        EXPECT_LE(percent, 150);
    }
}

TEST_F(MediaResourceTest, TheTutorialScriptPlacesPiecesOnTheBoard) {
    const ge::ValueMap script = readJson("guide_config.json");
    // Levels run from 1 to 11, like the cuties keys in the string tables, and rows and columns
    // from 0 to 5 on a board of 6 by 6.
    auto checkPiece = [](const ge::Value& value) {
        const ge::ValueMap& piece = value.asValueMap();
        EXPECT_GE(piece.at("level").asInt(), 1);
        EXPECT_LE(piece.at("level").asInt(), 11);
        for (const char* axis : {"r", "c"}) {
            EXPECT_GE(piece.at(axis).asInt(), 0);
            EXPECT_LT(piece.at(axis).asInt(), 6);
        }
    };
    const ge::ValueVector& first = script.at("first_fruit").asValueVector();
    ASSERT_FALSE(first.empty());
    for (const ge::Value& piece : first) checkPiece(piece);
    const ge::ValueVector& next = script.at("next_fruit").asValueVector();
    // One level deeper than first_fruit: each entry is itself a list of pieces. An empty list
    // passes here, while first_fruit must hold at least one piece.
    for (const ge::Value& step : next)
        for (const ge::Value& piece : step.asValueVector()) checkPiece(piece);

    const ge::ValueVector& steps = script.at("touchable").asValueVector();
    ASSERT_FALSE(steps.empty());
    for (size_t i = 0; i < steps.size(); ++i) {
        const ge::ValueMap& step = steps[i].asValueMap();
        // tutorialSections reads this value as a string to build the "guide_des_" keys, so its
        // type matters.
        EXPECT_EQ(step.at("sec").getType(), ge::Value::Type::STRING) << i;
        const int r = step.at("r").asInt(), c = step.at("c").asInt();
        const bool last = i + 1 == steps.size();
        // Every step but the last names a cell to tap; the last shows no hand.
        if (last) {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(c, -1);
        } else {
            EXPECT_TRUE(r >= 0 && r < 6 && c >= 0 && c < 6) << i;
        }
    }
}

// Code points of a UTF-8 text.
std::vector<unsigned long> codePoints(const std::string& text) {
    std::vector<unsigned long> points;
    for (size_t i = 0; i < text.size();) {
        // Plain char may be signed; without the cast a lead byte such as 0xE8 would be negative
        // and pass for a one-byte character.
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. For E8 90
        // 8C the lead gives 8, then 0x210, then 0x840C, six bits being added by each following
        // byte.
        unsigned long cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // The bound on the text size keeps a sequence cut off at the end from reading past it. The
        // text is otherwise taken to be valid UTF-8.
        for (int k = 1; k < length && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        points.push_back(cp);
        i += length;
    }
    return points;
}

TEST_F(MediaResourceTest, TheFontsResolveToInstalledFilesThatCoverTheirTexts) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // Must run before the paths are looked up below, since the font names are resolved through
    // this dictionary.
    files->loadFilenameLookupDictionaryFromFile("font_files.plist");

    // What each font must draw.
    std::map<std::string, std::string> texts = {{"erasbd.ttf", "0123456789,+"},
                                                {"LondrinaSolid-Regular.ttf", "Our team Our game"}};
    for (const char* table : {"localizable", "localizable_en", "localizable_zh"}) {
        const ge::ValueMap strings = readJson(table);
        // Tables that name the same font share one entry, so that font must cover the texts of all
        // of them.
        std::string& all = texts[strings.at("font_name").asString()];
        // Takes every value, so the characters of the printf placeholders and of the font name
        // itself must be covered too.
        for (const auto& entry : strings) all += entry.second.asString();
    }
    // The two fixed fonts plus exactly two more that the three tables name between them.
    ASSERT_EQ(texts.size(), 4u);

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& font : texts) {
        SCOPED_TRACE(font.first);
        const std::string path = files->fullPathForFilename(font.first);
        ASSERT_NE(path, font.first) << "not in the lookup dictionary";
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
        for (unsigned long cp : codePoints(font.second)) {
            if (cp == '\n') continue;  // a line break, not a glyph
            // Index 0 is FreeType's answer for a character the font lacks. Code points can be
            // passed as they are because FT_New_Face selects a Unicode character map when the font
            // has one.
            EXPECT_NE(FT_Get_Char_Index(face, cp), 0u) << "U+" << std::hex << cp;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// Runs a command; a success when it exits with 0, else how it ended.
::testing::AssertionResult run(const std::string& command) {
    // Returning an AssertionResult lets ASSERT_TRUE at the call print the command's report when it
    // fails.
    const ge::test::CommandRun tool = ge::test::runCommand(command);
    if (tool.exitedWith(0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << tool.report;
}

// Compares freshly made files with those of the build. The folder is joined to the names as it
// stands, so it must end in a slash.
void expectSameFiles(const std::string& made, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string again = readFile(made + name);
        // A file missing on both sides would read as two empty strings and compare equal, so
        // emptiness is checked separately.
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == readFile(kResources + name)) << name << " differs between two runs";
    }
}

TEST_F(MediaResourceTest, TheToolsMakeTheSameBytesOnEveryRun) {
    ge::test::TempFolder out;
    ASSERT_TRUE(run(std::string(GE_MAKE_SOUNDS) + " " + out.path()));
    std::vector<std::string> sounds;
    // Listed before the video and the font files are written to the same folder, so that only the
    // sound tool's output is counted.
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) sounds.push_back(entry.path().filename());
    EXPECT_EQ(sounds.size(), 39u);
    expectSameFiles(out.path(), sounds);

    ASSERT_TRUE(run(std::string(GE_MAKE_INTRO_VIDEO) + " " + out.path() + "introduce.mp4"));
    // The -D definitions have to stand before -P, or the script would not see them.
    ASSERT_TRUE(run(std::string(GE_CMAKE) + " -DDESCRIPTION=" GE_FONT_DESCRIPTION " -DOUT_DIR=" + out.path() +
                    " -P " GE_FONT_SCRIPT));
    expectSameFiles(out.path(), {"introduce.mp4", "font_files.plist", "font_families.conf"});
}

}  // namespace
