/*
 * Flattens a JSON tree into a class table, an attribute table, a node table and a string pool, set
 * behind an 88-byte header. BinaryArmatureWriter::write gives the tree to an Encoder, which walks
 * it depth first and fills one growing list per part, linking them by index and offset. After the
 * walk, Encoder::body lays the lists end to end and records where each begins; write may compress
 * that block, and assemble puts the header in front. The first error ends the walk, and write then
 * hands back no bytes.
 */
#include "armature_gen/BinaryArmatureWriter.h"

#include <zlib.h>

#include <cstring>
#include <map>

#include "armature_gen/ArmatureDescription.h"

namespace armature_gen {

namespace {

using rapidjson::Value;

// The child count is stored in one byte, hence 255. Class indices are signed 16-bit numbers with
// -1 for no class, and this limit keeps the highest index at 32766.
constexpr int kMaxChildren = 255;
constexpr int kMaxClasses = 32767;

void putLE32(std::vector<unsigned char>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Added to 'N', these codes give an attribute's type letter, from 'N' for null to 'T' for a
// number. False and true differ, so a boolean's value also decides its type.
int typeOf(const Value& value) {
    if (value.IsNull()) return 0;
    if (value.IsFalse()) return 1;
    if (value.IsTrue()) return 2;
    if (value.IsObject()) return 3;
    if (value.IsArray()) return 4;
    if (value.IsString()) return 5;
    return 6;
}

std::string valueText(const Value& value) {
    if (value.IsNull()) return "null";
    if (value.IsBool()) return value.GetBool() ? "1" : "0";
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (value.IsInt()) return std::to_string(value.GetInt());
    if (value.IsNumber()) return numberText(value.GetDouble());
    return "";
}

// The indices say which key of which class the node holds, with -1 for none. valueOffset counts
// from the start of the string pool and childrenOffset from the start of the node table, except in
// scalar array elements, which reuse childCount and childrenOffset.
struct Node {
    int16_t objectIndex = -1;
    int16_t attributeIndex = -1;
    uint8_t childCount = 0;
    uint32_t valueOffset = 0;
    uint32_t childrenOffset = 0;
};

// The attribute index becomes a byte offset within the attribute table when body writes it, so 3
// is stored as 24.
struct ObjectClass {
    uint32_t nameOffset = 0;
    uint32_t firstAttribute = 0;  // index into the attribute list
};

struct Attribute {
    char typeChar = 'N';
    uint32_t nameOffset = 0;
};

// Nodes are addressed by index throughout, because _nodes grows during the recursion and a
// reference into it could be left dangling. Call encode before body.
class Encoder {
public:
    // Storing the empty string first gives it pool offset 0, the default valueOffset of a Node.
    // The error must be empty on entry, as encode judges success by it.
    explicit Encoder(std::string& error) : _error(error) { string(""); }

    bool encode(const Value& root) {
        _nodes.emplace_back();
        object(root, "root", 0);
        return _error.empty();
    }

    // Each table takes its record count times its record size. With 2 classes, 3 attributes and 4
    // nodes that is 24, 24 and 64 bytes, so attributes start at 24, nodes at 48 and strings at
    // 112. Bytes not set below stay zero.
    std::vector<unsigned char> body(BinaryArmatureWriter::Header& header) const {
        const size_t classes = _classes.size() * 12;
        const size_t attributes = _attributes.size() * 8;
        const size_t nodes = _nodes.size() * 16;
        std::vector<unsigned char> out(classes + attributes + nodes + _pool.size(), 0);
        for (size_t i = 0; i < _classes.size(); ++i) {
            putLE32(out, i * 12 + 4, _classes[i].nameOffset);
            putLE32(out, i * 12 + 8, _classes[i].firstAttribute * 8);
        }
        for (size_t i = 0; i < _attributes.size(); ++i) {
            out[classes + i * 8] = static_cast<unsigned char>(_attributes[i].typeChar);
            putLE32(out, classes + i * 8 + 4, _attributes[i].nameOffset);
        }
        for (size_t i = 0; i < _nodes.size(); ++i) {
            const size_t at = classes + attributes + i * 16;
            const Node& n = _nodes[i];
            out[at] = static_cast<unsigned char>(n.objectIndex & 0xFF);
            out[at + 1] = static_cast<unsigned char>((n.objectIndex >> 8) & 0xFF);
            out[at + 2] = static_cast<unsigned char>(n.attributeIndex & 0xFF);
            out[at + 3] = static_cast<unsigned char>((n.attributeIndex >> 8) & 0xFF);
            out[at + 4] = n.childCount;
            putLE32(out, at + 8, n.valueOffset);
            putLE32(out, at + 12, n.childrenOffset);
        }
        std::memcpy(out.data() + classes + attributes + nodes, _pool.data(), _pool.size());
        header.dataSize = static_cast<uint32_t>(out.size());
        header.attributeTableOffset = static_cast<uint32_t>(classes);
        header.nodeTableOffset = static_cast<uint32_t>(classes + attributes);
        header.stringPoolOffset = static_cast<uint32_t>(classes + attributes + nodes);
        return out;
    }

private:
    // Equal texts share one pool entry. Offsets handed out earlier stay valid because the pool is
    // only appended to.
    uint32_t string(const std::string& text) {
        const auto found = _strings.find(text);
        if (found != _strings.end()) return found->second;
        const auto offset = static_cast<uint32_t>(_pool.size());
        _pool.insert(_pool.end(), text.begin(), text.end());
        _pool.push_back('\0');
        _strings.emplace(text, offset);
        return offset;
    }

    // The class of objects named `name` with these members and member types.
    int objectClass(const Value& object, const std::string& name) {
        // Objects share a class when the name, the keys in order and the value types all agree. A
        // key holding true adds 'P' and the same key holding false adds 'O', so those two objects
        // get separate classes.
        std::string signature = name;
        for (const auto& member : object.GetObject()) {
            signature += '\n';
            signature += member.name.GetString();
            signature += static_cast<char>('N' + typeOf(member.value));
        }
        const auto found = _classIndex.find(signature);
        if (found != _classIndex.end()) return found->second;
        if (static_cast<int>(_classes.size()) >= kMaxClasses) {
            fail("more than " + std::to_string(kMaxClasses) + " kinds of object");
            return 0;
        }
        ObjectClass objectClass;
        objectClass.nameOffset = string(name);
        // Taken before the loop appends. Nothing else adds attributes meanwhile, so the class's
        // entries form one unbroken run from here.
        objectClass.firstAttribute = static_cast<uint32_t>(_attributes.size());
        for (const auto& member : object.GetObject()) {
            _attributes.push_back({static_cast<char>('N' + typeOf(member.value)), string(member.name.GetString())});
        }
        const int index = static_cast<int>(_classes.size());
        _classes.push_back(objectClass);
        _classIndex.emplace(signature, index);
        return index;
    }

    // Reserves `count` consecutive nodes; the node offset of the first.
    bool reserveChildren(size_t node, size_t count, const std::string& where, size_t& first) {
        if (count > kMaxChildren) {
            fail(where + " has " + std::to_string(count) + " entries; the binary form holds at most " +
                 std::to_string(kMaxChildren));
            return false;
        }
        // The whole block is taken before a child is filled in, since filling one appends its own
        // descendants at the end. Siblings must be adjacent because the parent stores just a count
        // and the first offset. With 5 nodes present, 3 more become nodes 5 to 7 and the stored
        // offset is 80.
        first = _nodes.size();
        _nodes.resize(_nodes.size() + count);
        _nodes[node].childCount = static_cast<uint8_t>(count);
        _nodes[node].childrenOffset = static_cast<uint32_t>(first * 16);
        return true;
    }

    // An object node: its class, then one member node per key.
    void object(const Value& value, const std::string& name, size_t node) {
        const int classIndex = objectClass(value, name);
        _nodes[node].objectIndex = static_cast<int16_t>(classIndex);
        _nodes[node].attributeIndex = -1;
        _nodes[node].valueOffset = string("");
        members(value, classIndex, node, name);
    }

    // A key's position in the object serves as its attribute index, which works because
    // objectClass listed the attributes in this same order.
    void members(const Value& value, int classIndex, size_t node, const std::string& where) {
        size_t first = 0;
        if (!reserveChildren(node, value.MemberCount(), where, first)) return;
        int attribute = 0;
        for (const auto& member : value.GetObject()) {
            const size_t child = first + attribute;
            _nodes[child].objectIndex = static_cast<int16_t>(classIndex);
            _nodes[child].attributeIndex = static_cast<int16_t>(attribute);
            contents(member.value, member.name.GetString(), child);
            ++attribute;
            if (!_error.empty()) return;
        }
    }

    // A member's value: text, or its own members or elements as children.
    void contents(const Value& value, const std::string& key, size_t node) {
        _nodes[node].valueOffset = string(value.IsObject() || value.IsArray() ? "" : valueText(value));
        if (value.IsObject()) {
            // The object's members belong to its own class.
            const int inner = objectClass(value, key);
            // The node itself keeps the outer class and key; its children carry the inner class.
            members(value, inner, node, key);
        } else if (value.IsArray()) {
            elements(value, key, node);
        }
    }

    void elements(const Value& array, const std::string& key, size_t node) {
        size_t first = 0;
        if (!reserveChildren(node, array.Size(), key, first)) return;
        for (rapidjson::SizeType i = 0; i < array.Size() && _error.empty(); ++i) {
            const Value& element = array[i];
            const size_t child = first + i;
            if (element.IsObject()) {
                object(element, key, child);
            } else if (element.IsArray()) {
                _nodes[child].valueOffset = string("");
                elements(element, key, child);
            } else {
                // A keyed value outside a class: its type where the child
                // count goes, its (empty) name where the children go.
                _nodes[child].attributeIndex = 0;
                // For the array [5], the element gets type code 6 here, the text "5" as its value
                // and 0, the empty string's pool offset, in childrenOffset.
                _nodes[child].childCount = static_cast<uint8_t>(typeOf(element));
                _nodes[child].valueOffset = string(valueText(element));
                _nodes[child].childrenOffset = string("");
            }
        }
    }

    void fail(const std::string& message) {
        if (_error.empty()) _error = message;
    }

    std::string& _error;
    std::vector<Node> _nodes;
    std::vector<ObjectClass> _classes;
    std::vector<Attribute> _attributes;
    std::map<std::string, int> _classIndex;
    std::vector<char> _pool;
    std::map<std::string, uint32_t> _strings;
};

}  // namespace

// The tag is zero-filled up to byte 64, and bytes 72 to 75 stay zero. The table offsets count from
// the start of the uncompressed body, not of the file.
std::vector<unsigned char> BinaryArmatureWriter::assemble(const Header& header,
                                                          const std::vector<unsigned char>& body) {
    std::vector<unsigned char> out(88, 0);
    static const char kTag[] = "binary armature data";
    std::memcpy(out.data(), kTag, sizeof kTag);
    putLE32(out, 64, header.dataSize);
    putLE32(out, 68, header.compressedSize);
    putLE32(out, 76, header.attributeTableOffset);
    putLE32(out, 80, header.nodeTableOffset);
    putLE32(out, 84, header.stringPoolOffset);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool BinaryArmatureWriter::write(const rapidjson::Value& root, bool compressed, std::vector<unsigned char>& out,
                                 std::string& error) {
    error.clear();
    out.clear();
    if (!root.IsObject()) {
        error = "the root must be an object";
        return false;
    }
    Encoder encoder(error);
    if (!encoder.encode(root)) return false;
    Header header;
    std::vector<unsigned char> body = encoder.body(header);
    if (compressed) {
        // compressBound gives the worst-case length; compress2 then puts the real one in `size`,
        // and the buffer is cut to it. compressedSize stays 0 for a body stored as is, while
        // dataSize is the unpacked length either way.
        uLongf size = compressBound(static_cast<uLong>(body.size()));
        std::vector<unsigned char> packed(size);
        if (compress2(packed.data(), &size, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK) {
            error = "zlib could not compress the body";
            return false;
        }
        packed.resize(size);
        header.compressedSize = static_cast<uint32_t>(size);
        body.swap(packed);
    }
    out = assemble(header, body);
    return true;
}

}  // namespace armature_gen
