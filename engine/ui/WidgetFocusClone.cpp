// Widget: focus bookkeeping and cloning.
#include "director/Director.h"
#include "scene/EventDispatcher.h"
#include "base/EventFocus.h"
#include "ui/FocusNavigationController.h"
#include "ui/Widget.h"

namespace ge::ui {

// ---------------------------------------------------------------------------
// Focus

void Widget::onFocusChange(Widget* lost, Widget* gained) {
    // By default the focusChangedCallback of both widgets leads here, so one change of focus can
    // run this twice; the second run assigns the same values.
    if (lost) lost->_focused = false;
    if (gained) {
        gained->_focused = true;
        _focusedWidget = gained;
        if (_focusNavigationController) _focusNavigationController->setFirstFocusedWidget(gained);
    }
}

void Widget::dispatchFocusEvent(Widget* losing, Widget* getting) {
    // The caller may name a widget without focus: with A focused, a change from B to C is
    // dispatched as one from A to C. A null losing widget stays null.
    if (losing && !losing->isFocused()) losing = _focusedWidget;
    if (getting == losing) return;
    // The callbacks run before the dispatcher's listeners and carry the bookkeeping too: replacing
    // them on both widgets leaves onFocusChange uncalled.
    if (getting && getting->focusChangedCallback) getting->focusChangedCallback(losing, getting);
    if (losing && losing->focusChangedCallback) losing->focusChangedCallback(losing, getting);
    EventFocus event(losing, getting);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::enableDpadNavigation(bool enable) {
    if (!enable) {
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
        return;
    }
    if (!_focusNavigationController) _focusNavigationController = new FocusNavigationController();
    _focusNavigationController->enableFocusNavigation(true);
    _focusNavigationController->setFirstFocusedWidget(_focusedWidget);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (nextFocusCallback && nextFocusCallback(direction)) {
        Widget* next = nextFocusCallback(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    if (!_focused && !(current && current->isLayout())) return current;
    Widget* parent = getWidgetParent();
    // A layout parent decides before current does. Both calls are virtual, and a type whose
    // isLayout answers true needs its own override: as its own current with no layout above it,
    // this version would keep calling itself.
    if (parent && parent->isLayout()) return parent->findNextFocusedWidget(direction, current);
    if (current && current->isLayout()) return current->findNextFocusedWidget(direction, current);
    return current;
}

// ---------------------------------------------------------------------------
// Cloning

Widget* Widget::clone() {
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    // State comes before the cloned children, so the resizing in it does not run
    // updateSizeAndPosition on them.
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance() { return Widget::create(); }

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) continue;
        if (Widget* copy = widget->clone()) addChild(copy);
    }
}

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    // Gives the copy a listener of its own. The pressed flag is not copied, so the copy of a
    // pressed widget starts unpressed.
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    // Written directly, so that the one setContentSize call below already follows the model's
    // mode.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    // setContentSize stored the content size here; the model's custom size can differ from it when
    // a renderer sets the size.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The same handlers now serve the copy and get it as sender. focusChangedCallback is not
    // copied; the copy keeps the one its own init bound.
    _touchEventCallback = model->_touchEventCallback;
    _clickEventCallback = model->_clickEventCallback;
    _propagateTouchEvents = model->_propagateTouchEvents;
    _callbackName = model->_callbackName;
    _callbackType = model->_callbackType;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;

    copySpecialProperties(model);

    for (const auto& entry : model->_layoutParameters) {
        if (LayoutParameter* copy = entry.second->clone()) setLayoutParameter(copy);
    }
    // The parameter that answers is the model's, whatever the map's order.
    _layoutParameterType = model->_layoutParameterType;
}

}  // namespace ge::ui
