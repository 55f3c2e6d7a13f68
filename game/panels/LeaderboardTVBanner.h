#pragma once
// The television in the middle of the arena screen. It shows the state of the
// live leaderboard that the game server client caches: no signal while none
// is cached (searching while a request runs), a log-in tip while the player
// is logged out, a no-show card with the countdown when no round runs, and
// otherwise the round on channels: the player's own page and one page per
// reward segment, chosen with a channel knob and a "me" button. A channel
// change plays a burst of snow, in the middle of which the screen is rebuilt.
// The television rebuilds itself on every leaderboard and login event.
//
// With a round running but no reward segments the knob shows no numbers and
// the screen shows the player's own page.
#include <string>

#include "base/Types.h"
#include "base/Value.h"
#include "common/ListenerList.h"
#include "sprites/Sprite.h"
#include "ui/Widget.h"

class ChannelButton;

namespace ge::ui {
class Button;
}  // namespace ge::ui

// One player of a reward segment, as the leaderboard gives it.
struct LeaderboardPlayer {
    std::string name;
    std::string gender;
    std::string profile;  // Base64 text of the picture address
    int score = 0;

    static LeaderboardPlayer from(const ge::ValueMap& record);
};

// One reward segment: places start to stop earn star stars each.
struct RewardSegment {
    int start = 0;
    int stop = 0;
    int star = 0;
    bool lucky = false;
    bool hasLeader = false;
    LeaderboardPlayer leader;  // the player on place start
    bool hasLast = false;
    LeaderboardPlayer last;  // the player on place stop; only when start != stop

    // A missing number reads as 0, a missing flag as false, a player record
    // that is null or not a record as absent.
    static RewardSegment from(const ge::ValueMap& entry);
    bool isSinglePlace() const { return start == stop; }
};

// The trophy and the two background tints of a page.
struct PageStyle {
    std::string trophy;
    ge::Color3B backTint;
    ge::Color3B frontTint;

    static PageStyle ownPage();
    // By the segment's first place (1, 2, 3), else lucky or not.
    static PageStyle segmentPage(int start, bool lucky);
};

class LeaderboardTVBanner : public ge::Sprite {
public:
    enum Tag { CONNECT_TAG = 0, ME_TAG = 1, CHANNEL_TAG = 2 };
    enum class View { NO_SIGNAL, LOGIN_TIP, NO_SHOW, CHANNELS };
    static constexpr int OWN_PAGE = -1;
    static constexpr int SEGMENT_PAGE = 0;

    // Null without the set's sprite frame.
    static LeaderboardTVBanner* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Empties the screen and builds the view the server and login state call
    // for.
    void updateView();
    void onButton(ge::Ref* sender, ge::ui::Widget::TouchEventType type);
    // The knob: from the own page back to the segment shown before, else the
    // next segment.
    void changeChannel();
    // The snow of a channel change ("TV_0.mp3"); the view is rebuilt when it
    // is thickest.
    void playSnow();

    // The pages, built into the screen.
    void showMe();
    void showReward(int index);

    View getView() const { return _view; }
    int getPage() const { return _page; }
    int getSegmentIndex() const { return _segmentIndex; }
    ge::Node* getContent() const { return _content; }
    ge::Node* getEffects() const { return _effects; }
    ChannelButton* getChannelButton() const { return _channelButton; }

protected:
    LeaderboardTVBanner() = default;

private:
    void showNoSignal();
    void showLoginTip();
    void showNoShow();
    void showChannels();
    // The screen's back sprite and the view's picture on it.
    ge::Sprite* showScreenPicture(const std::string& frame, float x, float y);
    // Pieces of the pages.
    void addBackground(const PageStyle& style);
    void addPhoto(ge::Node* picture);
    void addNameRow(const std::string& name, const std::string& gender);
    void addScoreLine(ge::Node* line);
    void addRewardRow(int stars);
    void addPlaceRow(int place, const LeaderboardPlayer* player, float y);
    ge::ui::Button* addButton(const char* normal, const char* pressed, float x, float y, int tag);

    ge::Node* _content = nullptr;
    ge::Node* _effects = nullptr;
    ChannelButton* _channelButton = nullptr;
    View _view = View::NO_SIGNAL;
    int _page = SEGMENT_PAGE;
    int _segmentIndex = 0;
    ListenerList _listeners;
};
