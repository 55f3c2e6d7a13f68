#pragma once
// The collection: the eleven piece characters ("cuties", levels 1 to 11) in a
// vertically scrolling list, one row each with the picture, the name and a
// short description. A character the player has reached plays a short
// animation every few seconds; one not reached yet is a silhouette. The first
// four and the wildcard (11) are always reached. The panel reads the player's
// best level once, when it is built.
#include "panels/BaseBanner.h"

namespace ge::ui {
class ZVKTableCell;
class ZVKTableView;
}  // namespace ge::ui

class CutiesBanner : public BaseBanner {
public:
    static constexpr int CUTIE_COUNT = 11;

    static CutiesBanner* create();
    // Its sheets (the pieces', whose frames it shows, are held for the whole
    // run: Piece::sheets).
    static const std::vector<std::string>& pictures();
    bool init() override;

    // The table's sources.
    int getRowCount(ge::ui::ZVKTableView* table) const;
    int getColumnCount(ge::ui::ZVKTableView* table) const;
    ge::ui::ZVKTableCell* createCell(ge::ui::ZVKTableView* table, ge::ui::ZVKTableCell* reusable, int row, int column);

    // Whether cutie n (1 to 11) is reached with the best level.
    static bool isUnlocked(int n, int bestFruit);
    // The frames of cutie n's animation ("p_<n>_sellcute_<i>.png").
    static int frameCount(int n);

    ge::ui::ZVKTableView* getTable() const { return _table; }

private:
    CutiesBanner() = default;

    ge::ui::ZVKTableView* _table = nullptr;
    int _bestFruit = 1;
};
