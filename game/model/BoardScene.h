#pragma once
// What a board asks of the screen that shows it: whether a panel is open
// over the screen (the board takes no touch then), and the four moments of
// the end of a game. The game screen implements it; a board without a screen
// has no panels and reports to nobody.
class BoardScene {
public:
    virtual ~BoardScene() = default;

    // True while a panel is open over the screen.
    virtual bool hasBanner() const = 0;
    // The board is full: the next touch starts the final clearing.
    virtual void showScoreNotice() = 0;
    // The final clearing begins.
    virtual void startScoring() = 0;
    // A level was cleared; the board's total score grew.
    virtual void updateScore() = 0;
    // The clearing is over.
    virtual void showScoreBoard() = 0;
};
