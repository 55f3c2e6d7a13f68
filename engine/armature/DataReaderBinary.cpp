// Armature data in binary form: the same tree of keys and values as the JSON
// form, with numbers and booleans stored as text. The whole tree is checked
// before anything is decoded, so a file registers all of its records or none.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "armature/BinaryArmatureReader.h"
#include "armature/DataReaderHelper.h"
#include "base/Log.h"
#include "base/Utils.h"

namespace armature {

namespace {

using Node = BinaryArmatureNode;
using Reader = BinaryArmatureReader;

// utils::atof of the value text. The plain decimals files hold,
// [-]digits[.digits], take a quicker road to the same correctly rounded
// number: the digits up to the seventh after the point.
float floatOf(const Reader& reader, const Node& node) {
    const char* text = node.getValue(reader);
    const char* p = text + (*text == '-');
    const char* const digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    const char* end = p;
    if (*p == '.') {
        const char* const fraction = ++p;
        while (*p >= '0' && *p <= '9') ++p;
        // At most seven decimals are parsed: 0.123456789 is read as 0.1234567. p still runs on to
        // the last digit, because the next test has to see whether the text ends there.
        end = std::min(p, fraction + 7);
    }
    // The terminator shows that the whole text is of the plain form, and end > digits turns away
    // an empty text or a lone minus. A text such as 1e5 stops at the e and goes on to atof.
    if (*p == '\0' && end > digits && p - text < 64) {
        double value = 0;
        const std::from_chars_result read = std::from_chars(text, end, value);
        // A lone point gets this far but does not parse, so the result is checked before it is
        // used.
        if (read.ec == std::errc() && read.ptr == end) return ge::utils::narrowToFloat(value);
    }
    return ge::utils::narrowToFloat(ge::utils::atof(text));
}

// utils::atoi of the value text, with a quicker road for plain integers of
// up to nine digits.
int intOf(const Reader& reader, const Node& node) {
    const char* text = node.getValue(reader);
    const bool negative = *text == '-';
    const char* p = text + negative;
    int value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Nine digits reach at most 999999999, which fits an int, so value cannot overflow; a
        // tenth digit hands the whole text to atoi.
        if (++digits > 9) return ge::utils::atoi(text);
        value = value * 10 + (*p - '0');
    }
    // Text after the digits, or no digits at all, falls through to atoi: -12 is done here, 12.5 is
    // not.
    if (*p == '\0' && digits > 0) return negative ? -value : value;
    return ge::utils::atoi(text);
}

bool named(const Reader& reader, const Node& node, const char* name) {
    return std::strcmp(node.getName(reader), name) == 0;
}

// Calls visit(child, name) for each child in order.
template <class Visit>
void forEachChild(const Reader& reader, const Node& node, Visit visit) {
    const BinaryArmatureChildArray children = node.getChildArray(reader);
    for (int i = 0; i < children.size(); ++i) {
        // The child is a copy, but its name points into the reader's body or to an empty literal,
        // so visitors must not keep it beyond the reader's life.
        const Node child = children[i];
        visit(child, child.getName(reader));
    }
}

bool is(const char* name, const char* key) { return std::strcmp(name, key) == 0; }

}  // namespace

// Records are decoded and registered one by one in file order, with the context passing the
// content scale and data version down to the decoders. The order in the file matters:
// content_scale applies only to records after it, and the version that decodeArmature stores
// governs the animations that follow.
void DataReaderHelper::addDataFromBinaryCache(const unsigned char* bytes, size_t size, LoadContext* context) {
    BinaryArmatureReader reader;
    if (!reader.readBuffer(bytes, size)) {
        ge::log("armature: %s is not a readable binary armature file; nothing is read", context->filename.c_str());
        return;
    }
    const Node& root = reader.getRoot();
    if (root.getType(reader) != BinaryNodeType::OBJECT) {
        ge::log("armature: the root of %s is not an object; nothing is read", context->filename.c_str());
        return;
    }

    // Reset so that a file without the key is read unscaled, whatever the context held before.
    context->contentScale = 1.0f;
    forEachChild(reader, root, [&](const Node& child, const char* name) {
        if (is(name, "content_scale")) {
            context->contentScale = floatOf(reader, child);
        } else if (is(name, "armature_data")) {
            forEachChild(reader, child, [&](const Node& item, const char*) {
                registerArmature(decodeArmature(reader, item, context), context);
            });
        } else if (is(name, "animation_data")) {
            forEachChild(reader, child, [&](const Node& item, const char*) {
                registerAnimation(decodeAnimation(reader, item, context), context);
            });
        } else if (is(name, "texture_data")) {
            forEachChild(reader, child, [&](const Node& item, const char*) {
                registerTexture(decodeTexture(reader, item, context), context);
            });
        }
    });

    // Sprite sheets come in a second pass, after the records of the file have been registered.
    if (!autoLoadsSpriteFiles(context) || root.getChildNum() == 0) return;
    forEachChild(reader, root, [&](const Node& child, const char* name) {
        if (!is(name, "config_file_path")) return;
        forEachChild(reader, child,
                     [&](const Node& entry, const char*) { loadSpriteSheet(entry.getValue(reader), ".png", context); });
    });
}

// Works by position, not by key: child 1 is the version, child 2 the name and child 3 the bone
// list, while child 0 is skipped. Children missing from the end leave their fields at the
// defaults. The record is returned with its creation reference, which passes to the caller.
ArmatureData* DataReaderHelper::decodeArmature(const Reader& reader, const Node& node, LoadContext* context) {
    auto* armatureData = new ArmatureData();
    armatureData->init();
    const BinaryArmatureChildArray children = node.getChildArray(reader);
    if (children.size() > 1) {
        armatureData->dataVersion = floatOf(reader, children[1]);
        // Stored before the bones are decoded, because readNodeChild and readOldColor choose the
        // colour layout by it.
        context->dataVersion = armatureData->dataVersion;
    }
    if (children.size() > 2) armatureData->name = children[2].getValue(reader);
    if (children.size() > 3) {
        forEachChild(reader, children[3], [&](const Node& boneNode, const char*) {
            BoneData* boneData = decodeBone(reader, boneNode, context);
            armatureData->addBoneData(boneData);
            boneData->release();
        });
    }
    return armatureData;
}

// Transform and colour keys go to readNodeChild first; only what it turns down is compared with
// the bone's own keys. Old-style colour is read after the loop, since it depends on child 0 rather
// than on a key.
BoneData* DataReaderHelper::decodeBone(const Reader& reader, const Node& node, LoadContext* context) {
    auto* boneData = new BoneData();
    boneData->init();
    forEachChild(reader, node, [&](const Node& child, const char* name) {
        if (readNodeChild(boneData, reader, child, name, context)) return;
        if (is(name, "name")) {
            boneData->name = child.getValue(reader);
        } else if (is(name, "parent")) {
            boneData->parentName = child.getValue(reader);
        } else if (is(name, "display_data")) {
            forEachChild(reader, child, [&](const Node& displayNode, const char*) {
                // An entry without a display type in child 1 gives null and adds nothing to the
                // list.
                if (DisplayData* displayData = decodeBoneDisplay(reader, displayNode, context)) {
                    boneData->addDisplayData(displayData);
                    displayData->release();
                }
            });
        }
    });
    readOldColor(boneData, reader, node, context);
    return boneData;
}

// Child 0 is taken as the name, child 1 must be displayType and child 2 is the skin list of a
// sprite. The type picks the record class, and the caller owns the returned reference. Null means
// that the entry is too short or child 1 has another key.
DisplayData* DataReaderHelper::decodeBoneDisplay(const Reader& reader, const Node& node, LoadContext* context) {
    const BinaryArmatureChildArray children = node.getChildArray(reader);
    if (children.size() < 2) return nullptr;
    const Node typeNode = children[1];
    if (!named(reader, typeNode, "displayType")) return nullptr;
    const int type = intOf(reader, typeNode);

    DisplayData* displayData = nullptr;
    switch (type) {
        case static_cast<int>(DisplayType::SPRITE): {
            auto* sprite = new SpriteDisplayData();
            sprite->displayName = children[0].getValue(reader);
            // With only two children this is a default node, which has no children, so the skin
            // keeps its identity values.
            const Node skinList = children[2];
            if (skinList.getChildNum() > 0) {
                BaseData& skin = sprite->skinData;
                forEachChild(reader, skinList.getChildArray(reader)[0], [&](const Node& child, const char* name) {
                    if (is(name, "x")) skin.x = floatOf(reader, child);
                    else if (is(name, "y")) skin.y = floatOf(reader, child);
                    else if (is(name, "cX")) skin.scaleX = floatOf(reader, child);
                    else if (is(name, "cY")) skin.scaleY = floatOf(reader, child);
                    else if (is(name, "kX")) skin.skewX = floatOf(reader, child);
                    else if (is(name, "kY")) skin.skewY = floatOf(reader, child);
                });
                // Scaled once, after the loop, and only the position: at content scale 0.5 an x of
                // 100 becomes 50, while scales and skews stay as read.
                skin.x *= context->contentScale;
                skin.y *= context->contentScale;
            }
            displayData = sprite;
            break;
        }
        case static_cast<int>(DisplayType::ARMATURE):
            // Named like a sprite display, by child 0.
            displayData = new ArmatureDisplayData();
            displayData->displayName = children[0].getValue(reader);
            break;
        case static_cast<int>(DisplayType::PARTICLE): {
            displayData = new ParticleDisplayData();
            // The name is this base path joined to the plist value, not child 0. An asynchronous
            // load carries its own base path in the request, which wins over the context's.
            const std::string& base =
                context->asyncRequest ? context->asyncRequest->baseFilePath : context->baseFilePath;
            forEachChild(reader, node, [&](const Node& child, const char* name) {
                if (is(name, "plist")) displayData->displayName = base + child.getValue(reader);
            });
            break;
        }
        // NONE and numbers outside the enum also get a sprite record, with no name or skin read
        // into it; the line after the switch still stores the number, so 3 stays 3.
        default: displayData = new SpriteDisplayData(); break;
    }
    displayData->displayType = type;
    return displayData;
}

AnimationData* DataReaderHelper::decodeAnimation(const Reader& reader, const Node& node, LoadContext* context) {
    auto* animationData = new AnimationData();
    forEachChild(reader, node, [&](const Node& child, const char* name) {
        if (is(name, "name")) {
            animationData->name = child.getValue(reader);
        } else if (is(name, "mov_data")) {
            forEachChild(reader, child, [&](const Node& movementNode, const char*) {
                MovementData* movementData = decodeMovement(reader, movementNode, context);
                animationData->addMovement(movementData);
                movementData->release();
            });
        }
    });
    return animationData;
}

MovementData* DataReaderHelper::decodeMovement(const Reader& reader, const Node& node, LoadContext* context) {
    auto* movementData = new MovementData();
    movementData->scale = 1.0f;
    forEachChild(reader, node, [&](const Node& child, const char* name) {
        // lp means looping only when its text is exactly 1; other text, true included, gives
        // false. Unknown keys are skipped.
        if (is(name, "name")) movementData->name = child.getValue(reader);
        else if (is(name, "lp")) movementData->loop = std::strcmp(child.getValue(reader), "1") == 0;
        else if (is(name, "drTW")) movementData->durationTween = intOf(reader, child);
        else if (is(name, "to")) movementData->durationTo = intOf(reader, child);
        else if (is(name, "dr")) movementData->duration = intOf(reader, child);
        else if (is(name, "sc")) movementData->scale = floatOf(reader, child);
        else if (is(name, "twE")) movementData->tweenEasing = intOf(reader, child);
        else if (is(name, "mov_bone_data")) {
            forEachChild(reader, child, [&](const Node& boneNode, const char*) {
                MovementBoneData* movementBoneData = decodeMovementBone(reader, boneNode, context);
                movementData->addMovementBoneData(movementBoneData);
                movementBoneData->release();
            });
        }
    });
    return movementData;
}

MovementBoneData* DataReaderHelper::decodeMovementBone(const Reader& reader, const Node& node,
                                                       LoadContext* context) {
    auto* movementBoneData = new MovementBoneData();
    movementBoneData->init();
    forEachChild(reader, node, [&](const Node& child, const char* name) {
        if (is(name, "name")) {
            movementBoneData->name = child.getValue(reader);
        } else if (is(name, "dl")) {
            movementBoneData->delay = floatOf(reader, child);
        } else if (is(name, "frame_data")) {
            forEachChild(reader, child, [&](const Node& frameNode, const char*) {
                FrameData* frameData = decodeFrame(reader, frameNode, context);
                movementBoneData->addFrameData(frameData);
                frameData->release();
            });
        }
    });
    // Runs once the name, the delay and the frames are all in, whatever their order in the file.
    finishMovementBone(movementBoneData, context);
    return movementBoneData;
}

// Builds one key frame in a single pass: shared transform keys go to readNodeChild, the rest are
// told apart by first letter and then by full comparison, so twE and twEP do not mix. The old
// colour and the easing check come after the loop, when the members have been read.
FrameData* DataReaderHelper::decodeFrame(const Reader& reader, const Node& node, LoadContext* context) {
    auto* frameData = new FrameData();
    // Chooses how the frame is timed: from VERSION_COMBINED on, fi gives its frame index and dr is
    // ignored; in older data dr gives its duration and fi is ignored.
    const bool combined = context->dataVersion >= VERSION_COMBINED;
    // The keys by their first letter: this runs for every member of every
    // key frame.
    forEachChild(reader, node, [&](const Node& child, const char* name) {
        if (readNodeChild(frameData, reader, child, name, context)) return;
        switch (name[0]) {
            case 't':
                if (is(name, "twE")) {
                    frameData->tweenEasing = intOf(reader, child);
                } else if (is(name, "tweenFrame")) {
                    frameData->isTween = std::strcmp(child.getValue(reader), "1") == 0;
                } else if (is(name, "twEP") && child.getChildNum() > 0) {
                    // Collected in order first, as setEasingParams takes them all at once; a twEP
                    // without children does not get here.
                    std::vector<float> params;
                    forEachChild(reader, child,
                                 [&](const Node& param, const char*) { params.push_back(floatOf(reader, param)); });
                    frameData->setEasingParams(params.data(), static_cast<int>(params.size()));
                }
                break;
            case 'd':
                if (is(name, "dI")) frameData->displayIndex = intOf(reader, child);
                else if (is(name, "dr") && !combined) frameData->duration = intOf(reader, child);
                break;
            case 'b':
                // Blend factors are stored as OpenGL's own numbers and cast unchanged: 770 is
                // GL_SRC_ALPHA.
                if (is(name, "bd_src")) frameData->blendFunc.src = static_cast<GLenum>(intOf(reader, child));
                else if (is(name, "bd_dst")) frameData->blendFunc.dst = static_cast<GLenum>(intOf(reader, child));
                break;
            case 'e':
                if (is(name, "evt")) frameData->eventName = child.getValue(reader);
                break;
            case 'f':
                if (is(name, "fi") && combined) frameData->frameIndex = intOf(reader, child);
                break;
            default: break;
        }
    });
    readOldColor(frameData, reader, node, context);
    checkEasing(frameData);
    return frameData;
}

TextureData* DataReaderHelper::decodeTexture(const Reader& reader, const Node& node, LoadContext* context) {
    auto* textureData = new TextureData();
    textureData->init();
    // Sizes and pivots are taken as stored, without the content scale.
    forEachChild(reader, node, [&](const Node& child, const char* name) {
        if (is(name, "name")) textureData->name = child.getValue(reader);
        else if (is(name, "width")) textureData->width = floatOf(reader, child);
        else if (is(name, "height")) textureData->height = floatOf(reader, child);
        else if (is(name, "pX")) textureData->pivotX = floatOf(reader, child);
        else if (is(name, "pY")) textureData->pivotY = floatOf(reader, child);
        else if (is(name, "contour_data")) {
            forEachChild(reader, child, [&](const Node& contourNode, const char*) {
                ContourData* contourData = decodeContour(reader, contourNode, context);
                textureData->addContourData(contourData);
                contourData->release();
            });
        }
    });
    return textureData;
}

// Uses the first child named vertex and ignores later ones; without one the contour is returned
// empty.
ContourData* DataReaderHelper::decodeContour(const Reader& reader, const Node& node, LoadContext*) {
    auto* contourData = new ContourData();
    contourData->init();
    const BinaryArmatureChildArray children = node.getChildArray(reader);
    for (int i = 0; i < children.size(); ++i) {
        const Node child = children[i];
        if (!named(reader, child, "vertex")) continue;
        const BinaryArmatureChildArray vertices = child.getChildArray(reader);
        // Walked from the end, so the contour holds the points in reverse: A, B, C in the file
        // become C, B, A.
        for (int v = vertices.size() - 1; v >= 0; --v) {
            const BinaryArmatureChildArray xy = vertices[v].getChildArray(reader);
            contourData->addVertex(ge::Vec2(floatOf(reader, xy[0]), floatOf(reader, xy[1])));
        }
        break;
    }
    return contourData;
}

// Serves a record with no keys beyond the shared ones: the result of readNodeChild is dropped, so
// other keys are skipped.
void DataReaderHelper::decodeNode(BaseData* node, const Reader& reader, const Node& binaryNode,
                                  LoadContext* context) {
    forEachChild(reader, binaryNode,
                 [&](const Node& child, const char* name) { readNodeChild(node, reader, child, name, context); });
    readOldColor(node, reader, binaryNode, context);
}

// Handles the keys that bones and key frames share. True means that the key is used up and the
// caller goes on to the next child; false leaves it to the caller. Positions are multiplied by the
// content scale, skews and scales are not.
bool DataReaderHelper::readNodeChild(BaseData* node, const Reader& reader, const Node& child, const char* name,
                                     LoadContext* context) {
    // The keys by their first letter: this runs for every member of every
    // key frame.
    float* target = nullptr;
    switch (name[0]) {
        case 'x':
        case 'y':
            if (name[1] != '\0') return false;
            (name[0] == 'x' ? node->x : node->y) = floatOf(reader, child) * context->contentScale;
            return true;
        case 'z':
            if (name[1] != '\0') return false;
            node->zOrder = intOf(reader, child);
            return true;
        case 'k':
            // The second letter is tested first, and a one-letter k returns there, so name[2] is
            // not read past the terminator.
            if ((name[1] != 'X' && name[1] != 'Y') || name[2] != '\0') return false;
            target = name[1] == 'X' ? &node->skewX : &node->skewY;
            break;
        case 'c':
            if (std::strcmp(name, "color") == 0) {
                // Old colour is reported as used up but not read: readOldColor takes it from child
                // 0 after the loop.
                if (context->dataVersion < VERSION_COLOR_READING) return true;
                node->useColorInfo = true;
                readColorObject(node, reader, child);
                return true;
            }
            if ((name[1] != 'X' && name[1] != 'Y') || name[2] != '\0') return false;
            target = name[1] == 'X' ? &node->scaleX : &node->scaleY;
            break;
        default: return false;
    }
    *target = floatOf(reader, child);
    return true;
}

void DataReaderHelper::readOldColor(BaseData* node, const Reader& reader, const Node& binaryNode,
                                    LoadContext* context) {
    // Older data marks every node with children as coloured and keeps the
    // colour, if any, in child 0.
    if (context->dataVersion >= VERSION_COLOR_READING || binaryNode.getChildNum() == 0) return;
    node->useColorInfo = true;
    readColorObject(node, reader, binaryNode.getChildArray(reader)[0]);
}

void DataReaderHelper::readColorObject(BaseData* node, const Reader& reader, const Node& color) {
    // Anything but an object with exactly four children leaves the channels as they were, though
    // both callers have set useColorInfo by then.
    if (color.getType(reader) != BinaryNodeType::OBJECT || color.getChildNum() != 4) return;
    const BinaryArmatureChildArray argb = color.getChildArray(reader);
    // Read by position, alpha first: children 255, 128, 0, 64 give a 255, r 128, g 0 and b 64.
    node->a = intOf(reader, argb[0]);
    node->r = intOf(reader, argb[1]);
    node->g = intOf(reader, argb[2]);
    node->b = intOf(reader, argb[3]);
}

}  // namespace armature
