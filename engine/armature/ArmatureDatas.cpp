// The armature data records.
#include <cstring>

#include "armature/AnimationData.h"
#include "armature/ArmatureData.h"
#include "armature/BaseData.h"
#include "armature/BoneData.h"
#include "armature/ContourData.h"
#include "armature/DisplayData.h"
#include "armature/FrameData.h"
#include "armature/MovementBoneData.h"
#include "armature/MovementData.h"
#include "armature/TextureData.h"
#include "base/Utils.h"

namespace armature {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kTwoPiFloat = 6.2831855f;

// One turn at most back into [-pi, pi].
float limitSkew(float skew) {
    // The difference of two angles within [-pi, pi] is less than or equal to one turn, so one
    // correction is enough: 4.0 becomes about -2.28. A larger input may stay outside, as 10
    // becomes about 3.72.
    if (skew > kPi) return skew - kTwoPiFloat;
    if (skew < -kPi) return skew + kTwoPiFloat;
    return skew;
}

}  // namespace

void BaseData::copy(const BaseData* node) {
    x = node->x;
    y = node->y;
    zOrder = node->zOrder;
    skewX = node->skewX;
    skewY = node->skewY;
    scaleX = node->scaleX;
    scaleY = node->scaleY;
    tweenRotate = node->tweenRotate;
    useColorInfo = node->useColorInfo;
    a = node->a;
    r = node->r;
    g = node->g;
    b = node->b;
}

// Stores in this node the step that leads from one node to the other; both must be non-null.
// zOrder and tweenRotate are left as they were.
void BaseData::subtract(BaseData* from, BaseData* to, bool limit) {
    x = to->x - from->x;
    y = to->y - from->y;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;

    // The node's own flag counts too, so once it is set, later calls keep working out colour
    // differences even between nodes without colour.
    if (useColorInfo || from->useColorInfo || to->useColorInfo) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        useColorInfo = true;
    } else {
        a = r = g = b = 0;
        useColorInfo = false;
    }

    if (limit) {
        skewX = limitSkew(skewX);
        skewY = limitSkew(skewY);
    }
    // Full turns are added after the limiting, which would otherwise take one off again. With
    // tweenRotate 1, skews of 0.5 and -0.5 become about 6.78 and -6.78: the opposite signs keep a
    // plain rotation a rotation.
    if (to->tweenRotate != 0.0f) {
        const double turns = static_cast<double>(to->tweenRotate) * kPi * 2;
        skewX = ge::utils::narrowToFloat(skewX + turns);
        skewY = ge::utils::narrowToFloat(skewY - turns);
    }
}

void BaseData::setColor(const ge::Color4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

ge::Color4B BaseData::getColor() {
    // Channels need to lie in 0 to 255 for the casts to keep their values.
    return ge::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                       static_cast<uint8_t>(a));
}

void DisplayData::copy(const DisplayData* displayData) {
    displayName = displayData->displayName;
    displayType = displayData->displayType;
}

void SpriteDisplayData::copy(const DisplayData* displayData) {
    DisplayData::copy(displayData);
    // A source of another display kind gives only its name and type, and skinData stays as it was.
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(displayData)) skinData.copy(&sprite->skinData);
}

void BoneData::addDisplayData(DisplayData* displayData) { displayDataList.pushBack(displayData); }

// The key is the name at this moment, so it must be set beforehand; renaming the bone later does
// not move its entry.
void ArmatureData::addBoneData(BoneData* boneData) { boneDataMap.insert(boneData->name, boneData); }

BoneData* ArmatureData::getBoneData(const std::string& boneName) const { return boneDataMap.at(boneName); }

// The frame owns its easing array, which is why copies go through setEasingParams instead of
// sharing the pointer.
FrameData::~FrameData() { delete[] easingParams; }

void FrameData::copy(const BaseData* baseData) {
    BaseData::copy(baseData);
    // A source that is a plain BaseData fills the base fields only, and the frame's own fields
    // keep their values.
    if (const auto* frame = dynamic_cast<const FrameData*>(baseData)) {
        duration = frame->duration;
        displayIndex = frame->displayIndex;
        tweenEasing = frame->tweenEasing;
        setEasingParams(frame->easingParams, frame->easingParamCount);
        blendFunc = frame->blendFunc;
        isTween = frame->isTween;
    }
}

void FrameData::setEasingParams(const float* params, int count) {
    // The new array is filled before the old one is freed, so params may point into the frame's
    // own array, as when a frame is copied onto itself. A null pointer or a count of 0 or less
    // clears the parameters, and the stored count then becomes 0 to match.
    float* copied = nullptr;
    if (count > 0 && params) {
        copied = new float[count];
        std::memcpy(copied, params, sizeof(float) * static_cast<size_t>(count));
    }
    delete[] easingParams;
    easingParams = copied;
    easingParamCount = copied ? count : 0;
}

void MovementBoneData::addFrameData(FrameData* frameData) { frameList.pushBack(frameData); }

FrameData* MovementBoneData::getFrameData(int index) const { return frameList.at(index); }

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData) {
    movementBoneDataMap.insert(movementBoneData->name, movementBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const {
    return movementBoneDataMap.at(boneName);
}

void AnimationData::addMovement(MovementData* movementData) {
    movementDataMap.insert(movementData->name, movementData);
    // The order of calls sets the indexes that playWithIndex uses. A name added twice takes two
    // places in this list but one key in the map.
    movementNames.push_back(movementData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) const {
    return movementDataMap.at(movementName);
}

void ContourData::addVertex(const ge::Vec2& vertex) { vertexList.push_back(vertex); }

void TextureData::addContourData(ContourData* contourData) { contourDataList.pushBack(contourData); }

}  // namespace armature
