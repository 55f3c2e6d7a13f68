/*
 * Picks the writer for each form of the armature file: XML is made straight from the description,
 * while the JSON and binary forms share one tree built from it.
 */
#include "armature_gen/ArmatureFiles.h"

#include "armature_gen/ArmatureTree.h"
#include "armature_gen/BinaryArmatureWriter.h"
#include "armature_gen/XmlArmatureWriter.h"

namespace armature_gen {

std::string fileName(const std::string& armatureName, Form form) {
    switch (form) {
        case Form::EXPORT_JSON: return armatureName + ".ExportJson";
        case Form::JSON: return armatureName + ".json";
        case Form::XML: return armatureName + ".xml";
        case Form::BINARY: return armatureName + ".csb";
        case Form::BINARY_COMPRESSED: return armatureName + ".z.csb";
    }
    // Reached only by a Form value outside the enumerators.
    return armatureName;
}

bool fileBytes(const Description& description, Form form, std::vector<unsigned char>& out, std::string& error,
               std::vector<std::string>& notes) {
    // Of the forms, only this one hands notes on; the others leave it untouched.
    if (form == Form::XML) {
        const std::string text = xmlText(description, notes);
        out.assign(text.begin(), text.end());
        return true;
    }
    rapidjson::Document tree;
    buildTree(description, tree);
    if (form == Form::EXPORT_JSON || form == Form::JSON) {
        const std::string text = jsonText(tree);
        out.assign(text.begin(), text.end());
        return true;
    }
    // The only branch that can return false.
    return BinaryArmatureWriter::write(tree, form == Form::BINARY_COMPRESSED, out, error);
}

}  // namespace armature_gen
