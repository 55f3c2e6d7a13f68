/*
 * Builds nodes for the screens and answers a few layout questions from the Director's current
 * view. A maker that finds its resource missing logs the name and returns null, so callers test
 * the result before using it. addLights gets its beams from frameSprite and gathers them in one
 * batch under the parent, where looping actions move them without further calls.
 */
#include "common/SceneNodes.h"

#include "actions/FadeTo.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "director/Director.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "common/FrameNodes.h"
#include "platform/GLView.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteBatchNode.h"

ge::Sprite* fileSprite(const std::string& file) {
    ge::Sprite* sprite = ge::Sprite::create(file);
    if (!sprite) ge::log("Screens: no picture \"%s\"; it is left out", file.c_str());
    return sprite;
}

armature::Armature* sceneArmature(const std::string& name, bool play) {
    // The registry is asked first, so that an unknown name is logged and never reaches create.
    if (!armature::ArmatureDataManager::getInstance()->getArmatureData(name)) {
        ge::log("Screens: no armature \"%s\"; it is left out", name.c_str());
        return nullptr;
    }
    armature::Armature* armature = armature::Armature::create(name);
    if (armature && play) armature->getAnimation()->playWithIndex(0, -1, -1);
    return armature;
}

int senderTag(ge::Ref* sender) {
    auto* node = dynamic_cast<ge::Node*>(sender);
    // The cast of a null sender is null too, so that also gives -1.
    return node ? node->getTag() : -1;
}

float visibleAspectRatio() {
    const ge::Size visible = ge::Director::getInstance()->getVisibleSize();
    // A visible size of 750 by 1334 gives about 1.78; a width of zero gives 0 instead of a
    // division by zero.
    return visible.width > 0 ? visible.height / visible.width : 0.0f;
}

ge::Vec2 designCentre() {
    const ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
    const ge::Size size = view ? view->getDesignResolutionSize() : ge::Size();
    return ge::Vec2(size.width * 0.5f, size.height * 0.5f);
}

ge::Node* addLights(ge::Node* parent, int z) {
    static const ge::Vec2 kFrom[6] = {{519, 1373}, {260, 1242}, {236, 1204}, {106, 1004}, {-8, 855}, {-15, 610}};
    static const ge::Vec2 kTo[6] = {{397, 1332}, {194, 1239}, {166, 1225}, {75, 964}, {19, 779}, {1, 531}};
    auto* batch = ge::SpriteBatchNode::create("lights.pvr.gez", 29);
    if (!batch) {
        ge::log("Screens: no picture \"lights.pvr.gez\"; the lights are left out");
        return nullptr;
    }
    batch->setBlendFunc(ge::BlendFunc{GL_ONE, GL_ONE});
    parent->addChild(batch, z);
    for (int i = 0; i < 6; ++i) {
        ge::Sprite* beam = frameSprite(ge::StringUtils::format("shine_%d.png", i));
        // The index picks the picture and both end points, so a missing frame costs only its own
        // beam.
        if (!beam) continue;
        beam->setScale(2.0f);
        beam->setColor(ge::Color3B(120, 120, 120));
        beam->setOpacity(25);
        beam->setPosition(kFrom[i]);
        batch->addChild(beam);
        // Each call makes a new sequence, one for each leg; its 3 s up and 3 s down fill the 6 s
        // of the move.
        auto pulse = [] { return ge::Sequence::create(ge::FadeTo::create(3.0f, 255), ge::FadeTo::create(3.0f, 25)); };
        // A round takes 12 s and ends at kFrom[i] with opacity 25, just as the beam was set up, so
        // the loop repeats without a jump.
        beam->runAction(ge::RepeatForever::create(
            ge::Sequence::create(ge::Spawn::create(ge::MoveTo::create(6.0f, kTo[i]), pulse()),
                                 ge::Spawn::create(ge::MoveTo::create(6.0f, kFrom[i]), pulse()))));
    }
    return batch;
}
