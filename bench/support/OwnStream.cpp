/*
 * Recognises this process's streams on the server by process id and compares them with a list of
 * indexes. That list must be taken before the sound is opened, or the new stream would already be
 * in it.
 */
#include "support/OwnStream.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ge::bench {

std::vector<int> ownStreams(const test::PrivateSoundServer& server) {
    std::vector<int> indexes;
    for (const test::ServerStream& stream : server.streamsOf(::getpid())) indexes.push_back(stream.index);
    return indexes;
}

bool newOwnStream(const test::PrivateSoundServer& server, const std::vector<int>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Looks before it checks the deadline, so the server is asked at least once; between looks it
    // sleeps 50 ms.
    for (;;) {
        for (int index : ownStreams(server)) {
            if (std::find(before.begin(), before.end(), index) == before.end()) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace ge::bench
