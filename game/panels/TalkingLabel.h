#pragma once
// A wrapping TrueType label that types a text out like a speaker (the
// tutorial's explanations): every 0.05 s ("talking_label_talking") a few more
// bytes of the text appear, always whole UTF-8 characters and at least one
// more character a tick, until the whole text shows and the finish callback
// runs.
#include <functional>
#include <string>

#include "math/Geometry.h"
#include "text/Label.h"

class TalkingLabel : public ge::Label {
public:
    static constexpr float TICK = 0.05f;
    static constexpr const char* TIMER_KEY = "talking_label_talking";

    // Wraps inside the dimensions (truncated to whole points); null when the
    // font cannot be loaded.
    static TalkingLabel* create(const std::string& fontFile, const ge::Size& dimensions, float fontSize);

    // Types the text in about duration seconds. The label keeps its previous
    // text until the first tick; a text given while one is typed replaces it.
    void talk(const std::string& text, float duration);
    // Shows the whole text at once and runs the finish callback; false when
    // nothing was being typed.
    bool skip();
    // Called once for every text completed (by the last tick or skip).
    void setFinishCallback(const std::function<void()>& callback) { _finishCallback = callback; }

    bool isTalking() const { return _talking; }
    size_t getStepBytes() const { return _stepBytes; }
    size_t getShownBytes() const { return _shownBytes; }

protected:
    TalkingLabel() = default;
    template <class T>
    friend T* createTTFLabel(const std::string&, float, bool);

    void tick(float dt);
    void finish();

    bool _talking = false;
    std::string _fullText;
    std::string _shownText;
    size_t _shownBytes = 0;
    size_t _stepBytes = 0;
    std::function<void()> _finishCallback;
};

// The end of the UTF-8 character that holds byte `at` of the text (the text's
// length past its end); a continuation byte belongs to the character before.
size_t utf8CharacterEnd(const std::string& text, size_t at);
