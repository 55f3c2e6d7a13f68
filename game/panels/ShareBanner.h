#pragma once
// The offer to share a new best score: a card with the score, the picture of
// the final board and the game's characters pops up over a blurred screen
// under falling confetti. When it is up, the card alone (no buttons, no
// confetti) is saved as "upcache/score_screenshot.png" in the writable
// directory; the share button works once that file is written and hands it
// to the network the player is logged in with. Both buttons close the panel.
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "renderer/CustomCommand.h"
#include "scene/Node.h"
#include "ui/Widget.h"

namespace ge {
class RenderTexture;
namespace ui {
class Button;
}  // namespace ui
}  // namespace ge

class ShareBanner : public ge::Node {
public:
    static constexpr int SHARE_BUTTON_TAG = 1;
    static constexpr int CLOSE_BUTTON_TAG = 2;
    static constexpr int CONFETTI_TAG = 3;
    static constexpr const char* SCREENSHOT_FILE = "upcache/score_screenshot.png";
    static constexpr const char* BOARD_PICTURE_FILE = "upcache/board_screenshot.png";

    static ShareBanner* create();
    // Its sheet (its confetti's small pictures load when shown).
    static const std::vector<std::string>& pictures();
    ~ShareBanner() override;
    bool init() override;

    // Pushes a panel mask and grows the panel to full size; the picture is
    // saved at the end.
    void show();
    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);
    // Drops the confetti, pops the mask and shrinks the panel away.
    void close();
    // Queues the picture of the card and its writing to the file.
    void saveScreenshot();

    ge::Node* getCard() const { return _card; }
    ge::ui::Button* getShareButton() const { return _shareButton; }
    // The full path of the shared picture of the score.
    static std::string screenshotPath();
    // The full path of this panel's picture.
    std::string picturePath() const;

protected:
    // A panel whose picture is the file under the writable directory.
    explicit ShareBanner(const char* pictureFile = SCREENSHOT_FILE);
    // What the card shows between its frames and the characters: the title,
    // the score and the picture of the board.
    virtual void buildCardContent(ge::Node* card);

private:
    // Run by the renderer after the card was drawn: writes the file and
    // enables the share button when it was written.
    void writeScreenshot();

    const char* _pictureFile;
    ge::Node* _card = nullptr;
    ge::ui::Button* _shareButton = nullptr;  // null without its frames
    ge::RefPtr<ge::RenderTexture> _picture;
    ge::CustomCommand _writeCommand;
};
