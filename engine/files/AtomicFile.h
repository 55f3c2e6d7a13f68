#pragma once
// Replacing a file whole: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. A reader sees the
// old file or the new one, never a part; on failure the old file stays.
#include <cstddef>
#include <string>

namespace ge {

// False (with a log line) when any step fails; the temporary file is removed.
// The new file keeps the old one's permissions (0644 when there was none).
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size);
// The same, the new file with exactly these permissions (such as 0600).
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, unsigned int mode);

}  // namespace ge
