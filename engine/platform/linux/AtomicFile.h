#pragma once
// Replacing a file whole: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. A reader sees the
// old file or the new one, never a part; on failure the old file stays.
#include <cstddef>
#include <string>

namespace ge {

// False (with a log line) when any step fails; the temporary file is removed.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size);

}  // namespace ge
