/*
 * Wraps an armature in a widget whose press states scale the whole node, so picture and children
 * grow together.
 */
#include "scenes/ArmatureButton.h"

#include <new>

#include "actions/ScaleTo.h"
#include "armature/Armature.h"
#include "common/SceneNodes.h"
#include "ui/Autoreleased.h"

ArmatureButton* ArmatureButton::create(const std::string& armatureName, const ge::Size& size) {
    auto* button = new (std::nothrow) ArmatureButton();
    return ge::ui::autoreleasedOrNull(button, button && button->initWithArmature(armatureName, size));
}

bool ArmatureButton::initWithArmature(const std::string& armatureName, const ge::Size& size) {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    _armature = sceneArmature(armatureName, true);
    if (_armature) {
        _armature->setPosition(size.width / 2, size.height / 2);
        addChild(_armature, 2);
    }
    // Set even without an armature, since the widget's size is what takes the touches.
    setContentSize(size);
    return true;
}

void ArmatureButton::onPressStateChangedToNormal() {
    // A press still growing is stopped first, so two scalings never compete; the shrink starts
    // from the scale reached.
    stopAllActions();
    runAction(ge::ScaleTo::create(0.05f, 1.0f));
}

void ArmatureButton::onPressStateChangedToPressed() {
    stopAllActions();
    runAction(ge::ScaleTo::create(0.05f, 1.1f));
}

void ArmatureButton::onPressStateChangedToDisabled() { setScale(1.0f); }
