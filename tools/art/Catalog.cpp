/*
 * Ties the name of each output to the function that draws it, one list for sprite sheets and one
 * for single pictures. A list is built on the first call to its accessor and handed out by
 * reference from then on. Building it draws nothing: the work happens when a caller invokes an
 * entry's make.
 */
#include "Catalog.h"

#include "ArenaArt.h"
#include "BoardArt.h"
#include "Mascots.h"
#include "PanelArt.h"
#include "Pieces.h"
#include "SceneArt.h"
#include "SkinArt.h"

namespace art {

const std::vector<SheetJob>& sheetJobs() {
    // The immediately called lambda lets a const list be filled by loops. As a function-local
    // static it is initialised once, even with several threads, and the returned reference stays
    // valid for the rest of the run.
    static const std::vector<SheetJob> jobs = [] {
        // Functions without parameters are stored directly, and those that need an argument are
        // wrapped in a lambda. The wave entries share seaSheet and differ only in the name they
        // pass, which lacks the trailing 0 of the job's own name.
        std::vector<SheetJob> list = {
            {"tv", tvSheet},
            {"lights", lightsSheet},
            {"grids", gridsSheet},
            {"score_board", scoreBoardSheet},
            {"game_effect", gameEffectSheet},
            {"game_scene", gameSceneSheet},
            {"credit_scene", creditSceneSheet},
            {"setting_banner", settingBannerSheet},
            {"cuties_banner", cutiesBannerSheet},
            {"notice_win_banner", noticeWinBannerSheet},
            {"guide_game_scene", guideGameSceneSheet},
            {"score_scene", scoreSceneSheet},
            {"p_select", pSelectSheet},
            {"data_scene", dataSceneSheet},
            {"lb_tv_banner", tvBannerSheet},
            {"lb_tv_banner_1", tvPagesSheet},
            {"lb_tv_banner_2", tvControlsSheet},
            {"arena_scene", arenaSceneSheet},
            {"arena_bg_snoring", snoringSheet},
            {"game_bg_boat0", boatSheet},
            {"game_bg_tree_10", treeSheet},
            {"game_bg_chair0", chairSheet},
            {"game_bg_wave0", [] { return seaSheet("game_bg_wave"); }},
            {"credit_bg_wave0", [] { return seaSheet("credit_bg_wave"); }},
            {"credit_bg_video0", videoButtonSheet},
            {"btn_arena0", arenaButtonSheet},
            {"btn_credit0", creditButtonSheet},
            {"btn_setting0", settingButtonSheet},
            {"btn_notice0", noticeButtonSheet},
            {"menu_shine_0", [] { return menuShineSheet(0); }},
            {"menu_shine_1", [] { return menuShineSheet(1); }},
            {"menu_title0", menuTitleSheet},
            {"menu_wave0", [] { return seaSheet("menu_wave"); }},
            {"menu_fish0", fishSheet},
            {"arena_bg_wave0", [] { return seaSheet("arena_bg_wave"); }},
            {"load_flower0", flowerSheet},
            {"load_wave0", [] { return seaSheet("load_wave"); }},
            {"load_circle_w0", [] { return spinnerSheet(true); }},
            {"how_to_play0", handSheet},
            {"how_to_play_wave0", [] { return seaSheet("how_to_play_wave"); }},
            {"load_circle_y0", [] { return spinnerSheet(false); }},
            {"reward_list_banner", rewardListBannerSheet},
        };
        // The level is captured by value because the job runs long after the loop variable is
        // gone. Level 3 becomes "p_3_ani" and calls pieceSheet(3). Levels are appended in rising
        // order.
        for (int level = 1; level <= 11; ++level)
            list.push_back({"p_" + std::to_string(level) + "_ani", [level] { return pieceSheet(level); }});
        for (int n = 1; n <= 4; ++n)
            list.push_back({"buttons_" + std::to_string(n), [n] { return buttonsSheet(n); }});
        for (int form = 1; form <= 5; ++form)
            list.push_back({"c_" + std::to_string(form) + "_ani", [form] { return mascotSheet(form); }});
        return list;
    }();
    return jobs;
}

// These names carry their file extension, unlike the sheet names, which are bare stems.
const std::vector<ImageJob>& imageJobs() {
    static const std::vector<ImageJob> jobs = [] {
        std::vector<ImageJob> list = {
            {"game_bg.png", gameBackground},
            {"load_bg.png", loadingBackground},
            {"menu_bg.png", menuBackground},
            {"how_to_play_bg.png", tutorialBackground},
            {"credit_bg.png", creditBackground},
            {"arena_bg.png", arenaBackground},
            {"Default-Portrait~ipad.png", launchPicture},
            {"corner.png", cornerPicture},
            // The icon the game's window carries.
            {"window_icon.png", [] { return appIcon(128); }},
        };
        // Ribbons count from 0 to 6, whereas the numbered sheets above start at 1.
        for (int i = 0; i < 7; ++i) list.push_back({"ribbon_" + std::to_string(i) + ".png", [i] { return ribbon(i); }});
        return list;
    }();
    return jobs;
}

}  // namespace art
