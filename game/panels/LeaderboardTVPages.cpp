// The pages of the television's channels: the player's own page and the page
// of one reward segment, built into the screen from the cached leaderboard.
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "common/Localization.h"
#include "common/LocalizedFormat.h"
#include "model/GameContext.h"
#include "model/User.h"
#include "panels/ArenaNodes.h"
#include "panels/ArenaText.h"
#include "panels/IncreaseLabel.h"
#include "panels/LeaderboardTVBanner.h"
#include "panels/NameCardParts.h"
#include "services/Server.h"
#include "sprites/Sprite.h"
#include "text/Label.h"

namespace {

// Lets lookups be chained through nested maps, as in "reward" and then "star", without naming the
// maps in between.
const ge::ValueMap& memberMap(const ge::ValueMap& map, const char* key) { return mapValue(map, key).asValueMap(); }

// Reads a string by its key at every call, so each page is built with whatever the string table
// gives at that moment.
std::string text(const char* key) { return ge::Localization::getInstance()->getString(key); }

// A score in the numbers' font, with separators, in the text colour.
ge::Label* scoreLabel(int score, float size) {
    // The number becomes plain digits first, because the separators are put into text and not into
    // an integer.
    ge::Label* label = numberLabel(addThousandsSeparators(ge::StringUtils::format("%d", score)), size);
    // The label can be null, which the caller then gets back unchanged.
    if (label) label->setColor(kArenaTextColor);
    return label;
}

}  // namespace

LeaderboardPlayer LeaderboardPlayer::from(const ge::ValueMap& record) {
    LeaderboardPlayer player;
    player.name = mapValue(record, "name").asString();
    player.gender = mapValue(record, "gender").asString();
    player.profile = mapValue(record, "profile").asString();
    player.score = mapValue(record, "score").asInt();
    return player;
}

RewardSegment RewardSegment::from(const ge::ValueMap& entry) {
    RewardSegment segment;
    const ge::ValueMap& range = memberMap(entry, "range");
    // The two places sit one level down, in the entry's "range" map. Without them both read as 0,
    // which makes the segment count as a single place.
    segment.start = mapValue(range, "start").asInt();
    segment.stop = mapValue(range, "stop").asInt();
    segment.star = mapValue(memberMap(entry, "reward"), "star").asInt();
    segment.lucky = mapValue(entry, "lucky").asBool();
    const ge::Value& leader = mapValue(entry, "leader");
    // The type is tested before the record is read as a map. When the test fails, the leader keeps
    // its empty defaults, so callers have to look at hasLeader before they use it.
    segment.hasLeader = leader.getType() == ge::Value::Type::MAP;
    if (segment.hasLeader) segment.leader = LeaderboardPlayer::from(leader.asValueMap());
    const ge::Value& last = mapValue(entry, "last");
    // Needs start and stop to be filled in already. For places 4 to 10 a "last" record is taken;
    // for places 1 to 1 it is ignored even if present, since the leader already stands for that
    // place.
    segment.hasLast = !segment.isSinglePlace() && last.getType() == ge::Value::Type::MAP;
    if (segment.hasLast) segment.last = LeaderboardPlayer::from(last.asValueMap());
    return segment;
}

PageStyle PageStyle::ownPage() { return {"arena_banner_trophy_5.png", {248, 240, 219}, {216, 200, 177}}; }

// The first place wins over the lucky flag: a lucky segment that starts at 2 still gets trophy 1
// and the pink tints. Only the start counts, so a segment from 3 to 10 is styled like place 3
// alone. A segment read from an empty map starts at 0, is not lucky and falls through to trophy 4.
PageStyle PageStyle::segmentPage(int start, bool lucky) {
    if (start == 3) return {"arena_banner_trophy_2.png", {247, 213, 185}, {239, 177, 126}};
    if (start == 2) return {"arena_banner_trophy_1.png", {255, 208, 211}, {255, 157, 165}};
    if (start == 1) return {"arena_banner_trophy_0.png", {255, 225, 59}, {254, 195, 0}};
    if (lucky) return {"arena_banner_trophy_3.png", {250, 211, 238}, {244, 168, 221}};
    return {"arena_banner_trophy_4.png", {248, 240, 219}, {216, 200, 177}};
}

void LeaderboardTVBanner::addBackground(const PageStyle& style) {
    // Both sprites share one position and rely on the order of adding: the front one is added
    // second and so is drawn over the back one. Either can be absent without stopping the other.
    if (ge::Sprite* back = placeChild(_content, frameSprite("arena_tv_banner_0.png"), 300, 329)) back->setColor(style.backTint);
    if (ge::Sprite* front = placeChild(_content, frameSprite("arena_tv_banner_1.png"), 300, 329)) {
        front->setColor(style.frontTint);
    }
}

void LeaderboardTVBanner::addPhoto(ge::Node* picture) {
    placeChild(_content, photoFrame(picture), 300, 454)->setScale(0.92f);
}

void LeaderboardTVBanner::addNameRow(const std::string& name, const std::string& gender) {
    // The name is cut with a limit of 20 before the label is made, so the row's width is settled
    // by the shortened text.
    ge::Label* label = nameLabel(shortenName(name, 20));
    if (label) label->setColor(kArenaTextColor);
    // The gender is part of the frame name: "male" asks for "arena_banner_gender_male.png".
    placeChild(_content, pairRow(frameSprite("arena_banner_gender_" + gender + ".png"), label, 10), 300, 337);
}

void LeaderboardTVBanner::addScoreLine(ge::Node* line) { placeChild(_content, line, 300, 282); }

void LeaderboardTVBanner::addRewardRow(int stars) {
    ge::Sprite* mark = frameSprite("arena_tv_mark_0.png");
    if (mark) {
        // The number and its sign are children of the mark, so (96, 39) counts from the mark's own
        // corner and they move with it. They are built only when the mark exists, since they would
        // have no parent otherwise.
        placeChild(mark, pairRow(numberLabel(ge::StringUtils::format("%d", stars), 55), frameSprite("arena_banner_mark_1.png"), 10),
                   96, 39);
    }
    // The filled mark then serves as the right half of the outer row, after the caption.
    placeChild(_content, pairRow(localizedLabel(text("lb_tv_reward"), 50), mark, 20), 300, 173);
}

void LeaderboardTVBanner::addPlaceRow(int place, const LeaderboardPlayer* player, float y) {
    ge::Node* first = localizedLabel(formatLocalized(text("lb_tv_No"), {place}), 50);
    // A null player means that nobody holds the place, and a text stands where the score would be.
    // The casts give both branches the same pointer type.
    ge::Node* second = player ? static_cast<ge::Node*>(scoreLabel(player->score, 50))
                              : static_cast<ge::Node*>(localizedLabel(text("lb_tv_none_people"), 50));
    ge::Node* row = placeChild(_content, pairRow(first, second, 30), 300, y);
    // The row is measured once both halves are in it, so caption and score are scaled together
    // against a width of 520.
    row->setScale(fitScale(row, 520));
}

void LeaderboardTVBanner::showMe() {
    Server* s = GameContext::getInstance() ? GameContext::getInstance()->getServer() : nullptr;
    // Held as a copy for the whole method. Without a game context or server it is an empty map, so
    // rank, score and stars read as 0 and the page is still built.
    const ge::ValueMap me = s ? s->getMe() : ge::ValueMap();
    User* user = GameContext::getInstance() ? GameContext::getInstance()->getUser() : nullptr;

    const PageStyle style = PageStyle::ownPage();
    addBackground(style);
    if (ge::Sprite* trophy = placeChild(_content, frameSprite(style.trophy), 120, 515)) {
        // The rank hangs on the trophy and uses its coordinates, so without the trophy there is no
        // rank either.
        if (ge::Label* rank = placeChild(trophy, localizedLabel(formatLocalized(text("lb_tv_No"), {mapValue(me, "rank").asInt()}), 40), 97, 26)) {
            rank->setScale(fitScale(rank, 160));
        }
    }
    addPhoto(profilePicture(user ? user->getProfile() : ""));
    addNameRow(user ? user->getName() : "", user ? user->getGender() : "");
    const int score = mapValue(me, "score").asInt();
    // Scores of 0 and below show the "no score" text; 1 is the first score shown as a number.
    addScoreLine(score < 1 ? static_cast<ge::Node*>(localizedLabel(text("lb_tv_me_no_score"), 75))
                           : static_cast<ge::Node*>(scoreLabel(score, 75)));
    addRewardRow(mapValue(memberMap(me, "reward"), "star").asInt());
}

void LeaderboardTVBanner::showReward(int index) {
    Server* s = GameContext::getInstance() ? GameContext::getInstance()->getServer() : nullptr;
    // Without a server the segment comes from an empty map: places 0 to 0, no leader and 0 stars.
    // That counts as a single place, so the page shows the anonymous player with trophy 4.
    const RewardSegment segment = RewardSegment::from(s ? s->getReward(index) : ge::ValueMap());

    const PageStyle style = PageStyle::segmentPage(segment.start, segment.lucky);
    addBackground(style);
    placeChild(_content, frameSprite(style.trophy), 104, 473);
    const LeaderboardPlayer* leader = segment.hasLeader ? &segment.leader : nullptr;
    if (segment.isSinglePlace()) {
        addPhoto(leader ? profilePicture(leader->profile) : frameSprite("arena_anonym.png"));
        addNameRow(leader ? leader->name : text("user_anonym"), leader ? leader->gender : "male");
        addScoreLine(leader ? static_cast<ge::Node*>(scoreLabel(leader->score, 75))
                            : static_cast<ge::Node*>(localizedLabel(text("lb_tv_none_people"), 75)));
    } else {
        if (ge::Label* title =
                placeChild(_content, localizedLabel(formatLocalized(text("lb_tv_segment"), {segment.start, segment.stop}), 60), 163, 470)) {
            // Anchored at its left edge, the title keeps its start at x 163 and grows to the
            // right, also when it is scaled. At a width of 380 it ends at x 543.
            title->setAnchorPoint(ge::Vec2(0, 0.5f));
            title->setScale(fitScale(title, 380));
        }
        addPlaceRow(segment.start, leader, 360);
        // For places 4 to 10 this is the row of place 10, under that of place 4; the players
        // between them are not listed.
        addPlaceRow(segment.stop, segment.hasLast ? &segment.last : nullptr, 295);
    }
    addRewardRow(segment.star);
}
