#pragma once
// Fades the target's opacity from the value it has at the start to a
// target value. The opacity is clamped to 0..255, so an eased progress that
// overshoots holds the fade at its bound instead of wrapping.
#include <cstdint>

#include "actions/ActionInterval.h"

namespace ge {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend class FadeIn;
    friend class FadeOut;

    FadeTo() = default;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Fades to 255, or, when it is the reverse of a fade-out, back to the
// opacity that fade-out started from.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    ~FadeIn() override;

    // The fade whose reverse this is; retained, read at every start.
    void setReverseAction(FadeTo* action);

    // A fresh FadeIn of the same duration, without a reverse link.
    FadeIn* clone() const override;
    // A FadeOut of the same duration linked back to this fade.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;

    FadeTo* _reverseAction = nullptr;
};

// Fades to 0, or, when it is the reverse of a fade-in, back to the opacity
// that fade-in started from.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    ~FadeOut() override;

    // The fade whose reverse this is; retained, read at every start.
    void setReverseAction(FadeTo* action);

    // A fresh FadeOut of the same duration, without a reverse link.
    FadeOut* clone() const override;
    // A FadeIn of the same duration linked back to this fade.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;

    FadeTo* _reverseAction = nullptr;
};

}  // namespace ge
