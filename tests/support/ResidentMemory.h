#pragma once
// The process's resident anonymous memory (RssAnon of /proc/self/status),
// in MB; -1 where it cannot be read.
#include <fstream>
#include <string>

namespace ge::test {

inline double residentAnonymousMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    double kilobytes = 0;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> kilobytes;
            return kilobytes / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

}  // namespace ge::test
