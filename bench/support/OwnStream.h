#pragma once
// Whether a sound benchmark's sound reaches the private sound server it
// measures: a stream of this process that was not there before it opened its
// sound. A benchmark whose sound went elsewhere (another server, OpenAL's
// own device) says so and stops, rather than measuring silence.
#include <vector>

#include "support/PrivateSoundServer.h"

namespace ge::bench {

// The indexes of this process's streams on the server now.
std::vector<int> ownStreams(const test::PrivateSoundServer& server);
// Waits up to ten seconds (a bound for a loaded machine) for a stream of
// this process that is not among `before`.
bool newOwnStream(const test::PrivateSoundServer& server, const std::vector<int>& before);

}  // namespace ge::bench
