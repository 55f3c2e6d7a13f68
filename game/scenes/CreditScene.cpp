/*
 * Lays out the credits screen and answers its buttons. The sheets named by pictures() are loaded
 * before the scene is made; init then places the backdrop, a one-column table that scrolls by
 * itself and the fixed buttons, with makeCell supplying the table's rows. Buttons inside and
 * outside the table report to onButton, which tells them apart by tag. The sea sound starts in
 * init, the music waits for onTransitionFinished, and onExit stops both before the base class
 * cleans up.
 */
#include "scenes/CreditScene.h"

#include <new>

#include "armature/Armature.h"
#include "audio/SimpleAudioEngine.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Localization.h"
#include "common/SceneNodes.h"
#include "model/GameContext.h"
#include "panels/BaseBanner.h"
#include "scene/Layer.h"
#include "scenes/ArmatureButton.h"
#include "services/NativeIOS.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"
#include "ui/ZVKTableCell.h"
#include "ui/ZVKTableView.h"

namespace {

constexpr const char* kMusic = "bg_music_0.mp3";
constexpr const char* kHeaderFont = "LondrinaSolid-Regular.ttf";
const ge::Color3B kTextColour(151, 102, 65);
// The width is repeated in makeCell's kCellSizes and must be changed there too; the height also
// serves as the stretch of the first and last rows.
const ge::Size kTableSize(630, 900);

// A shell and a title beside it, centred on the node's position.
ge::Node* header(const std::string& text, const std::string& shellFrame) {
    // The node has a width but no height: its children sit at y 0 and the anchor centres the pair.
    // A shell 60 wide and a label 200 wide give a width of 270, with the shell at x 30 and the
    // label at 60 + 100 + 10 = 170. A missing part counts as width 0, so the other is still
    // placed.
    auto* node = ge::Node::create();
    node->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    ge::Sprite* shell = frameSprite(shellFrame);
    const float shellWidth = shell ? shell->getContentSize().width : 0.0f;
    if (shell) {
        shell->setPosition(ge::Vec2(shellWidth / 2, 0));
        node->addChild(shell);
    }
    float labelWidth = 0.0f;
    if (ge::Label* label = ge::Label::createWithTTF(text, kHeaderFont, 50)) {
        label->setColor(ge::Color3B(253, 102, 115));
        label->enableShadow(ge::Color4B(247, 240, 219, 255), ge::Size(2, -2), 0);
        labelWidth = label->getContentSize().width;
        label->setPosition(ge::Vec2(shellWidth + labelWidth / 2 + 10, 0));
        node->addChild(label);
    }
    node->setContentSize(ge::Size(shellWidth + labelWidth + 10, 0));
    return node;
}

void addFrame(ge::Node* cell, const char* frame, const ge::Vec2& position) {
    if (ge::Sprite* sprite = frameSprite(frame)) {
        sprite->setPosition(position);
        cell->addChild(sprite);
    }
}

}  // namespace

// Keep in step with what init and makeCell draw. An armature's sheet is listed as its name plus
// "0.plist", so credit_bg_wave needs credit_bg_wave0.plist.
const std::vector<std::string>& CreditScene::pictures() {
    static const std::vector<std::string> names = {"credit_bg.png",   "credit_bg_wave0.plist",  "credit_scene.plist",
                                                   "buttons_1.plist", "credit_bg_video0.plist", "lights.plist"};
    return names;
}

CreditScene* CreditScene::create() {
    auto* scene = new (std::nothrow) CreditScene();
    return ge::ui::autoreleasedOrNull(scene, scene && scene->init());
}

// Only a failure of the base class fails the screen. A picture, label, button or table that cannot
// be made is left out, so _table may be null afterwards.
bool CreditScene::init() {
    if (!BaseScene::init()) return false;
    const ge::Size& size = getContentSize();
    if (ge::Sprite* background = fileSprite("credit_bg.png")) {
        background->setPosition(ge::Vec2(size.width * 0.5f, size.height * 0.5f));
        _contentLayer->addChild(background, 0);
    }
    if (armature::Armature* wave = sceneArmature("credit_bg_wave", true)) {
        wave->setPosition(designCentre());
        _contentLayer->addChild(wave, 1);
    }
    // Looped, so it plays until onExit stops it by this id.
    _seaSoundId = playGameEffect("sea_0.mp3", true);

    ge::Localization* texts = ge::Localization::getInstance();
    if (ge::Label* title = ge::Label::createWithTTF(texts->getString("credit_title"), texts->getString("font_name"),
                                                    static_cast<float>(scaledFontSize(70)))) {
        title->setColor(kTextColour);
        title->enableShadow(ge::Color4B(247, 240, 219, 255), ge::Size(4, -4), 0);
        title->setPosition(ge::Vec2(511, 1215));
        _contentLayer->addChild(title, 0);
    }
    const ge::Vec2 framePosition(511, 676);
    if (ge::ui::Scale9Sprite* frame = frameScale9("credit_banner_0.png")) {
        frame->setContentSize(ge::Size(720, 948));
        frame->setPosition(framePosition);
        _contentLayer->addChild(frame, 0);
    }

    _table = ge::ui::ZVKTableView::create();
    if (_table) {
        _table->setSize(kTableSize);
        _table->setPosition(framePosition);
        // The callbacks give the number of rows, the number of columns and the cell of a row; the
        // column is ignored because there is only one. They must be set before reloadData, which
        // builds the table from them.
        _table->setDataSource([](ge::ui::ZVKTableView*) { return ROWS; }, [](ge::ui::ZVKTableView*) { return 1; },
                              [this](ge::ui::ZVKTableView*, ge::ui::ZVKTableCell*, int row, int) {
                                  return makeCell(row);
                              });
        _table->reloadData();
        ge::ui::ZVKTableView* table = _table;
        // Jumping back to the top at the end of the scroll is what makes the credits endless. The
        // callback captures the table that holds it, so the pointer is valid when it runs.
        _table->setAutoScroll(
            true, ge::Vec2(0, 1), [table](ge::ui::ZVKScrollView*) { table->jumpToTop(); }, SCROLL_SPEED);
        // After a change of size the scroll goes back to the first row instead of keeping an
        // offset that belonged to the old size.
        _table->setSizeChangedCallback([table](ge::ui::ZVKScrollView*) { table->centerOnCell(0, 0); });
        _contentLayer->addChild(_table, 2);
    }

    const float r = visibleAspectRatio();
    // These places hold for a ratio outside both ranges below, the gap between them included: 1.33
    // and 1.65 keep them, 1.5 takes the first set and 1.78 the second. The first set leaves the
    // video button where it is.
    ge::Vec2 back(175, 1218), umbrella(913, 1233), video(176, 226);
    if (r > 1.4 && r < 1.6) {
        back = ge::Vec2(172, 1218);
        umbrella = ge::Vec2(910, 1233);
    } else if (r > 1.7) {
        back = ge::Vec2(225, 1216);
        umbrella = ge::Vec2(885, 1231);
        video = ge::Vec2(254, 196);
    }
    auto listen = [this](ge::ui::Widget* widget) {
        widget->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
    };
    if (ge::ui::Button* button = frameButton("btn_return_0.png", "btn_return_1.png")) {
        button->setPosition(back);
        listen(button);
        _contentLayer->addChild(button, 8, BACK_TAG);
    }
    if (ge::Sprite* sprite = frameSprite("credit_umbrella.png")) {
        sprite->setPosition(umbrella);
        _contentLayer->addChild(sprite, 3);
    }
    if (ArmatureButton* button = ArmatureButton::create("credit_bg_video", ge::Size(230, 225))) {
        button->setPosition(video);
        listen(button);
        _contentLayer->addChild(button, 8, VIDEO_TAG);
    }
    addLights(_contentLayer, 5);
    return true;
}

// Builds the cell of one row, or gives null outside 0 to 4; that check must come before kCellSizes
// is indexed. Positions are in the cell's own space, so x 315 is the middle of its width of 630.
ge::ui::ZVKTableCell* CreditScene::makeCell(int row) {
    static const ge::Size kCellSizes[ROWS] = {{630, 350}, {630, 300}, {630, 300}, {630, 370}, {630, 930}};
    if (row < 0 || row >= ROWS) return nullptr;
    const ge::Size stretch(0, kTableSize.height);
    // The first row passes a stretch of one table height, 900, as the third argument and the last
    // row passes it as the fourth; the rows between pass empty sizes.
    ge::ui::ZVKTableCell* cell = ge::ui::ZVKTableCell::create("", kCellSizes[row], row == 0 ? stretch : ge::Size(),
                                                              row == ROWS - 1 ? stretch : ge::Size());
    if (!cell) return nullptr;
    // The tag alone links a button to its action, so it must be one that onButton handles. The
    // listener captures the scene and none of this function's locals, which are gone by the time
    // of a touch.
    auto addButton = [this, cell](const char* normal, const char* pressed, const ge::Vec2& position, int tag) {
        if (ge::ui::Button* button = frameButton(normal, pressed)) {
            button->setPosition(position);
            button->addTouchEventListener(
                [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); });
            cell->addChild(button, 0, tag);
        }
    };
    ge::Localization* texts = ge::Localization::getInstance();
    switch (row) {
        case 0: {
            ge::Node* title = header("Our team", "credit_shell_0.png");
            title->setPosition(ge::Vec2(315, 304));
            cell->addChild(title);
            addFrame(cell, "credit_tamsel.png", ge::Vec2(315, 141));
            break;
        }
        case 1:
            addFrame(cell, "credit_wirrak.png", ge::Vec2(107, 149));
            addFrame(cell, "credit_pold.png", ge::Vec2(321, 145));
            addFrame(cell, "credit_kesh.png", ge::Vec2(535, 145));
            break;
        case 2:
            addFrame(cell, "credit_vomber.png", ge::Vec2(204, 152));
            addFrame(cell, "credit_lirrin.png", ge::Vec2(433, 151));
            break;
        case 3:
            addButton("btn_face_0.png", "btn_face_1.png", ge::Vec2(150, 266), FACEBOOK_TAG);
            addButton("btn_weibo_0.png", "btn_weibo_1.png", ge::Vec2(315, 266), WEIBO_TAG);
            addButton("btn_oskerin_0.png", "btn_oskerin_1.png", ge::Vec2(478, 266), WEB_SITE_TAG);
            addButton("btn_evaluation_0.png", "btn_evaluation_1.png", ge::Vec2(315, 91), RATE_TAG);
            break;
        // Only row 4 arrives here, since other values were turned away above. A further row needs
        // its own case, a size in kCellSizes and a larger ROWS.
        default: {
            ge::Node* title = header("Our game", "credit_shell_1.png");
            title->setPosition(ge::Vec2(315, 880));
            cell->addChild(title);
            addFrame(cell, "credit_icon.png", ge::Vec2(315, 615));
            if (ge::ui::Scale9Sprite* frame = frameScale9("credit_banner_1.png")) {
                frame->setContentSize(ge::Size(612, 312));
                frame->setPosition(ge::Vec2(315, 214));
                cell->addChild(frame);
            }
            const std::string font = texts->getString("font_name");
            if (ge::Label* name = ge::Label::createWithTTF(texts->getString("credit_quorvel_app"), font,
                                                           static_cast<float>(scaledFontSize(55)))) {
                name->setColor(kTextColour);
                name->setPosition(ge::Vec2(315, 303));
                cell->addChild(name);
            }
            if (ge::Label* about = ge::Label::createWithTTF(
                    texts->getString("credit_quorvel_app_des"), font, static_cast<float>(scaledFontSize(40)),
                    ge::Size(550, 100), ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER)) {
                about->setColor(kTextColour);
                about->setPosition(ge::Vec2(315, 209));
                cell->addChild(about);
            }
            addButton("btn_app_0.png", "btn_app_1.png", ge::Vec2(315, 74), OTHER_GAME_TAG);
            break;
        }
    }
    return cell;
}

// Runs when the incoming static has ended, so the music does not start underneath it.
void CreditScene::onTransitionFinished() { audio::SimpleAudioEngine::getInstance()->playBackgroundMusic(kMusic, true); }

// Both sounds belong to the audio engine and would play on after the scene has gone. The music is
// stopped even if the screen is left before it began.
void CreditScene::onExit() {
    audio::SimpleAudioEngine* audio = audio::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->stopEffect(_seaSoundId);
    BaseScene::onExit();
}

// Acts only on the end of a touch. Without a game context or its native service the link and store
// buttons do nothing, while back and video still work because they only change the screen.
void CreditScene::onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (!buttonTouchEnded(type)) return;
    GameContext* context = GameContext::getInstance();
    NativeIOS* native = context ? context->getNativeIOS() : nullptr;
    switch (senderTag(sender)) {
        case BACK_TAG:
            goBack();
            break;
        case VIDEO_TAG:
            goGuide();
            break;
        case FACEBOOK_TAG:
            if (native) native->openLink(CreditLinks::FACEBOOK_PAGE);
            break;
        case WEIBO_TAG:
            if (native) native->openLink(CreditLinks::WEIBO_PAGE);
            break;
        case WEB_SITE_TAG:
            if (native) native->openLink(CreditLinks::WEB_SITE);
            break;
        case RATE_TAG:
            if (native) native->openStore(CreditLinks::GAME_STORE_ID);
            break;
        case OTHER_GAME_TAG:
            if (native) native->openStore(CreditLinks::OTHER_GAME_STORE_ID);
            break;
        default:
            break;
    }
}
