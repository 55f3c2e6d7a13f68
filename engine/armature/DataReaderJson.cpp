// Armature data in JSON: every key is read through the lenient accessors, so
// a missing or mistyped key takes its default.
#include <cstring>
#include <vector>

#include "armature/DataReaderHelper.h"
#include "base/Log.h"

namespace armature {

namespace {

const DictionaryHelper& dict() { return *DictionaryHelper::getInstance(); }

// Assigns only when the accessor returns text. On a null the target keeps the value it had,
// normally the one its constructor gave it.
void readString(const rapidjson::Value& json, const char* key, std::string& target) {
    if (const char* text = dict().getStringValue(json, key)) target = text;
}

// Calls decode for each element of the array under the key.
template <class Decode>
void forEach(const rapidjson::Value& json, const char* key, Decode decode) {
    // The count is read once, then each element is looked up again by key and index. Elements of
    // the wrong type are not passed over: [{}, 5] calls decode twice, and the 5 is read as an
    // object without keys, so its fields take the defaults.
    const int count = dict().getArrayCount(json, key);
    for (int i = 0; i < count; ++i) decode(dict().getSubDictionary(json, key, i));
}

}  // namespace

// Parses the text and hands the tree to the decoders in a fixed order. Armatures come before
// animations because decodeArmature leaves the data version in the context, and decodeNode and
// decodeFrame choose their keys by it. If the text holds several armatures, the animations are
// read with the version of the last one.
void DataReaderHelper::addDataFromJsonCache(const std::string& jsonText, LoadContext* context) {
    const char* text = jsonText.data();
    size_t length = jsonText.size();
    // The length is tested first so that memcmp cannot read past a text shorter than three bytes.
    // Behind a byte order mark the logged error offset counts from the byte after the mark: an
    // error at byte 10 of the text is reported at 7.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    // The iterative parser: nesting of any depth costs no stack.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text, length);
    if (document.HasParseError()) {
        ge::log("armature: %s is not JSON (error %d at %zu); nothing is read", context->filename.c_str(),
                static_cast<int>(document.GetParseError()), document.GetErrorOffset());
        // There is no return here. The accessors find no key in a null document, so the content
        // scale below is still set, to 1, and the lookups that follow fall back to their defaults.
        document.SetNull();
    }

    // This must be set before the first decoder runs: decodeNode and decodeBoneDisplay multiply x
    // and y by it while reading. With a scale of 0.5, an x of 40 is stored as 20.
    context->contentScale = dict().getFloatValue(document, "content_scale", 1.0f);
    forEach(document, "armature_data",
            [&](const rapidjson::Value& json) { registerArmature(decodeArmature(json, context), context); });
    forEach(document, "animation_data",
            [&](const rapidjson::Value& json) { registerAnimation(decodeAnimation(json, context), context); });
    // decodeTexture gets no context, so sizes, pivots and contour vertices are stored without the
    // content scale.
    forEach(document, "texture_data",
            [&](const rapidjson::Value& json) { registerTexture(decodeTexture(json), context); });

    if (!autoLoadsSpriteFiles(context)) return;
    const int sheets = dict().getArrayCount(document, "config_file_path");
    for (int i = 0; i < sheets; ++i) {
        const char* entry = dict().getStringValueFromArray(document, "config_file_path", i);
        // The first null entry ends the loop instead of being passed over, so the sheets listed
        // after it are not loaded.
        if (!entry) break;
        loadSpriteSheet(entry, ".pvr.gez", context);
    }
}

// The result still carries the reference that new gave it; it goes with the pointer to
// registerArmature. Children are handled differently: they are added to their owner and released
// at once.
ArmatureData* DataReaderHelper::decodeArmature(const rapidjson::Value& json, LoadContext* context) {
    auto* armatureData = new ArmatureData();
    armatureData->init();
    readString(json, "name", armatureData->name);
    armatureData->dataVersion = dict().getFloatValue(json, "version", 0.1f);
    // Stored before the bones are read, because decodeNode looks at it to find a bone's colour. It
    // stays in the context afterwards for the frames of the animations. An armature without a
    // version counts as 0.1.
    context->dataVersion = armatureData->dataVersion;
    forEach(json, "bone_data", [&](const rapidjson::Value& boneJson) {
        BoneData* boneData = decodeBone(boneJson, context);
        armatureData->addBoneData(boneData);
        // Gives up the reference from new. This has to follow addBoneData, since from here on the
        // bone lives through the armature that holds it.
        boneData->release();
    });
    return armatureData;
}

BoneData* DataReaderHelper::decodeBone(const rapidjson::Value& json, LoadContext* context) {
    auto* boneData = new BoneData();
    boneData->init();
    decodeNode(boneData, json, context);
    readString(json, "name", boneData->name);
    readString(json, "parent", boneData->parentName);
    forEach(json, "display_data", [&](const rapidjson::Value& displayJson) {
        DisplayData* displayData = decodeBoneDisplay(displayJson, context);
        boneData->addDisplayData(displayData);
        displayData->release();
    });
    return boneData;
}

DisplayData* DataReaderHelper::decodeBoneDisplay(const rapidjson::Value& json, LoadContext* context) {
    const int type = dict().getIntValue(json, "displayType", 0);
    DisplayData* displayData = nullptr;
    switch (type) {
        case static_cast<int>(DisplayType::SPRITE): {
            auto* sprite = new SpriteDisplayData();
            readString(json, "name", sprite->displayName);
            // Only the first element of skin_data is used. If the array is missing or empty, the
            // lookup gives a null value and skinData keeps what its constructor set.
            const rapidjson::Value& skin = dict().getSubDictionary(json, "skin_data", 0);
            if (!skin.IsNull()) {
                BaseData& skinData = sprite->skinData;
                skinData.x = dict().getFloatValue(skin, "x", 0.0f) * context->contentScale;
                skinData.y = dict().getFloatValue(skin, "y", 0.0f) * context->contentScale;
                skinData.scaleX = dict().getFloatValue(skin, "cX", 1.0f);
                skinData.scaleY = dict().getFloatValue(skin, "cY", 1.0f);
                skinData.skewX = dict().getFloatValue(skin, "kX", 1.0f);
                skinData.skewY = dict().getFloatValue(skin, "kY", 1.0f);
            }
            displayData = sprite;
            break;
        }
        case static_cast<int>(DisplayType::ARMATURE):
            displayData = new ArmatureDisplayData();
            readString(json, "name", displayData->displayName);
            break;
        case static_cast<int>(DisplayType::PARTICLE): {
            displayData = new ParticleDisplayData();
            const char* plist = dict().getStringValue(json, "plist");
            if (plist) {
                // The name of a particle display is the path of its plist, not the "name" key. The
                // two parts are joined without a separator, so the base path must bring its own:
                // "fx/" and "fire.plist" give "fx/fire.plist". During an asynchronous load the
                // base path comes from the request. Without a plist the name is left as
                // constructed.
                const std::string& base =
                    context->asyncRequest ? context->asyncRequest->baseFilePath : context->baseFilePath;
                displayData->displayName = base + plist;
            }
            break;
        }
        // An unlisted type still needs an object, because the assignment below and the caller use
        // the pointer without a null test. Its name and skin are not read.
        default: displayData = new SpriteDisplayData(); break;
    }
    displayData->displayType = type;
    return displayData;
}

AnimationData* DataReaderHelper::decodeAnimation(const rapidjson::Value& json, LoadContext* context) {
    auto* animationData = new AnimationData();
    readString(json, "name", animationData->name);
    forEach(json, "mov_data", [&](const rapidjson::Value& movementJson) {
        MovementData* movementData = decodeMovement(movementJson, context);
        animationData->addMovement(movementData);
        movementData->release();
    });
    return animationData;
}

MovementData* DataReaderHelper::decodeMovement(const rapidjson::Value& json, LoadContext* context) {
    auto* movementData = new MovementData();
    movementData->loop = dict().getBooleanValue(json, "lp", true);
    movementData->durationTween = dict().getIntValue(json, "drTW", 0);
    movementData->durationTo = dict().getIntValue(json, "to", 0);
    movementData->duration = dict().getIntValue(json, "dr", 0);
    movementData->scale = dict().checkObjectExist(json, "dr") ? dict().getFloatValue(json, "sc", 1.0f) : 1.0f;
    movementData->tweenEasing = dict().getIntValue(json, "twE", 0);
    readString(json, "name", movementData->name);
    forEach(json, "mov_bone_data", [&](const rapidjson::Value& boneJson) {
        MovementBoneData* movementBoneData = decodeMovementBone(boneJson, context);
        movementData->addMovementBoneData(movementBoneData);
        movementBoneData->release();
    });
    return movementData;
}

MovementBoneData* DataReaderHelper::decodeMovementBone(const rapidjson::Value& json, LoadContext* context) {
    auto* movementBoneData = new MovementBoneData();
    movementBoneData->init();
    movementBoneData->delay = dict().getFloatValue(json, "dl", 0.0f);
    readString(json, "name", movementBoneData->name);
    forEach(json, "frame_data", [&](const rapidjson::Value& frameJson) {
        FrameData* frameData = decodeFrame(frameJson, context);
        movementBoneData->addFrameData(frameData);
        frameData->release();
    });
    // Called once the whole frame list is in place and before the caller adds the track to its
    // movement.
    finishMovementBone(movementBoneData, context);
    return movementBoneData;
}

FrameData* DataReaderHelper::decodeFrame(const rapidjson::Value& json, LoadContext* context) {
    auto* frameData = new FrameData();
    decodeNode(frameData, json, context);
    frameData->tweenEasing = dict().getIntValue(json, "twE", 0);
    frameData->displayIndex = dict().getIntValue(json, "dI", 0);
    // The defaults are the usual blend for colours with premultiplied alpha: the source as it
    // stands, over the destination weighted by one minus the source alpha.
    frameData->blendFunc.src = static_cast<GLenum>(dict().getIntValue(json, "bd_src", GL_ONE));
    frameData->blendFunc.dst = static_cast<GLenum>(dict().getIntValue(json, "bd_dst", GL_ONE_MINUS_SRC_ALPHA));
    frameData->isTween = dict().getBooleanValue(json, "tweenFrame", true);
    readString(json, "evt", frameData->eventName);
    // Older data gives a frame its length in "dr", newer data its position in "fi". One of the two
    // fields is filled here and the other keeps its constructed value, so code that handles both
    // kinds must not rely on either field before finishMovementBone has run.
    if (context->dataVersion < VERSION_COMBINED) {
        frameData->duration = dict().getIntValue(json, "dr", 1);
    } else {
        frameData->frameIndex = dict().getIntValue(json, "fi", 0);
    }
    const int paramCount = dict().getArrayCount(json, "twEP");
    // The test keeps an empty list away from setEasingParams. An element that is not a number
    // becomes 0 and keeps its place, so [1, "x", 3] is passed on as 1, 0, 3.
    if (paramCount > 0) {
        std::vector<float> params(static_cast<size_t>(paramCount));
        for (int i = 0; i < paramCount; ++i) params[i] = dict().getFloatValueFromArray(json, "twEP", i, 0.0f);
        frameData->setEasingParams(params.data(), paramCount);
    }
    // Comes last because the easing number and its parameters must both be set by then.
    checkEasing(frameData);
    return frameData;
}

TextureData* DataReaderHelper::decodeTexture(const rapidjson::Value& json) {
    auto* textureData = new TextureData();
    textureData->init();
    readString(json, "name", textureData->name);
    textureData->width = dict().getFloatValue(json, "width", 0.0f);
    textureData->height = dict().getFloatValue(json, "height", 0.0f);
    // The pivots are taken as they stand. The XML reader instead divides by the region's size and
    // flips y. A missing pivot is written as 0 here, whatever init set.
    textureData->pivotX = dict().getFloatValue(json, "pX", 0.0f);
    textureData->pivotY = dict().getFloatValue(json, "pY", 0.0f);
    forEach(json, "contour_data", [&](const rapidjson::Value& contourJson) {
        ContourData* contourData = decodeContour(contourJson);
        textureData->addContourData(contourData);
        contourData->release();
    });
    return textureData;
}

ContourData* DataReaderHelper::decodeContour(const rapidjson::Value& json) {
    auto* contourData = new ContourData();
    contourData->init();
    // The vertices are added from last to first, so a contour listed as A, B, C is stored as C, B,
    // A, with the opposite winding. An empty or missing list adds no vertex.
    for (int i = dict().getArrayCount(json, "vertex") - 1; i >= 0; --i) {
        const rapidjson::Value& vertex = dict().getSubDictionary(json, "vertex", i);
        contourData->addVertex(ge::Vec2(dict().getFloatValue(vertex, "x", 0.0f), dict().getFloatValue(vertex, "y", 0.0f)));
    }
    return contourData;
}

// Shared by bones and frames. It writes position, order, skews and scale even when their keys are
// missing, so defaults replace the constructed values. Skews are stored as read, with no change of
// unit, while the XML reader converts them from degrees.
void DataReaderHelper::decodeNode(BaseData* node, const rapidjson::Value& json, LoadContext* context) {
    node->x = dict().getFloatValue(json, "x", 0.0f) * context->contentScale;
    node->y = dict().getFloatValue(json, "y", 0.0f) * context->contentScale;
    node->zOrder = dict().getIntValue(json, "z", 0);
    node->skewX = dict().getFloatValue(json, "kX", 0.0f);
    node->skewY = dict().getFloatValue(json, "kY", 0.0f);
    node->scaleX = dict().getFloatValue(json, "cX", 1.0f);
    node->scaleY = dict().getFloatValue(json, "cY", 1.0f);

    const rapidjson::Value* color = nullptr;
    if (context->dataVersion < VERSION_COLOR_READING) {
        if (dict().checkObjectExist(json, 0)) color = &dict().getSubDictionary(json, 0);
    } else if (dict().checkObjectExist(json, "color")) {
        color = &dict().getSubDictionary(json, "color");
    }
    // Without a colour entry the channels and useColorInfo stay as constructed. Once an entry is
    // found, a missing channel reads as 255: {"a": 128} gives 128, 255, 255, 255.
    if (color) {
        node->a = dict().getIntValue(*color, "a", 255);
        node->r = dict().getIntValue(*color, "r", 255);
        node->g = dict().getIntValue(*color, "g", 255);
        node->b = dict().getIntValue(*color, "b", 255);
        node->useColorInfo = true;
    }
}

}  // namespace armature
