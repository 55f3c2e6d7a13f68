/*
 * Shows a card on a pop-up panel, draws that card into a texture and saves it as the picture to
 * share. The card has a node of its own beside the buttons and the confetti, which is what lets it
 * be drawn alone. show() grows the panel and then calls saveScreenshot(), which draws the card and
 * queues a command; the renderer later runs writeScreenshot() through it, and only a successful
 * write enables the share button. Subclasses change the middle of the card through
 * buildCardContent() and the target file through the constructor.
 */
#include "panels/ShareBanner.h"

#include <new>

#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/CallFunc.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "director/Director.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "common/GameSound.h"
#include "common/Ribbon.h"
#include "common/SceneNodes.h"
#include "model/GameContext.h"
#include "model/ScreenArea.h"
#include "model/User.h"
#include "panels/ArenaNodes.h"
#include "panels/IncreaseLabel.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "sprites/RenderTexture.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "scenes/BaseScene.h"
#include "services/LocalFileUtils.h"
#include "services/Social.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/Autoreleased.h"
#include "ui/Button.h"
#include "ui/Scale9Sprite.h"

namespace {

const ge::Size kPanelSize(720, 1068);

// The child added to the parent at the position, when it could be made.
template <class T>
T* place(ge::Node* parent, T* child, float x, float y) {
    // A null child is passed back as null, so callers can place a node and test that it exists in
    // one condition.
    if (child) {
        child->setPosition(x, y);
        parent->addChild(child);
    }
    return child;
}

}  // namespace

std::string ShareBanner::screenshotPath() { return ge::FileUtils::getInstance()->getWritablePath() + SCREENSHOT_FILE; }

// Follows the file given to the constructor, whereas screenshotPath() always names the score's
// picture.
std::string ShareBanner::picturePath() const { return ge::FileUtils::getInstance()->getWritablePath() + _pictureFile; }

const std::vector<std::string>& ShareBanner::pictures() {
    static const std::vector<std::string> names = {"score_scene.plist"};
    return names;
}

ShareBanner* ShareBanner::create() {
    auto* banner = new (std::nothrow) ShareBanner();
    return ge::ui::autoreleasedOrNull(banner, banner && banner->init());
}

// Only the pointer is kept, so the string must outlive the panel, as a constant does.
ShareBanner::ShareBanner(const char* pictureFile) : _pictureFile(pictureFile) {}
ShareBanner::~ShareBanner() = default;

bool ShareBanner::init() {
    if (!Node::init()) return false;
    setContentSize(kPanelSize);
    setAnchorPoint(ge::Vec2(0.5f, 0.5f));

    _card = ge::Node::create();
    addChild(_card);
    // (360, 534) is the middle of the 720 by 1068 panel. The inner frame, 684 by 1017, leaves a
    // border of 18 at each side and 25.5 above and below.
    if (auto* outer = place(_card, frameScale9("total_score_banner_0.png"), 360, 534)) {
        outer->setContentSize(kPanelSize);
    }
    if (auto* inner = place(_card, frameScale9("total_score_banner_1.png"), 360, 534)) {
        inner->setContentSize(ge::Size(684, 1017));
    }
    // Called from init(), not from the constructor, where a subclass's override would not be
    // reached yet. Its place between the frames and the characters is also the drawing order.
    buildCardContent(_card);
    place(_card, frameSprite("total_score_share_cuties.png"), 355, 173);

    auto onButtons = [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { onButton(sender, type); };
    _shareButton = frameButton("btn_total_score_share_0.png", "btn_total_score_share_1.png");
    if (_shareButton) {
        _shareButton->setPosition(285, -9);
        _shareButton->addTouchEventListener(onButtons);
        // Until the picture is written.
        _shareButton->setEnabled(false);
        addChild(_shareButton, 1, SHARE_BUTTON_TAG);
    }
    if (ge::ui::Button* closeButton = frameButton("btn_total_score_cancel_0.png", "btn_total_score_cancel_1.png")) {
        closeButton->setPosition(531, -9);
        closeButton->addTouchEventListener(onButtons);
        addChild(closeButton, 1, CLOSE_BUTTON_TAG);
    }

    ge::Node* confetti = ge::Node::create();
    // The z order is the largest 32-bit integer, which keeps the confetti above the card and the
    // buttons. The tag lets close() find it.
    addChild(confetti, 2147483647, CONFETTI_TAG);
    for (int i = 0; i < 7; ++i) {
        // The ribbons start 295 above the panel's top edge, which is at 1068.
        place(confetti, Ribbon::create(ge::StringUtils::format("ribbon_%d.png", i), 10), 360, 1363);
    }

    setScale(0);
    const ge::Size window = ge::Director::getInstance()->getWinSize();
    setPosition(window.width / 2, window.height / 2);
    playGameEffect("ribbon.mp3");
    return true;
}

void ShareBanner::buildCardContent(ge::Node* card) {
    place(card, frameSprite("total_score_0.png"), 360, 952);

    GameContext* context = GameContext::getInstance();
    // Without a user the card shows a score of 0.
    const int lastScore = context && context->getUser() ? context->getUser()->getLastScore() : 0;
    ge::Label* score = ge::Label::createWithTTF(addThousandsSeparators(ge::StringUtils::format("%d", lastScore)),
                                                "erasbd.ttf", 90);
    if (place(card, score, 360, 852)) {
        score->setColor(ge::Color3B(151, 102, 65));
    } else {
        ge::log("ShareBanner: no font \"erasbd.ttf\"; the card shows no score");
    }

    // The newest picture of the board, not the one the cache may hold.
    const std::string boardPath = ge::FileUtils::getInstance()->getWritablePath() + BOARD_PICTURE_FILE;
    ge::Director::getInstance()->getTextureCache()->removeTextureForKey(boardPath);
    ge::Sprite* board = ge::FileUtils::getInstance()->isFileExist(boardPath) ? ge::Sprite::create(boardPath) : nullptr;
    if (place(card, board, 360, 555)) {
        const ge::Size size = board->getContentSize();
        // Scales the board to a width of 552, the height by the same factor: a picture 1104 wide
        // gets 0.5. The check avoids a division by zero.
        if (size.width > 0) board->setScale(552 / size.width);
        const struct {
            float x, y, rotation;
        } corners[] = {{-1, 0, 0},
                       {-1, size.height - 98, 90},
                       {size.width + 1, size.height - 99, 180},
                       {size.width + 1, -1, 270}};
        // The corners are children of the board, so their offsets count in its unscaled size and
        // shrink along with it. One picture serves all four, turned by a further 90 degrees each
        // time.
        for (const auto& corner : corners) {
            if (auto* sprite = place(board, frameSprite("total_score_banner_2.png"), corner.x, corner.y)) {
                sprite->setAnchorPoint(ge::Vec2(0, 0));
                sprite->setRotation(corner.rotation);
            }
        }
    } else {
        ge::log("ShareBanner: no picture of the board at \"%s\"", boardPath.c_str());
    }
}

void ShareBanner::show() {
    if (BaseScene* scene = runningBaseScene()) scene->pushBannerMask(-1);
    // The picture is taken only after the growth has ended, because the card is drawn with the
    // panel's current transform and would come out at the wrong size earlier.
    runAction(ge::Sequence::create(ge::EaseBackOut::create(ge::ScaleTo::create(0.3f, 1.0f)),
                                   ge::CallFunc::create([this] { saveScreenshot(); })));
    playGameEffect("banner.mp3");
}

void ShareBanner::onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
    if (buttonTouchEnded(type)) {
        GameContext* context = GameContext::getInstance();
        // Sharing is skipped without a social service, but the panel closes after either button.
        if (senderTag(sender) == SHARE_BUTTON_TAG && context && context->getSocial()) {
            context->getSocial()->share(picturePath());
        }
        close();
    }
}

void ShareBanner::close() {
    // The confetti goes at once instead of shrinking with the panel.
    removeChildByTag(CONFETTI_TAG, true);
    if (BaseScene* scene = runningBaseScene()) scene->popBannerMask();
    runAction(ge::Sequence::create(ge::EaseBackIn::create(ge::ScaleTo::create(0.3f, 0.0f)), ge::RemoveSelf::create(true)));
}

void ShareBanner::saveScreenshot() {
    if (_picture) return;  // already under way
    ge::Director* director = ge::Director::getInstance();
    // The panel is anchored at its centre, so half its size is taken off to get the lower left
    // corner of the area: a panel at (360, 640) gives (0, 106).
    _picture = createScreenAreaTexture(getPosition() - ge::Vec2(_contentSize.width / 2, _contentSize.height / 2),
                                       _contentSize);
    if (!_picture) {
        ge::log("ShareBanner: the picture of the card cannot be made; nothing to share");
        return;
    }
    // Visiting _card directly bypasses this panel, so the panel's transform is handed over as the
    // parent's, and the dirty flag makes the card recompute its own.
    _picture->begin();
    // The card where it stands on the screen.
    _card->visit(director->getRenderer(), getNodeToWorldTransform(), FLAGS_TRANSFORM_DIRTY);
    _picture->end();

    // Written by the renderer after the card; this panel lives until then.
    retain();
    // The renderer receives only the address of this member, so the panel must not be destroyed
    // before the command runs, even if it is closed meanwhile. The reference taken above ensures
    // that; writeScreenshot() gives it back.
    _writeCommand.init(_globalZOrder);
    _writeCommand.func = [this] { writeScreenshot(); };
    director->getRenderer()->addCommand(&_writeCommand);
}

void ShareBanner::writeScreenshot() {
    const std::string path = picturePath();
    GameContext* context = GameContext::getInstance();
    // The old file is removed first, so a failed write does not leave an earlier picture under the
    // same name.
    if (context && context->getLocalFileUtils()) context->getLocalFileUtils()->removeFile(path);
    ge::Image* image = _picture->newImage(true);
    const bool written = image && image->saveToFile(path, false);
    // newImage() hands over a reference that must be released here, whether or not the file was
    // written.
    if (image) image->release();
    if (written) {
        if (_shareButton) _shareButton->setEnabled(true);
    } else {
        ge::log("ShareBanner: the picture \"%s\" could not be written; sharing stays off", path.c_str());
    }
    // Gives back the reference taken in saveScreenshot(). It is not released directly because that
    // could destroy the panel, and the command with it, while its function is still running.
    autorelease();
}
