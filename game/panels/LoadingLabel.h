#pragma once
// A label of the string table's font that follows a text with zero to three
// dots, one more every 0.5 s ("update_loading_label") while animated: text,
// text., text.., text..., text, ... (the leaderboard television's status).
#include <string>

#include "text/Label.h"

class LoadingLabel : public ge::Label {
public:
    static constexpr float TICK = 0.5f;
    static constexpr const char* TIMER_KEY = "update_loading_label";

    // The table's "font_name" at scaledFontSize(fontSize); null when the file
    // layer does not find that font file.
    static LoadingLabel* create(int fontSize);

    // Shows the text without dots; animate starts the dots, otherwise they
    // stop.
    void setText(const std::string& text, bool animate);
    int getDots() const { return _dots; }

    // The dots' timer step.
    void update(float delta) override;
    // Stops the dots for good.
    void onExit() override;

protected:
    LoadingLabel() = default;
    template <class T>
    friend T* createTTFLabel(const std::string&, float, bool);

    int _dots = 0;
    std::string _baseText;
};
