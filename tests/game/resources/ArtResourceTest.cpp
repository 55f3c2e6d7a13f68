// The game's pictures as the build makes them: every sheet the game preloads
// loads through the sprite-frame cache from the resource folder, with the
// frames the screens name; frame names are unique across sheets; textures
// hold premultiplied pixels in the format the tool chose for each; the
// single pictures load; every armature file registers its armature and
// animation with skins that resolve; and the generators write the same bytes
// every time.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "base/ZipUtils.h"
#include "model/TextureKey.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteFrame.h"
#include "sprites/SpriteFrameCache.h"
#include "support/RenderTestSupport.h"
#include "support/ChildProcess.h"

namespace ge::test {
namespace {

namespace fs = std::filesystem;

// Checks the built art in the resource folder against tables written out by hand here. The sheet
// list drives the loading, naming and pixel tests, and the frame tables are expanded into the
// names looked up in the sprite-frame cache. The fixture sets the key and search path before a
// test loads anything and empties the frame cache afterwards. The generator test needs no
// renderer: it runs the art tool into a second folder and compares that with the first, so a sheet
// or armature added to the lists also changes the file count it expects.
const std::string kResources = GE_GAME_RESOURCE_DIR;

// The sheets in the order the game preloads them.
std::vector<std::string> preloadedSheets() {
    // With the numbered sheets and the last six added below, the list holds 36 + 4 + 11 + 5 + 6 =
    // 62 names. The generator test at the end of the file repeats that 62 as a plain number, so
    // the two have to change together.
    std::vector<std::string> sheets = {
        "tv.plist", "lights.plist", "grids.plist", "score_board.plist", "game_bg_boat0.plist",
        "game_bg_tree_10.plist", "game_effect.plist", "game_scene.plist", "game_bg_chair0.plist",
        "game_bg_wave0.plist", "credit_scene.plist", "credit_bg_wave0.plist", "credit_bg_video0.plist",
        "btn_arena0.plist", "btn_credit0.plist", "btn_setting0.plist", "btn_notice0.plist", "menu_shine_0.plist",
        "menu_shine_1.plist", "menu_title0.plist", "menu_wave0.plist", "menu_fish0.plist", "arena_scene.plist",
        "lb_tv_banner.plist", "lb_tv_banner_1.plist", "lb_tv_banner_2.plist", "arena_bg_snoring.plist",
        "arena_bg_wave0.plist", "data_scene.plist", "score_scene.plist", "load_flower0.plist", "load_wave0.plist",
        "load_circle_w0.plist", "how_to_play0.plist", "guide_game_scene.plist", "how_to_play_wave0.plist"};
    for (int n = 1; n <= 4; ++n) sheets.push_back("buttons_" + std::to_string(n) + ".plist");
    for (int n = 1; n <= 11; ++n) sheets.push_back("p_" + std::to_string(n) + "_ani.plist");
    for (int n = 1; n <= 5; ++n) sheets.push_back("c_" + std::to_string(n) + "_ani.plist");
    for (const char* s : {"p_select.plist", "setting_banner.plist", "load_circle_y0.plist", "reward_list_banner.plist",
                          "cuties_banner.plist", "notice_win_banner.plist"})
        sheets.push_back(s);
    return sheets;
}

std::string frameName(const char* prefix, int n, const char* action, int i) {
    char name[64];
    // The last number is padded to four digits: ("p", 4, "standup", 1) gives p_4_standup_0001.png.
    // snprintf cuts a name that would not fit in the buffer instead of writing past it.
    std::snprintf(name, sizeof name, "%s_%d_%s_%04d.png", prefix, n, action, i);
    return name;
}

// Frame counts of the piece animations by level, and of the mascots by form.
const std::map<std::string, std::vector<int>>& pieceFrames() {
    // Each row has eleven counts, one per level, read at index level - 1. A 0 means the level has
    // no frames for that action: level 10 has none for bury, move, show and sitdown, and levels 1
    // and 11 have none for upgrade.
    static const std::map<std::string, std::vector<int>> table = {
        {"bury", {6, 6, 6, 6, 6, 6, 6, 6, 6, 0, 6}},          {"move", {4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 4}},
        {"remove", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},        {"sellcute", {8, 6, 8, 6, 6, 6, 7, 6, 6, 7, 7}},
        {"show", {11, 11, 11, 9, 9, 9, 12, 12, 12, 0, 12}},   {"sitdown", {4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 4}},
        {"standup", {11, 7, 7, 7, 7, 6, 6, 6, 7, 9, 6}},      {"upgrade", {0, 14, 14, 14, 14, 14, 14, 14, 14, 14, 0}}};
    return table;
}

const std::map<std::string, std::vector<int>>& mascotFrames() {
    // Five counts a row, one per form, read at index form - 1. Form 1 has no upgrade frames. The
    // action names are parts of the frame names, so their spelling has to match the sheets
    // exactly.
    static const std::map<std::string, std::vector<int>> table = {
        {"click", {13, 15, 11, 12, 10}}, {"cellcute", {10, 10, 10, 14, 14}}, {"upgrade", {0, 30, 30, 30, 30}}};
    return table;
}

// What the screens name, by the sheet it comes from (frames of the armature
// skins are the armature files' business and are not listed).
std::map<std::string, std::vector<std::string>> requiredFrames() {
    std::map<std::string, std::vector<std::string>> r;
    r["tv.plist"] = {"snow_0.png", "snow_1.png"};
    for (int i = 0; i <= 5; ++i) r["lights.plist"].push_back("shine_" + std::to_string(i) + ".png");
    // A reference into the map, so the names pushed below reach the sheet's own entry. The list is
    // assigned first because an assignment would throw away anything pushed before it.
    auto& grids = r["grids.plist"];
    grids = {"grid_0_0.png", "grid_0_1.png", "grid_forbid.png"};
    for (int i = 1; i <= 20; ++i) grids.push_back("grid_" + std::to_string(i) + ".png");
    for (int i = 1; i <= 6; ++i) {
        char name[40];
        // Footprints carry four digits, as in grid_footprint_0001.png, while the plain grid frames
        // above are numbered without padding, as in grid_1.png.
        std::snprintf(name, sizeof name, "grid_footprint_%04d.png", i);
        grids.push_back(name);
    }
    r["score_board.plist"] = {"score_board_grid.png", "total_score.png"};
    r["game_effect.plist"] = {"touch_effect_0.png", "touch_effect_1.png"};
    r["game_scene.plist"] = {"btn_game_return_0.png", "btn_replay_0.png", "arena_time_0.png", "arena_time_1.png",
                             "btn_game_move_0.png"};
    r["credit_scene.plist"] = {"credit_banner_0.png", "credit_banner_1.png", "credit_umbrella.png", "credit_shell_0.png",
                               "credit_shell_1.png", "credit_tamsel.png", "credit_wirrak.png", "credit_pold.png",
                               "credit_kesh.png", "credit_vomber.png", "credit_lirrin.png", "btn_face_0.png",
                               "btn_weibo_0.png", "btn_oskerin_0.png", "btn_evaluation_0.png", "credit_icon.png",
                               "btn_app_0.png"};
    r["menu_shine_0.plist"] = {"menu_shine_0.png"};
    r["menu_shine_1.plist"] = {"menu_shine_1.png"};
    r["menu_title0.plist"] = {"menu_title_wave.png"};
    r["arena_scene.plist"] = {"btn_data_0.png", "btn_start_0.png", "arena_banner_1.png"};
    r["lb_tv_banner.plist"] = {"arena_tv_television_0.png", "arena_tv_television_1.png", "arena_tv_television_2.png",
                               "arena_tv_no_signal.png", "arena_banner_connect.png", "arena_tv_no_show.png"};
    r["lb_tv_banner_1.plist"] = {"arena_tv_banner_0.png", "arena_tv_banner_1.png", "arena_tv_mark_0.png",
                                 "arena_anonym.png"};
    // Appended after the assignment above, which replaces the entry's whole list. The same order
    // is kept wherever a loop adds to a sheet that also has fixed names.
    for (int i = 0; i <= 5; ++i) r["lb_tv_banner_1.plist"].push_back("arena_banner_trophy_" + std::to_string(i) + ".png");
    r["lb_tv_banner_2.plist"] = {"btn_tv_change_0.png", "btn_tv_change_2.png", "btn_tv_me_0.png", "btn_connect_0.png",
                                 "arena_tv_show.png"};
    r["arena_bg_snoring.plist"] = {"arena_bg_snoring_0001.png"};
    auto& data = r["data_scene.plist"];
    data = {"arena_data_banner_section_2.png", "arena_data_banner_section_1.png", "arena_banner_banner_0.png",
            "arena_data_banner_section_0.png", "arena_banner_photo_0.png", "arena_banner_photo_1.png",
            "arena_banner_box.png", "arena_banner_bar_1.png", "arena_banner_weekchampion.png",
            "arena_banner_gender_male.png", "arena_banner_gender_female.png", "arena_banner_mark_0.png",
            "arena_banner_mark_1.png", "arena_banner_banner_2.png", "arena_data_share.png",
            "data_scene_banner_weekchampion.png", "data_scene_mark_0.png"};
    for (int i = 2; i <= 5; ++i) data.push_back("arena_lv_" + std::to_string(i) + ".png");
    for (int i = 0; i <= 4; ++i) data.push_back("data_scene_banner_cuites_" + std::to_string(i) + ".png");
    r["score_scene.plist"] = {"total_score_banner_0.png", "total_score_banner_1.png", "total_score_0.png",
                              "total_score_banner_2.png", "total_score_share_cuties.png",
                              "btn_total_score_share_0.png", "btn_total_score_cancel_0.png"};
    r["guide_game_scene.plist"] = {"how_to_play_banner_0.png", "how_to_play_banner_1.png", "how_to_play_btn_skip_0.png",
                                   "how_to_play_btn_start_0.png"};
    r["buttons_1.plist"] = {"btn_return_0.png"};
    r["buttons_2.plist"] = {"btn_close_0.png"};
    r["buttons_3.plist"] = {"btn_ok_0.png"};
    r["buttons_4.plist"] = {"btn_data_back_0.png"};
    // Every action adds the frames 1 to its count, and a count of 0 adds nothing. Level 4 gives 6
    // + 4 + 4 + 6 + 9 + 4 + 7 + 14 = 54 names, level 10 only 4 + 7 + 9 + 14 = 34.
    for (int level = 1; level <= 11; ++level) {
        auto& frames = r["p_" + std::to_string(level) + "_ani.plist"];
        for (const auto& [action, counts] : pieceFrames())
            for (int i = 1; i <= counts[level - 1]; ++i) frames.push_back(frameName("p", level, action.c_str(), i));
    }
    // The same expansion for the mascots: form 1 asks for 13 + 10 + 0 = 23 frames, form 4 for 12 +
    // 14 + 30 = 56.
    for (int form = 1; form <= 5; ++form) {
        auto& frames = r["c_" + std::to_string(form) + "_ani.plist"];
        for (const auto& [action, counts] : mascotFrames())
            for (int i = 1; i <= counts[form - 1]; ++i) frames.push_back(frameName("c", form, action.c_str(), i));
    }
    r["setting_banner.plist"] = {"setting_bg_0.png", "setting_bg_2.png", "btn_cuties_0.png", "btn_guide_0.png",
                                 "btn_sound_0.png", "btn_sound_2.png", "btn_f_connect_0.png", "btn_w_connect_0.png",
                                 "btn_logout_0.png"};
    r["cuties_banner.plist"] = {"cuties_banner_0.png", "cuties_banner_1.png", "cuties_banner_2.png"};
    for (int n = 5; n <= 10; ++n) r["cuties_banner.plist"].push_back("p_" + std::to_string(n) + "_silhouette.png");
    r["notice_win_banner.plist"] = {"arena_data_banner_1.png", "arena_banner_star.png", "arena_banner_star_0.png"};
    return r;
}

// Frames drawn as nine-slice sprites: they keep their whole size, so the
// default insets are thirds of the picture as drawn.
const std::vector<std::string> kNineSlice = {
    "setting_bg_0.png",      "total_score_banner_0.png", "total_score_banner_1.png", "how_to_play_banner_0.png",
    "how_to_play_banner_1.png", "credit_banner_0.png",  "credit_banner_1.png",      "cuties_banner_0.png",
    "cuties_banner_1.png",   "setting_bg_2.png",         "arena_data_banner_1.png",  "arena_banner_banner_0.png",
    "arena_banner_banner_2.png"};

class ArtResourceTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The sheets' textures are enciphered, so the key has to be in place before the first one
        // is read. All four parts come from the game's own key header, which ties the test to the
        // key the game uses.
        ZipUtils::setEncryptionKey(kGameTextureKey[0], kGameTextureKey[1], kGameTextureKey[2], kGameTextureKey[3]);
        Image::setPVRImagesHavePremultipliedAlpha(true);
        // Lets the tests and the plists name files without a folder. The tests that open a file
        // themselves put kResources in front instead.
        FileUtils::getInstance()->setSearchPaths({kResources});
    }
    void TearDown() override {
        // The cache is shared by the whole process. Dropping it here keeps frames loaded by one
        // test from answering a lookup in the next.
        SpriteFrameCache::destroyInstance();
        FileUtils::getInstance()->setSearchPaths({});
        RenderTest::TearDown();
    }
};

TEST_F(ArtResourceTest, EveryPreloadedSheetLoadsWithTheFramesTheScreensName) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const auto required = requiredFrames();
    // All sheets are loaded before any frame is looked up, so the cache holds them together, as it
    // does after the game's preload.
    for (const std::string& plist : preloadedSheets()) {
        SCOPED_TRACE(plist);
        cache->addSpriteFramesWithFile(plist);
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(plist));
    }
    // The lookup goes by frame name alone; the sheet's name only labels a failure. That a name
    // belongs to one sheet is checked by the uniqueness test below.
    for (const auto& [plist, frames] : required) {
        for (const std::string& name : frames) {
            SCOPED_TRACE(plist + " " + name);
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            // These assertions are fatal because the next lines go through the pointers; a missing
            // frame ends the test here with its sheet and name in the trace.
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(frame->getTexture(), nullptr);
            EXPECT_GT(frame->getRect().size.width, 0);
        }
    }
    // The television snow covers the whole design area.
    const Size snow = cache->getSpriteFrameByName("snow_0.png")->getOriginalSize();
    EXPECT_GE(snow.width, 1022);
    EXPECT_GE(snow.height, 1363);
    for (const std::string& name : kNineSlice) {
        SCOPED_TRACE(name);
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr);
        // A frame trimmed of its clear border would have a rect smaller than its original size,
        // and thirds taken from it would fall in other places than thirds of the picture as drawn.
        EXPECT_TRUE(frame->getRect().size.equals(frame->getOriginalSize()));
    }
}

TEST_F(ArtResourceTest, FrameNamesAreUniqueAcrossSheetsAndEachSheetNamesItsTexture) {
    // Maps each frame name to the first sheet that has it. The cache finds frames by name only, so
    // a name in two sheets could not tell them apart.
    std::map<std::string, std::string> owner;
    for (const std::string& plist : preloadedSheets()) {
        const ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(kResources + "/" + plist);
        ASSERT_FALSE(sheet.empty()) << plist;
        const ValueMap& metadata = sheet.at("metadata").asValueMap();
        // Six characters are the length of \".plist\": tv.plist becomes tv, and its metadata has
        // to name tv.pvr.gez.
        const std::string base = plist.substr(0, plist.size() - 6);
        EXPECT_EQ(metadata.at("textureFileName").asString(), base + ".pvr.gez") << plist;
        for (const auto& item : sheet.at("frames").asValueMap()) {
            // emplace leaves an existing entry alone and returns it, so on a duplicate the message
            // can name both the first sheet and the present one.
            const auto [it, inserted] = owner.emplace(item.first, plist);
            EXPECT_TRUE(inserted) << item.first << " is in " << it->second << " and " << plist;
        }
    }
}

// A texture's pixels as 8-bit RGBA, whichever format the tool chose for it.
std::vector<std::array<int, 4>> rgbaPixels(const Image& image) {
    using PF = Texture2D::PixelFormat;
    std::vector<std::array<int, 4>> out;
    const unsigned char* p = image.getData();
    const size_t count = size_t(image.getWidth()) * image.getHeight();
    // Scales a value of the given bits to 0..255, rounded to the nearest. With 4 bits, 8 gives
    // (2040 + 7) / 15 = 136 and 15 gives 255; with 5 bits, 16 gives (4080 + 15) / 31 = 132. A
    // larger input never gives a smaller result, so comparing channels of equal width still works
    // after scaling.
    auto expand = [](int v, int bits) { return (v * 255 + ((1 << bits) - 1) / 2) / ((1 << bits) - 1); };
    for (size_t i = 0; i < count; ++i) {
        if (image.getRenderFormat() == PF::RGBA8888) {
            out.push_back({p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]});
            continue;
        }
        // The 16-bit formats take two bytes a pixel, low byte first. In RGBA4444 red is the top
        // four bits and alpha the lowest four. RGB565 has no alpha and is given 255. Any format
        // but RGBA4444 lands in the 565 branch, so callers have to rule out others first, as the
        // texture test does.
        const int w = p[2 * i] | p[2 * i + 1] << 8;
        if (image.getRenderFormat() == PF::RGBA4444)
            out.push_back({expand(w >> 12, 4), expand((w >> 8) & 15, 4), expand((w >> 4) & 15, 4), expand(w & 15, 4)});
        else
            out.push_back({expand(w >> 11, 5), expand((w >> 5) & 63, 6), expand(w & 31, 5), 255});
    }
    return out;
}

TEST_F(ArtResourceTest, TexturesAreEncipheredPvrImagesOfPremultipliedPixels) {
    using PF = Texture2D::PixelFormat;
    for (const std::string& plist : preloadedSheets()) {
        const std::string texture = kResources + "/" + plist.substr(0, plist.size() - 6) + ".pvr.gez";
        SCOPED_TRACE(texture);
        std::ifstream in(texture, std::ios::binary);
        // The vector starts as zeros, so a file that is missing or shorter than four bytes fails
        // the comparison below and is not read as a match.
        std::vector<char> head(4);
        in.read(head.data(), 4);
        EXPECT_EQ(std::string(head.begin(), head.end()), "GEZp");
        auto* image = new Image();
        ASSERT_TRUE(image->initWithImageFile(texture));
        EXPECT_EQ(image->getFileType(), Image::Format::PVR);
        const PF format = image->getRenderFormat();
        // Fatal, because rgbaPixels below can only unpack these three formats.
        ASSERT_TRUE(format == PF::RGBA8888 || format == PF::RGBA4444 || format == PF::RGB565)
            << int(format);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        size_t bad = 0;
        // In premultiplied pixels no colour channel can exceed alpha: (200, 0, 0, 128) counts as
        // bad, (100, 0, 0, 128) does not. RGB565 pixels come with alpha 255 and so can never
        // count. One total is checked at the end, which keeps a faulty sheet to a single failure.
        for (const auto& px : rgbaPixels(*image)) bad += px[0] > px[3] || px[1] > px[3] || px[2] > px[3];
        EXPECT_EQ(bad, 0u);
        image->release();
    }
}

TEST_F(ArtResourceTest, SinglePicturesLoadAtTheirSizes) {
    TextureCache* textures = director->getTextureCache();
    const struct {
        std::string file;
        int w, h;
    } pictures[] = {{"game_bg.png", 1022, 1363},  {"load_bg.png", 1022, 1363},   {"menu_bg.png", 1022, 1363},
                    {"how_to_play_bg.png", 1022, 1363}, {"credit_bg.png", 1022, 1363}, {"arena_bg.png", 1022, 1363},
                    {"Default-Portrait~ipad.png", 1022, 1363}, {"corner.png", 467, 597}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        Texture2D* t = textures->addImage(p.file);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), p.w);
        EXPECT_EQ(t->getPixelsHigh(), p.h);
    }
    for (int i = 0; i <= 6; ++i) EXPECT_NE(textures->addImage("ribbon_" + std::to_string(i) + ".png"), nullptr) << i;
}

// A piece drawn from its sheet shows its colour where its body is.
TEST_F(ArtResourceTest, APieceDrawsInItsColourFromTheEncipheredSheet) {
    // Only this sheet is loaded, so the frame below has to come from it.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("p_4_ani.plist");
    Scene* scene = runScene();
    Sprite* piece = Sprite::createWithSpriteFrameName("p_4_standup_0001.png");
    ASSERT_NE(piece, nullptr);
    // The frame is 160 x 180; the top of the head lies a few points under
    // the frame's middle, and the frame's corners are clear.
    piece->setScale(0.4f);
    // At a scale of 0.4 the frame measures 64 x 72 points. Centred here it spans 0 to 64 across
    // and -4 to 68 upwards, which puts the pixel at (2, 62) near a corner of the frame and (32,
    // 30) close to its middle.
    piece->setPosition(Vec2(32, 32));
    scene->addChild(piece);
    // Read before the pass that draws the piece, so it holds the bare background. The same pixel
    // is read again at the end to show that the clear corner left it unchanged.
    const RGBA ground = pixelAt(2, 62);
    pass();
    const RGBA head = pixelAt(32, 30);
    EXPECT_GT(head[0], 200) << "pink head";
    // Brightness alone would also let white or grey through; the lead of red over green is what
    // makes the head coloured.
    EXPECT_GT(head[0], head[1] + 40);
    EXPECT_EQ(pixelAt(2, 62), ground);
}

// The armatures in the order the game loads them.
const std::vector<std::string> kArmatures = {
    "game_bg_chair", "game_bg_boat",     "game_bg_tree_1", "game_bg_wave",     "data_scene_bg_tree", "data_scene_wave",
    "data_scene_floating", "credit_bg_wave", "credit_bg_video", "arena_bg_wave", "btn_arena",  "btn_credit",
    "btn_setting",   "btn_notice",       "menu_title",     "menu_wave",        "menu_fish",          "how_to_play",
    "how_to_play_wave", "load_flower",   "load_wave",      "load_circle_w",    "load_circle_y"};

// Each file registers an armature and an animation of its name with a
// looping first movement, and every sprite its bones show is a frame of the
// sheets the file loads.
TEST_F(ArtResourceTest, EveryArmatureFileRegistersAnAnimatedArmatureWithItsSkins) {
    using armature::ArmatureDataManager;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const std::string& name : kArmatures) {
        SCOPED_TRACE(name);
        // Loading the file also brings in its sheets, which is why the skins can be looked up
        // below although this test adds no sheet itself.
        manager->addArmatureFileInfo(name + ".ExportJson");
        armature::ArmatureData* data = manager->getArmatureData(name);
        armature::AnimationData* animation = manager->getAnimationData(name);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(animation, nullptr);
        ASSERT_FALSE(animation->movementNames.empty());
        // The first movement is the one that ArmaturePlayTest.cpp plays by index 0.
        armature::MovementData* first = animation->getMovement(animation->movementNames.front());
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->loop);
        EXPECT_GT(first->duration, 0);
        EXPECT_FALSE(first->movementBoneDataMap.empty());
        size_t sprites = 0;
        for (const auto& bone : data->boneDataMap) {
            for (armature::DisplayData* display : bone.second->displayDataList) {
                // Other kinds of display are not drawn from a sprite frame, so there is no name to
                // look up for them.
                if (display->displayType != static_cast<int>(armature::DisplayType::SPRITE)) continue;
                ++sprites;
                EXPECT_NE(frames->getSpriteFrameByName(display->displayName), nullptr) << display->displayName;
            }
        }
        // Without this, an armature that shows no sprites would pass with no lookup made.
        EXPECT_GT(sprites, 0u);
    }
    // The fixture's TearDown clears the sprite frames but not the armature data, so the test drops
    // that itself.
    ArmatureDataManager::destroyInstance();
}

// The generators write the same bytes as the build's run.
TEST(ArtGeneratorTest, RunningAgainGivesTheSameBytes) {
    const fs::path again = fs::path(GE_BINARY_DIR) / "test_art_again";
    // Files left by an earlier run would be compared and counted as if the tool had just written
    // them.
    fs::remove_all(again);
    const std::string command = std::string(GE_ART_TOOL) + " --jobs 2 --out " + (again / "res").string() +
                                " --armatures " + (again / "descriptions").string() + " --armature-gen " +
                                GE_ARMATURE_GEN_TOOL;
    const ge::test::CommandRun tool = ge::test::runCommand(command);
    ASSERT_TRUE(tool.exitedWith(0)) << tool.report;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(again / "res")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        auto read = [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const std::vector<char> first = read(fs::path(kResources) / name);
        // A name the build's folder lacks reads as empty and stops the test here, so a file that
        // only the second run writes is noticed.
        ASSERT_FALSE(first.empty());
        // Compared inside EXPECT_TRUE, so a difference reports the file's name from the trace and
        // does not print both files byte by byte.
        EXPECT_TRUE(first == read(entry.path()));
        ++files;
    }
    // The loop only sees what the second run wrote, so a file it failed to write shows up in this
    // count alone. Each of the 62 sheets gives a plist and a texture, each of the 23 armatures one
    // file, and 16 other files join them: 124 + 16 + 23 = 163.
    EXPECT_EQ(files, 62u * 2 + 16 + kArmatures.size());
    // A fatal failure above returns before this line and leaves the output in place to be looked
    // at; the next run clears it at the start.
    fs::remove_all(again);
}

}  // namespace
}  // namespace ge::test
