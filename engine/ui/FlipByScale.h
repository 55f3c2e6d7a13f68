#pragma once
// Flipping held in the sign of a node's scale: while flipped on an axis the
// stored scale is the negated one, and the getters answer the unflipped
// value, so callers never see the sign.
namespace ge::ui {

template <class Base>
class FlipByScale : public Base {
public:
    void setScaleX(float scaleX) override { Base::setScaleX(_flippedX ? -scaleX : scaleX); }
    float getScaleX() const override { return _flippedX ? -Base::getScaleX() : Base::getScaleX(); }
    void setScaleY(float scaleY) override { Base::setScaleY(_flippedY ? -scaleY : scaleY); }
    float getScaleY() const override { return _flippedY ? -Base::getScaleY() : Base::getScaleY(); }
    // Both in-plane scales through the flips, and the depth scale.
    void setScale(float scale) override {
        setScaleX(scale);
        setScaleY(scale);
        Base::setScaleZ(scale);
    }
    void setScale(float scaleX, float scaleY) override {
        setScaleX(scaleX);
        setScaleY(scaleY);
    }
    float getScale() const override { return getScaleX(); }

    // The visible scale stays; only its sign changes.
    virtual void setFlippedX(bool flippedX) {
        const float scale = getScaleX();
        _flippedX = flippedX;
        setScaleX(scale);
    }
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY) {
        const float scale = getScaleY();
        _flippedY = flippedY;
        setScaleY(scale);
    }
    virtual bool isFlippedY() const { return _flippedY; }

protected:
    bool _flippedX = false;
    bool _flippedY = false;
};

}  // namespace ge::ui
