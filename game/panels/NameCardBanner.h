#pragma once
// A player's name card as a still picture, made from a user map ("rarity",
// "star", "name", "gender", "profile", "week_champion"): the rarity's colours
// and level, the photo, the weekly titles, the mascot's form, the name with
// its gender and the stars. The name card sharing panel shows the player's.
#include "base/Value.h"
#include "scene/Node.h"

class NameCardBanner : public ge::Node {
public:
    static NameCardBanner* create(const ge::ValueMap& user);
    ~NameCardBanner() override;
    bool init(const ge::ValueMap& user);

    const ge::ValueMap& getUser() const { return _user; }
    ge::Node* getPhoto() const { return _photo; }

private:
    NameCardBanner() = default;
    void buildPhoto();

    ge::ValueMap _user;
    ge::Node* _photo = nullptr;
};
