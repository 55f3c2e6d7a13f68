// Armature data in XML. Numbers are read with typed attribute queries, which
// leave the target unchanged when the attribute is missing or does not parse.
// Frames are stored relative to the armature and re-expressed relative to the
// parent bone's frame that covers them.
#include <tinyxml2.h>

#include "armature/ArmatureDataManager.h"
#include "armature/DataReaderHelper.h"
#include "armature/TransformHelper.h"
#include "base/Log.h"
#include "base/Utils.h"

namespace armature {

namespace {

using tinyxml2::XMLElement;

// The single-precision value of pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;

// A missing attribute leaves the target alone, but an empty one is present and therefore clears
// it.
void readText(const XMLElement* element, const char* name, std::string& target) {
    if (const char* text = element->Attribute(name)) target = text;
}

void readFloat(const XMLElement* element, const char* name, float& target) { element->QueryFloatAttribute(name, &target); }

void readInt(const XMLElement* element, const char* name, int& target) { element->QueryIntAttribute(name, &target); }

// "NaN" is linear; 2 reads as 3.
void readEasing(const XMLElement* element, int& target) {
    const char* text = element->Attribute("twE");
    if (!text) return;
    // The text is compared before the integer query, because that query fails on "NaN" and would
    // leave the old easing in place. Other text that does not parse does leave it.
    if (std::string(text) == "NaN") {
        target = 0;
        return;
    }
    int easing = 0;
    if (element->QueryIntAttribute("twE", &easing) == tinyxml2::XML_SUCCESS) target = easing == 2 ? 3 : easing;
}

// The attribute names of the data versions from 2.0 on.
const char* versioned(const LoadContext* context, const char* newName, const char* oldName) {
    // The version must already be in the context, so the root's attribute is read before any
    // element is decoded. There is no fallback to the other name: at version 2.0 or above, a frame
    // that has just "x" keeps its constructed position.
    return context->xmlVersion >= DataReaderHelper::VERSION_2_0 ? newName : oldName;
}

// x, y and the skews of a frame element, y up and skews in radians.
void readFramePosition(const XMLElement* element, const LoadContext* context, BaseData& node) {
    readFloat(element, versioned(context, "ge_x", "x"), node.x);
    float y = 0.0f;
    // The value goes through a local so that the sign is changed only for a y that was really
    // read. A y of 30 is stored as -30; a missing one leaves node.y as it was.
    if (element->QueryFloatAttribute(versioned(context, "ge_y", "y"), &y) == tinyxml2::XML_SUCCESS) node.y = -y;
    float skew = 0.0f;
    if (element->QueryFloatAttribute("kX", &skew) == tinyxml2::XML_SUCCESS) node.skewX = skew * kDegreesToRadians;
    // The y skew turns the other way once y points up, hence the minus sign. A kX of 90 is stored
    // as about 1.571 and a kY of 90 as about -1.571.
    if (element->QueryFloatAttribute("kY", &skew) == tinyxml2::XML_SUCCESS) node.skewY = skew * -kDegreesToRadians;
}

// The case is chosen by the "bd" attribute of a frame. Type 3 multiplies the source by the
// destination colour, and 8 adds the source weighted by its alpha. Types without a case take the
// same factors that the JSON reader uses as its default.
ge::BlendFunc blendOfType(int type) {
    switch (type) {
        case 3: return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
        case 5: return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
        case 8: return {GL_SRC_ALPHA, GL_ONE};
        default: return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void readColorTransform(const XMLElement* element, BaseData& node) {
    int a = 100, r = 100, g = 100, b = 100;
    int aM = 0, rM = 0, gM = 0, bM = 0;
    readInt(element, "a", a);
    readInt(element, "r", r);
    readInt(element, "g", g);
    readInt(element, "b", b);
    readInt(element, "aM", aM);
    readInt(element, "rM", rM);
    readInt(element, "gM", gM);
    readInt(element, "bM", bM);
    // The M attribute is scaled by 2.55 and the plain one is added unscaled; then the fraction is
    // cut off. An aM of 50 with an a of 10 gives 127.5 + 10, stored as 137.
    node.a = ge::utils::truncateToInt(aM * 2.55 + a);
    node.r = ge::utils::truncateToInt(rM * 2.55 + r);
    node.g = ge::utils::truncateToInt(gM * 2.55 + g);
    node.b = ge::utils::truncateToInt(bM * 2.55 + b);
    node.useColorInfo = true;
}

// The first "b" child of the movement with that name.
const XMLElement* movementBoneElement(const XMLElement* movement, const std::string& name) {
    // Searches the whole movement from its start, so a parent's track is found whether it stands
    // before or after that of its child. Tracks without a name are passed over.
    for (const XMLElement* bone = movement->FirstChildElement("b"); bone; bone = bone->NextSiblingElement("b")) {
        const char* boneName = bone->Attribute("name");
        if (boneName && name == boneName) return bone;
    }
    return nullptr;
}

}  // namespace

// Reads the version first, since it decides the attribute names, then the armatures, the
// animations and the textures. Armatures must be registered before the animations are read,
// because decodeAnimation looks its armature up by name in the manager. Each of the three sections
// may be missing.
void DataReaderHelper::addDataFromCache(const std::string& xmlText, LoadContext* context) {
    // The document owns its elements and the text that Attribute returns, and it dies with this
    // function. Whatever is kept has to be copied, as the decoders do by assigning to std::string.
    tinyxml2::XMLDocument document;
    if (document.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) {
        ge::log("armature: %s is not XML (%s); nothing is read", context->filename.c_str(), document.ErrorStr());
        return;
    }
    const XMLElement* root = document.RootElement();
    // A document can parse and still have no root element, for example when it holds nothing but a
    // comment.
    if (!root) return;
    readFloat(root, "version", context->xmlVersion);

    if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement* element = armatures->FirstChildElement("armature"); element;
             element = element->NextSiblingElement("armature")) {
            registerArmature(decodeArmature(element, context), context);
        }
    }
    if (const XMLElement* animations = root->FirstChildElement("animations")) {
        for (const XMLElement* element = animations->FirstChildElement("animation"); element;
             element = element->NextSiblingElement("animation")) {
            // The result is null when no armature of that name is loaded, so it is tested before
            // it is registered.
            if (AnimationData* animationData = decodeAnimation(element, context)) registerAnimation(animationData, context);
        }
    }
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* element = atlas->FirstChildElement("SubTexture"); element;
             element = element->NextSiblingElement("SubTexture")) {
            registerTexture(decodeTexture(element, context), context);
        }
    }
}

ArmatureData* DataReaderHelper::decodeArmature(const XMLElement* element, LoadContext* context) {
    auto* armatureData = new ArmatureData();
    armatureData->init();
    readText(element, "name", armatureData->name);
    for (const XMLElement* bone = element->FirstChildElement("b"); bone; bone = bone->NextSiblingElement("b")) {
        BoneData* boneData = decodeBone(bone, context);
        armatureData->addBoneData(boneData);
        boneData->release();
    }
    return armatureData;
}

// Reads the name, parent, z and displays. The bone's position, scale and skews keep their
// constructed values here; in this format movement is read from the frames.
BoneData* DataReaderHelper::decodeBone(const XMLElement* element, LoadContext* context) {
    auto* boneData = new BoneData();
    boneData->init();
    readText(element, "name", boneData->name);
    readText(element, "parent", boneData->parentName);
    readInt(element, "z", boneData->zOrder);
    for (const XMLElement* display = element->FirstChildElement("d"); display;
         display = display->NextSiblingElement("d")) {
        DisplayData* displayData = decodeBoneDisplay(display, context);
        boneData->addDisplayData(displayData);
        displayData->release();
    }
    return boneData;
}

DisplayData* DataReaderHelper::decodeBoneDisplay(const XMLElement* element, LoadContext*) {
    int isArmature = 0;
    readInt(element, "isArmature", isArmature);
    // The casts give both branches one common type, which the two sibling pointer types do not
    // have by themselves. Any number but 0 selects a nested armature; a missing or unreadable
    // attribute leaves 0 and so a sprite.
    DisplayData* displayData = isArmature != 0 ? static_cast<DisplayData*>(new ArmatureDisplayData())
                                               : static_cast<DisplayData*>(new SpriteDisplayData());
    readText(element, "name", displayData->displayName);
    return displayData;
}

AnimationData* DataReaderHelper::decodeAnimation(const XMLElement* element, LoadContext* context) {
    const char* attribute = element->Attribute("name");
    const std::string name = attribute ? attribute : "";
    // An animation carries the name of the armature it moves. That armature may come from this
    // text or from an earlier load. It is needed because decodeMovement checks each track against
    // its bones and takes the parents' names from them.
    ArmatureData* armatureData = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!armatureData) {
        ge::log("armature: %s: animation \"%s\" names no loaded armature; skipped", context->filename.c_str(),
                name.c_str());
        return nullptr;
    }
    // Created after the lookup has succeeded, so the early return above has nothing to release.
    auto* animationData = new AnimationData();
    animationData->name = name;
    for (const XMLElement* movement = element->FirstChildElement("mov"); movement;
         movement = movement->NextSiblingElement("mov")) {
        MovementData* movementData = decodeMovement(movement, armatureData, context);
        animationData->addMovement(movementData);
        movementData->release();
    }
    return animationData;
}

MovementData* DataReaderHelper::decodeMovement(const XMLElement* element, ArmatureData* armatureData,
                                               LoadContext* context) {
    auto* movementData = new MovementData();
    readText(element, "name", movementData->name);
    readInt(element, "dr", movementData->duration);
    readInt(element, "to", movementData->durationTo);
    readInt(element, "drTW", movementData->durationTween);
    int loop = 0;
    // Read as an integer, with any number but 0 meaning true. If "lp" is missing, the constructed
    // value of loop stays.
    if (element->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) movementData->loop = loop != 0;
    readEasing(element, movementData->tweenEasing);

    const XMLElement* bone = element->FirstChildElement("b");
    while (bone) {
        const char* attribute = bone->Attribute("name");
        const std::string boneName = attribute ? attribute : "";
        // The first track of a bone wins. The test looks at tracks already added, so an unknown
        // bone, which adds none, is logged again for each track that names it.
        if (movementData->getMovementBoneData(boneName)) {
            // A bone's second track is passed over; reading goes on with
            // the next element, whatever its name.
            bone = bone->NextSiblingElement();
            continue;
        }
        BoneData* boneData = armatureData->getBoneData(boneName);
        if (!boneData) {
            ge::log("armature: %s: movement \"%s\" animates \"%s\", no bone of armature \"%s\"; skipped",
                    context->filename.c_str(), movementData->name.c_str(), boneName.c_str(),
                    armatureData->name.c_str());
            bone = bone->NextSiblingElement("b");
            continue;
        }
        // The parent's name comes from the armature, but its track is looked up in this movement.
        // A root bone, or one whose parent has no track here, gets null, and its frames then stay
        // relative to the armature.
        const XMLElement* parent =
            boneData->parentName.empty() ? nullptr : movementBoneElement(element, boneData->parentName);
        MovementBoneData* movementBoneData = decodeMovementBone(bone, parent, boneData, context);
        movementData->addMovementBoneData(movementBoneData);
        movementBoneData->release();
        bone = bone->NextSiblingElement("b");
    }
    return movementData;
}

// Walks the bone's frames and the parent's frames side by side, so that each frame can be decoded
// against the parent frame that covers its start. On the way it turns durations into frame
// indices.
MovementBoneData* DataReaderHelper::decodeMovementBone(const XMLElement* element, const XMLElement* parentElement,
                                                       BoneData* boneData, LoadContext* context) {
    auto* movementBoneData = new MovementBoneData();
    movementBoneData->init();
    readFloat(element, "sc", movementBoneData->scale);
    float delay = 0.0f;
    if (element->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS) {
        // A positive delay is stored one lower: 1 becomes 0 and 0.25 becomes -0.75. Zero and
        // negative delays stay as they are.
        movementBoneData->delay = delay > 0.0f ? delay - 1.0f : delay;
    }
    readText(element, "name", movementBoneData->name);

    // This points at the parent frame to be entered next, while parentFrame is the one in force.
    // Keeping them apart lets the last parent frame stay in force when the list runs out.
    const XMLElement* nextParentFrame = parentElement ? parentElement->FirstChildElement("f") : nullptr;
    const XMLElement* parentFrame = nullptr;
    // Wide enough that no file's durations overflow them.
    long long parentStart = 0;
    int parentDuration = 0;
    long long total = 0;
    for (const XMLElement* frame = element->FirstChildElement("f"); frame; frame = frame->NextSiblingElement("f")) {
        if (parentElement) {
            // Moves on until the child's start lies within the parent frame, whose end is
            // exclusive. With parent durations 5 and 10, child frames starting at 0 and 4 use the
            // first parent frame; one starting at 6 enters the second, which covers 5 to 14. A
            // child that outlasts its parent goes on with the last parent frame.
            while (nextParentFrame &&
                   (!parentFrame || total < parentStart || total >= parentStart + parentDuration)) {
                parentFrame = nextParentFrame;
                nextParentFrame = nextParentFrame->NextSiblingElement("f");
                // Adds the duration of the frame being left, so it must run before readInt
                // replaces that value with the new frame's duration.
                parentStart += parentDuration;
                readInt(parentFrame, "dr", parentDuration);
            }
        }
        FrameData* frameData = decodeFrame(frame, parentFrame, boneData, context);
        movementBoneData->addFrameData(frameData);
        frameData->release();
        // The index is the sum of the durations before this frame: durations 5 and 3 give the
        // indices 0 and 5. The frame is written to after its release, which relies on the
        // reference held by the track it was added to.
        frameData->frameIndex = ge::utils::truncateToInt(static_cast<double>(total));
        total += frameData->duration;
        movementBoneData->duration = static_cast<float>(total);
    }

    // Runs before the closing frame is made, so that the copy below takes over whatever changes in
    // the last frame.
    unwrapSkews(movementBoneData);
    // A closing frame repeats the last one at the end of the track, so there is a key at the full
    // duration: durations 5 and 3 give frames at 0, 5 and 8. An empty track gets none, since
    // back() needs an element.
    if (!movementBoneData->frameList.empty()) {
        auto* closing = new FrameData();
        closing->copy(movementBoneData->frameList.back());
        // Set after copy, so that the last frame's index cannot replace it.
        closing->frameIndex = ge::utils::truncateToInt(movementBoneData->duration);
        movementBoneData->addFrameData(closing);
        closing->release();
    }
    return movementBoneData;
}

// Attributes that are missing leave FrameData's constructed values in place, because the reading
// helpers write nothing then. The frame's own position must be complete before the parent step at
// the end.
FrameData* DataReaderHelper::decodeFrame(const XMLElement* element, const XMLElement* parentFrame, BoneData*,
                                         LoadContext* context) {
    auto* frameData = new FrameData();
    readText(element, "mov", frameData->movementName);
    readText(element, "evt", frameData->eventName);
    readText(element, "sd", frameData->soundName);
    readText(element, "sdE", frameData->soundEffectName);
    element->QueryBoolAttribute("tweenFrame", &frameData->isTween);
    readFramePosition(element, context, *frameData);
    readFloat(element, "cX", frameData->scaleX);
    readFloat(element, "cY", frameData->scaleY);
    readInt(element, "dr", frameData->duration);
    readInt(element, "dI", frameData->displayIndex);
    readInt(element, "z", frameData->zOrder);
    readFloat(element, "twR", frameData->tweenRotate);
    int blendType = 0;
    // The blend is replaced only when "bd" parses as a number; otherwise the constructed one
    // stays.
    if (element->QueryIntAttribute("bd", &blendType) == tinyxml2::XML_SUCCESS) frameData->blendFunc = blendOfType(blendType);
    if (const XMLElement* color = element->FirstChildElement("colorTransform")) readColorTransform(color, *frameData);
    readEasing(element, frameData->tweenEasing);

    if (parentFrame) {
        BaseData parent;
        // Read with the same function as the frame itself, so both have y up and skews in radians
        // when they are combined. The parent's scale is not read, so it keeps its constructed
        // value in this step.
        readFramePosition(parentFrame, context, parent);
        TransformHelper::transformFromParent(*frameData, parent);
    }
    return frameData;
}

TextureData* DataReaderHelper::decodeTexture(const XMLElement* element, LoadContext* context) {
    auto* textureData = new TextureData();
    textureData->init();
    readText(element, "name", textureData->name);
    float px = 0.0f, py = 0.0f, width = 0.0f, height = 0.0f;
    readFloat(element, versioned(context, "ge_pX", "pX"), px);
    readFloat(element, versioned(context, "ge_pY", "pY"), py);
    readFloat(element, "width", width);
    readFloat(element, "height", height);
    // A region without a size keeps the centred anchor rather than a
    // division by zero.
    if (width != 0.0f) textureData->pivotX = px / width;
    // The file measures the pivot in pixels from the top, while the stored pivot is a fraction
    // measured from the bottom. In a region 80 wide and 100 high, px 20 and py 25 become 0.25 and
    // 0.75. Each axis is tested by itself, so a zero height does not affect pivotX.
    if (height != 0.0f) textureData->pivotY = (height - py) / height;
    for (const XMLElement* contour = element->FirstChildElement("con"); contour;
         contour = contour->NextSiblingElement("con")) {
        ContourData* contourData = decodeContour(contour, context);
        textureData->addContourData(contourData);
        contourData->release();
    }
    return textureData;
}

ContourData* DataReaderHelper::decodeContour(const XMLElement* element, LoadContext*) {
    auto* contourData = new ContourData();
    contourData->init();
    for (const XMLElement* vertex = element->FirstChildElement("con_vt"); vertex;
         vertex = vertex->NextSiblingElement("con_vt")) {
        float x = 0.0f, y = 0.0f;
        readFloat(vertex, "x", x);
        readFloat(vertex, "y", y);
        // The file's order is kept and y is negated: (4, 6) is stored as (4, -6). Mirroring alone
        // reverses the winding, which the JSON reader does by reading its list backwards. A
        // missing coordinate counts as 0.
        contourData->addVertex(ge::Vec2(x, -y));
    }
    return contourData;
}

}  // namespace armature
