/*
 * Opens a binary armature file in one go: the body is located or inflated, the root node is read,
 * and the whole tree is walked once before the reader reports success. The body pointer, its size
 * and the table offsets are set first, and the checked accessors work from them. After a
 * successful read, node types and class names are worked out on demand from the same tables, so
 * the reader has to stay alive while nodes are in use.
 */
#include "armature/BinaryArmatureReader.h"

#include <zlib.h>

#include <cstring>

namespace armature {

BinaryNodeType BinaryArmatureNode::getType(const BinaryArmatureReader& reader) const {
    int type = static_cast<int>(BinaryNodeType::ARRAY);
    if (objectIndex >= 0 && attributeIndex >= 0) {
        char typeChar = 0;
        const char* name = nullptr;
        if (!reader.attributeAt(objectIndex, attributeIndex, typeChar, name)) return BinaryNodeType::NULL_TYPE;
        // Type characters count up from 'N', which is 0: 'S' gives 5, STRING.
        type = typeChar - 'N';
    } else if (objectIndex >= 0) {
        type = static_cast<int>(BinaryNodeType::OBJECT);
    } else if (attributeIndex >= 0) {
        type = childCount;
    }
    if (type == static_cast<int>(BinaryNodeType::FALSE_TYPE) || type == static_cast<int>(BinaryNodeType::TRUE_TYPE)) {
        const char* value = reader.stringAt(valueOffset);
        // Either boolean type is settled by the text: it is false only when the value starts with
        // 0.
        return value && value[0] == '0' ? BinaryNodeType::FALSE_TYPE : BinaryNodeType::TRUE_TYPE;
    }
    return static_cast<BinaryNodeType>(type);
}

bool BinaryArmatureReader::readBuffer(const unsigned char* bytes, size_t size) {
    if (_read) return _valid;
    // Set before the work, so a failed first read also sticks: later calls return false without
    // looking at their bytes.
    _read = true;
    if (!bytes || !locateBody(bytes, size) || !nodeAt(0, _root)) return false;
    // A real tree visits each node once; more visits than the table can hold
    // means shared or cyclic children.
    size_t budget = (_size - _nodeTableOffset) / BinaryArmatureNode::kSize;
    _valid = checkTree(_root, 0, budget);
    return _valid;
}

bool BinaryArmatureReader::locateBody(const unsigned char* bytes, size_t size) {
    if (size < kHeaderSize) return false;
    const uint32_t dataSize = readLE32(bytes + 64);
    const uint32_t compressedSize = readLE32(bytes + 68);
    _attributeTableOffset = readLE32(bytes + 76);
    _nodeTableOffset = readLE32(bytes + 80);
    _stringPoolOffset = readLE32(bytes + 84);
    const size_t available = size - kHeaderSize;
    if (dataSize == 0 || dataSize > kMaxBodySize) return false;

    if (compressedSize == 0) {
        // A stored body must fill the rest exactly; a compressed one may be followed by extra
        // bytes.
        if (available != dataSize) return false;
        _body = bytes + kHeaderSize;
    } else {
        if (compressedSize > available) return false;
        _inflated.resize(dataSize);
        uLongf inflatedSize = dataSize;
        if (uncompress(_inflated.data(), &inflatedSize, bytes + kHeaderSize, compressedSize) != Z_OK ||
            inflatedSize != dataSize) {
            _inflated.clear();
            return false;
        }
        _body = _inflated.data();
    }
    _size = dataSize;
    _terminated = _body[_size - 1] == 0;
    // An offset equal to the size passes here; the accessors' own checks turn down reads from it.
    return _attributeTableOffset <= _size && _nodeTableOffset <= _size && _stringPoolOffset <= _size;
}

bool BinaryArmatureReader::checkTree(const BinaryArmatureNode& node, int depth, size_t& budget) const {
    if (depth > kMaxDepth || budget == 0) return false;
    --budget;
    if (!stringAt(node.valueOffset)) return false;
    if (node.objectIndex >= 0 && node.attributeIndex >= 0) {
        char typeChar = 0;
        const char* name = nullptr;
        if (!attributeAt(node.objectIndex, node.attributeIndex, typeChar, name) || !name) return false;
    } else if (node.objectIndex >= 0) {
        if (!className(node.objectIndex)) return false;
    } else if (node.attributeIndex >= 0) {
        // childCount holds the type here, so the loop below must not run; the key lies at
        // childrenOffset.
        return stringAt(node.childrenOffset) != nullptr;
    }
    for (int i = 0; i < node.childCount; ++i) {
        BinaryArmatureNode child;
        if (!nodeAt(node.childrenOffset + static_cast<uint64_t>(i) * BinaryArmatureNode::kSize, child) ||
            !checkTree(child, depth + 1, budget)) {
            return false;
        }
    }
    return true;
}

const char* BinaryArmatureReader::className(int objectIndex) const {
    const uint64_t at = static_cast<uint64_t>(objectIndex) * kObjectDescriptorSize;
    if (objectIndex < 0 || !_body || !inBody(at, kObjectDescriptorSize)) return nullptr;
    return stringAt(readLE32(_body + at + 4));
}

}  // namespace armature
