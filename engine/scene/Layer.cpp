/*
 * Turns input events into calls of the layer's virtual handlers. Each enabling setter returns when
 * its flag already has the asked value; otherwise it builds a listener whose callbacks forward to
 * this layer and binds it to the layer in the event dispatcher, or unregisters it and drops the
 * pointer. Touch mode and swallowing are read only while a touch listener is built, so changing
 * them goes through a switch off and on.
 */
#include "scene/Layer.h"

#include "base/Services.h"
#include "scene/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/StringUtils.h"

namespace ge {

// A failed init() leaves an object nobody else owns, so it is deleted directly; on success the
// creation reference goes to the autorelease pool, and the caller must retain the layer or add it
// to a parent to keep it.
Layer* Layer::create() {
    auto* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Layer::Layer() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

std::string Layer::getDescription() const {
    return StringUtils::format("<Layer | Tag = %d>", getTag());
}

// setContentSize() is virtual, so in a colour layer this call already writes that class's corner
// vertices.
bool Layer::init() {
    setContentSize(Services::getInstance()->getWinSize());
    return true;
}

// ---- handlers --------------------------------------------------------------

bool Layer::onTouchBegan(Touch*, Event*) { return true; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// ---- touch -----------------------------------------------------------------

void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (enabled) {
        if (_touchListener) return;
        if (_touchMode == Touch::DispatchMode::ONE_BY_ONE) {
            auto* listener = EventListenerTouchOneByOne::create();
            // Handed over once, here; the all-at-once branch does not use the swallow setting.
            listener->setSwallowTouches(_swallowsTouches);
            // The callbacks hold a bare this. They rely on Node's destructor unregistering the
            // listeners bound to the node.
            listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
            listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
            listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
            listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
            _touchListener = listener;
        } else {
            auto* listener = EventListenerTouchAllAtOnce::create();
            using Touches = const std::vector<Touch*>&;
            listener->onTouchesBegan = [this](Touches t, Event* e) { onTouchesBegan(t, e); };
            listener->onTouchesMoved = [this](Touches t, Event* e) { onTouchesMoved(t, e); };
            listener->onTouchesEnded = [this](Touches t, Event* e) { onTouchesEnded(t, e); };
            listener->onTouchesCancelled = [this](Touches t, Event* e) { onTouchesCancelled(t, e); };
            _touchListener = listener;
        }
        // Enabled before the layer runs, the listener stays paused until onEnter() reaches
        // Node::resume().
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        _eventDispatcher->removeEventListener(_touchListener);
        // The dispatcher owns the listener, so the pointer must not be kept after removal.
        _touchListener = nullptr;
    }
}

void Layer::setTouchMode(Touch::DispatchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    if (_touchEnabled) {
        // Both calls are needed: a lone setTouchEnabled(true) would return at once because the
        // flag is already set. During a dispatch the new listener is added only when the outermost
        // dispatch ends, so it does not hear the current event.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (_swallowsTouches == swallowsTouches) return;
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

// ---- accelerometer ---------------------------------------------------------

void Layer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    Services::setAccelerometerEnabled(enabled);

    // Done in both directions, so enabling never leaves an earlier listener registered beside the
    // new one.
    _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (enabled) {
        _accelerationListener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
    }
}

void Layer::setAccelerometerInterval(double interval) {
    // An interval given while the accelerometer is off or the layer is not running is dropped, not
    // stored; the caller has to set it again later.
    if (_accelerometerEnabled && _running) Services::setAccelerometerInterval(static_cast<float>(interval));
}

// ---- keyboard --------------------------------------------------------------

void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;

    _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (enabled) {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* e) { onKeyPressed(key, e); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* e) { onKeyReleased(key, e); };
        _keyboardListener = listener;
        // Key events too arrive only while the layer runs, since the listener is bound to it.
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
    }
}

}  // namespace ge
