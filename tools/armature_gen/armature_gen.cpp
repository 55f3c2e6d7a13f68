// armature-gen: writes one armature, described in a small JSON file (see
// README.md), as armature files and its sprite sheet.
//   armature-gen [--forms LIST] [--key W0,W1,W2,W3] [--no-sheet] [--quiet] DESCRIPTION FOLDER
// LIST is a comma-separated choice of exportjson, json, xml, csb, csbz
// (default: exportjson,xml,csb,csbz). --key enciphers the sheet's texture
// container with four hex words; --no-sheet leaves the sheet out; --quiet
// keeps the notes on what a form leaves out to itself.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "armature_gen/ArmatureFiles.h"
#include "armature_gen/SheetWriter.h"

namespace {

using namespace armature_gen;

int usage() {
    std::fprintf(stderr,
                 "usage: armature-gen [--forms exportjson,json,xml,csb,csbz] [--key W0,W1,W2,W3] [--no-sheet] [--quiet] "
                 "DESCRIPTION FOLDER\n");
    return 2;
}

bool parseForms(const std::string& list, std::vector<Form>& forms) {
    forms.clear();
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == "exportjson") forms.push_back(Form::EXPORT_JSON);
        else if (item == "json") forms.push_back(Form::JSON);
        else if (item == "xml") forms.push_back(Form::XML);
        else if (item == "csb") forms.push_back(Form::BINARY);
        else if (item == "csbz") forms.push_back(Form::BINARY_COMPRESSED);
        else return false;
    }
    return !forms.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Form> forms = {Form::EXPORT_JSON, Form::XML, Form::BINARY, Form::BINARY_COMPRESSED};
    std::vector<std::string> paths;
    ge::GEZKey key;
    bool enciphered = false;
    bool sheet = true;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--forms" || arg == "--key") {
            if (++i >= argc) return usage();
            if (arg == "--forms" && !parseForms(argv[i], forms)) return usage();
            if (arg == "--key") {
                if (!ge::GEZWriter::parseKey(argv[i], key)) {
                    std::fprintf(stderr, "armature-gen: the key must be four hex words separated by commas\n");
                    return 2;
                }
                enciphered = true;
            }
        } else if (arg == "--no-sheet") {
            sheet = false;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage();
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) return usage();

    Description description;
    std::string error;
    if (!loadDescription(paths[0], description, error)) {
        std::fprintf(stderr, "armature-gen: %s\n", error.c_str());
        return 1;
    }
    std::string folder = paths[1];
    if (folder.back() != '/') folder += '/';

    // The sheet first: frames drawn from PNG files take those files' sizes,
    // which the texture records repeat.
    Sheet packed;
    if (!buildSheet(description, packed, error) ||
        (sheet && !description.sheet.empty() &&
         !writeSheet(packed, description.sheet, folder, enciphered ? &key : nullptr, error))) {
        std::fprintf(stderr, "armature-gen: %s\n", error.c_str());
        return 1;
    }
    for (Form form : forms) {
        std::vector<unsigned char> bytes;
        std::vector<std::string> notes;
        const std::string path = folder + fileName(description.name, form);
        if (!fileBytes(description, form, bytes, error, notes)) {
            std::fprintf(stderr, "armature-gen: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        for (const std::string& note : quiet ? std::vector<std::string>() : notes) std::fprintf(stderr, "armature-gen: note: %s: %s\n", path.c_str(), note.c_str());
        if (!writeFile(path, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "armature-gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
