#pragma once
// Where a sound server's socket appears as the server starts, watched with
// inotify: the socket libpulse connects to (PULSE_SERVER's, when it names a
// local socket; else PULSE_RUNTIME_PATH/native, or
// XDG_RUNTIME_DIR/pulse/native) and PipeWire's own (XDG_RUNTIME_DIR/
// pipewire-0), which comes first when PipeWire starts. A folder that does
// not exist yet is watched for from the folder that holds it.
#include <string>
#include <vector>

namespace ge {

class ServerSocketWatch {
public:
    // Watches the places this process's environment names.
    ServerSocketWatch();
    ~ServerSocketWatch();
    ServerSocketWatch(const ServerSocketWatch&) = delete;
    ServerSocketWatch& operator=(const ServerSocketWatch&) = delete;

    // The descriptor to wait on for input; -1 when nothing can be watched.
    int fd() const { return _fd; }
    // Reads what happened, without waiting: true when one of the sockets
    // appeared.
    bool socketAppeared();

private:
    struct Place {
        std::string folder;
        std::string name;
        int watch = -1;
        // The folder itself is watched (else the one that holds it).
        bool folderWatched = false;
    };
    void watch(Place& place);

    int _fd = -1;
    std::vector<Place> _places;
};

}  // namespace ge
