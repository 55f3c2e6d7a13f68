// gez-pack: wraps a file in the engine's compressed texture container.
//   gez-pack [--key W0,W1,W2,W3] INPUT OUTPUT
// With --key (four 32-bit hex words) the container is enciphered ("GEZp"),
// otherwise plain ("GEZ!"). The output is written whole or not at all.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gez/GEZWriter.h"

namespace {

// Returns the exit code, so that main can print the message and leave in one statement.
int usage() {
    std::fprintf(stderr, "usage: gez-pack [--key W0,W1,W2,W3] INPUT OUTPUT\n");
    return 2;
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Stream buffer iterators copy each byte as it is, without skipping white space.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes beside the target and renames, so a failure leaves no partial file.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The same folder keeps the rename within one file system, where it can replace the name
    // without copying data.
    const std::string temp = path + ".tmp";
    {
        // The inner scope closes the stream before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Without the flush, an error in writing buffered data could first appear when the stream
        // closes, after the check below.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 for a bad command line or key and 1 when reading, packing or writing fails. The key is
// parsed before any file is opened.
int main(int argc, char** argv) {
    std::vector<std::string> paths;
    std::string keyText;
    bool enciphered = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--key") == 0) {
            // Steps onto the option's value, so the loop does not take it for a path. If the key
            // is given twice, the last one counts.
            if (++i >= argc) return usage();
            keyText = argv[i];
            enciphered = true;
        } else if (std::strncmp(argv[i], "--key=", 6) == 0) {
            keyText = argv[i] + 6;
            enciphered = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    if (paths.size() != 2) return usage();

    // Stays at its default without --key, and writePlain does not take it.
    ge::GEZKey key;
    if (enciphered && !ge::GEZWriter::parseKey(keyText, key)) {
        std::fprintf(stderr, "gez-pack: the key must be four hex words separated by commas\n");
        return 2;
    }
    std::vector<unsigned char> input;
    if (!readFile(paths[0], input)) {
        std::fprintf(stderr, "gez-pack: cannot read %s\n", paths[0].c_str());
        return 1;
    }
    // The writers refuse empty data too; testing it here gives the user the exact reason.
    if (input.empty()) {
        std::fprintf(stderr, "gez-pack: %s is empty; a container needs at least one byte\n", paths[0].c_str());
        return 1;
    }
    std::vector<unsigned char> container;
    const bool packed = enciphered
                            ? ge::GEZWriter::writeEnciphered(input.data(), input.size(), key, container)
                            : ge::GEZWriter::writePlain(input.data(), input.size(), container);
    if (!packed) {
        std::fprintf(stderr, "gez-pack: cannot pack %s (larger than 4 GiB or out of memory)\n", paths[0].c_str());
        return 1;
    }
    // Reached only with a complete container, so a failure before this point leaves an existing
    // output file unchanged.
    if (!writeFile(paths[1], container)) {
        std::fprintf(stderr, "gez-pack: cannot write %s\n", paths[1].c_str());
        return 1;
    }
    return 0;
}
