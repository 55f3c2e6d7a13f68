#pragma once
// Giving memory that the process freed back to the system at a known point
// (after a burst of large, short-lived buffers such as decoded pictures),
// instead of leaving it in the allocator's pools until they are reused.

namespace ge {

// Returns the allocator's free pages (of every thread's pool) to the system;
// nothing where the allocator has no such call.
void returnFreeMemoryToSystem();

}  // namespace ge
