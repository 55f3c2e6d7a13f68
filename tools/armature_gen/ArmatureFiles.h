#pragma once
// Every form of one armature file as bytes, by form.
#include <string>
#include <vector>

#include "armature_gen/ArmatureDescription.h"

namespace armature_gen {

enum class Form { EXPORT_JSON, JSON, XML, BINARY, BINARY_COMPRESSED };

// The file name of a form: "<name>.ExportJson", "<name>.json", "<name>.xml",
// "<name>.csb" (stored) and "<name>.z.csb" (compressed).
std::string fileName(const std::string& armatureName, Form form);

// The file's bytes in that form; false with a message when the form cannot
// hold the description. `notes` gathers what the form leaves out.
bool fileBytes(const Description& description, Form form, std::vector<unsigned char>& out, std::string& error,
               std::vector<std::string>& notes);

}  // namespace armature_gen
