#pragma once
// Writes a tree of keys and values (the JSON form of an armature file) in the
// binary armature form: an 88-byte header and a body of object descriptors,
// attribute descriptors, 16-byte nodes and a string pool, stored as is or
// compressed with zlib. Numbers and booleans are stored as text.
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace armature_gen {

class BinaryArmatureWriter {
public:
    // False (with a message) when the tree cannot be stored: a node with
    // more than 255 children or more than 32767 object classes.
    static bool write(const rapidjson::Value& root, bool compressed, std::vector<unsigned char>& out,
                      std::string& error);

    // The header fields a reader takes.
    struct Header {
        uint32_t dataSize = 0;
        uint32_t compressedSize = 0;
        uint32_t attributeTableOffset = 0;
        uint32_t nodeTableOffset = 0;
        uint32_t stringPoolOffset = 0;
    };
    // An 88-byte header followed by `body` as given.
    static std::vector<unsigned char> assemble(const Header& header, const std::vector<unsigned char>& body);
};

}  // namespace armature_gen
