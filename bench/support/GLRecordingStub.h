#pragma once
// While a stub lives, every entry of the engine's GL table is a function
// that only records the call (and answers 0, null or nothing): what the
// engine does in a frame can then be timed without the GL driver's work. The
// destructor puts the driver's entries back. Both tell the engine's GL state
// cache to forget what it knew.
#include <cstdint>

namespace ge::bench {

class GLRecordingStub {
public:
    GLRecordingStub();
    ~GLRecordingStub();
    GLRecordingStub(const GLRecordingStub&) = delete;
    GLRecordingStub& operator=(const GLRecordingStub&) = delete;

    // GL calls made since the stub went in.
    int64_t calls() const;
};

}  // namespace ge::bench
