#pragma once
// The tree of keys and values of a binary armature file. A file is an 88-byte
// little-endian header and a body, stored or zlib-compressed, that holds the
// object descriptors (at offset 0), the attribute descriptors, the node table
// and a pool of zero-terminated strings. Every offset, count and length is
// checked against the body before it is used; a tree that reaches outside the
// body, nests too deep or reaches a node twice does not read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace armature {

// The value types of the tree's nodes.
enum class BinaryNodeType : int { NULL_TYPE = 0, FALSE_TYPE = 1, TRUE_TYPE = 2, OBJECT = 3, ARRAY = 4, STRING = 5,
                                  NUMBER = 6 };

class BinaryArmatureReader;
struct BinaryArmatureNode;

// The children of a node, consecutive in the node table from the first one.
// Read on demand and checked: [i] is child i, a default node when i is not
// from 0 to size() - 1 or the child lies outside the body. The reader must
// outlive the array.
class BinaryArmatureChildArray {
public:
    BinaryArmatureChildArray(const BinaryArmatureReader& reader, uint32_t firstOffset, int count)
        : _reader(&reader), _firstOffset(firstOffset), _count(count) {}

    int size() const { return _count; }
    BinaryArmatureNode operator[](int index) const;

private:
    const BinaryArmatureReader* _reader;
    uint32_t _firstOffset;
    int _count;
};

// One 16-byte node of the node table, read by value.
struct BinaryArmatureNode {
    static constexpr size_t kSize = 16;

    int16_t objectIndex = -1;
    int16_t attributeIndex = -1;
    uint8_t childCount = 0;
    uint32_t valueOffset = 0;
    uint32_t childrenOffset = 0;

    BinaryNodeType getType(const BinaryArmatureReader& reader) const;
    // The key of a member or keyed value, the class name of an unnamed
    // object; "" when it cannot be found.
    const char* getName(const BinaryArmatureReader& reader) const;
    // The value text; "" for a string whose text is "null".
    const char* getValue(const BinaryArmatureReader& reader) const;
    // A keyed value outside a class keeps its type where others keep their
    // child count: it has no children.
    int getChildNum() const { return objectIndex < 0 && attributeIndex >= 0 ? 0 : childCount; }
    // The children from the first, at childrenOffset, on: getChildNum() of
    // them.
    BinaryArmatureChildArray getChildArray(const BinaryArmatureReader& reader) const {
        return BinaryArmatureChildArray(reader, childrenOffset, getChildNum());
    }
};

class BinaryArmatureReader {
public:
    static constexpr size_t kHeaderSize = 88;
    static constexpr size_t kObjectDescriptorSize = 12;
    static constexpr size_t kAttributeDescriptorSize = 8;
    // Deepest nesting below the root that a file may use.
    static constexpr int kMaxDepth = 32;
    // Largest inflated body taken from a header.
    static constexpr uint32_t kMaxBodySize = 256u << 20;

    BinaryArmatureReader() = default;
    BinaryArmatureReader(const BinaryArmatureReader&) = delete;
    BinaryArmatureReader& operator=(const BinaryArmatureReader&) = delete;

    // Takes the header, locates (or inflates) the body and checks the whole
    // tree. False when anything is out of range; a reader that already holds a
    // body answers as it did the first time. A stored body stays in the
    // caller's bytes, which must outlive the reader.
    bool readBuffer(const unsigned char* bytes, size_t size);

    const BinaryArmatureNode& getRoot() const { return _root; }

    // Checked access into the body: null or a default node when out of range.
    // (Inline below: they run for every node a document reads.)
    const char* stringAt(uint32_t offset) const;
    bool nodeAt(uint64_t offset, BinaryArmatureNode& node) const;
    // The class's name and the type character and name of one attribute.
    const char* className(int objectIndex) const;
    bool attributeAt(int objectIndex, int attributeIndex, char& typeChar, const char*& name) const;

    static uint32_t readLE32(const unsigned char* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }

private:
    bool locateBody(const unsigned char* bytes, size_t size);
    bool checkTree(const BinaryArmatureNode& node, int depth, size_t& budget) const;
    bool inBody(uint64_t offset, uint64_t length) const { return offset <= _size && length <= _size - offset; }

    bool _read = false;
    bool _valid = false;
    // The body ends in a 0 byte, which ends every string before it.
    bool _terminated = false;
    const unsigned char* _body = nullptr;
    size_t _size = 0;
    std::vector<unsigned char> _inflated;
    uint32_t _attributeTableOffset = 0;
    uint32_t _nodeTableOffset = 0;
    uint32_t _stringPoolOffset = 0;
    BinaryArmatureNode _root;
};

inline const char* BinaryArmatureReader::stringAt(uint32_t offset) const {
    const uint64_t at = static_cast<uint64_t>(_stringPoolOffset) + offset;
    if (!_body || at >= _size) return nullptr;
    const auto* text = reinterpret_cast<const char*>(_body + at);
    return _terminated || std::memchr(text, 0, _size - at) ? text : nullptr;
}

inline bool BinaryArmatureReader::nodeAt(uint64_t offset, BinaryArmatureNode& node) const {
    const uint64_t at = static_cast<uint64_t>(_nodeTableOffset) + offset;
    if (!_body || !inBody(at, BinaryArmatureNode::kSize)) return false;
    const unsigned char* p = _body + at;
    node.objectIndex = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    node.attributeIndex = static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)));
    node.childCount = p[4];
    node.valueOffset = readLE32(p + 8);
    node.childrenOffset = readLE32(p + 12);
    return true;
}

inline bool BinaryArmatureReader::attributeAt(int objectIndex, int attributeIndex, char& typeChar,
                                              const char*& name) const {
    const uint64_t descriptor = static_cast<uint64_t>(objectIndex) * kObjectDescriptorSize;
    if (objectIndex < 0 || attributeIndex < 0 || !_body || !inBody(descriptor, kObjectDescriptorSize)) return false;
    const uint64_t at = static_cast<uint64_t>(_attributeTableOffset) + readLE32(_body + descriptor + 8) +
                        static_cast<uint64_t>(attributeIndex) * kAttributeDescriptorSize;
    if (!inBody(at, kAttributeDescriptorSize)) return false;
    typeChar = static_cast<char>(_body[at]);
    name = stringAt(readLE32(_body + at + 4));
    return name != nullptr;
}

inline const char* BinaryArmatureNode::getName(const BinaryArmatureReader& reader) const {
    const char* name = nullptr;
    if (objectIndex >= 0 && attributeIndex >= 0) {
        char typeChar = 0;
        reader.attributeAt(objectIndex, attributeIndex, typeChar, name);
    } else if (objectIndex >= 0) {
        name = reader.stringAt(valueOffset);
        if (name && !name[0]) name = reader.className(objectIndex);
    } else {
        name = reader.stringAt(attributeIndex >= 0 ? childrenOffset : valueOffset);
    }
    return name ? name : "";
}

inline const char* BinaryArmatureNode::getValue(const BinaryArmatureReader& reader) const {
    const char* value = reader.stringAt(valueOffset);
    if (!value) return "";
    if (value[0] == 'n' && std::strcmp(value, "null") == 0 && getType(reader) == BinaryNodeType::STRING) return "";
    return value;
}

inline BinaryArmatureNode BinaryArmatureChildArray::operator[](int index) const {
    BinaryArmatureNode child;
    if (index < 0 || index >= _count) return child;
    if (!_reader->nodeAt(_firstOffset + static_cast<uint64_t>(index) * BinaryArmatureNode::kSize, child)) {
        return BinaryArmatureNode();
    }
    return child;
}

}  // namespace armature
