/*
 * Takes over a device's buffer, reads whole scans from its node and puts the settings back
 * afterwards. open notes its changes in the object as it makes them and the destructor undoes what
 * is noted, so a failed opening and a normal end share one way out. readLayout works out where
 * each value lies in a scan; latest uses that to cut the byte stream into scans, and value decodes
 * the newest. deviceNodeHolder lets open tell a buffer in use from one left behind.
 */
#include "platform/linux/sensors/IioBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/Log.h"

namespace ge {

namespace {

namespace fs = std::filesystem;

// A missing file and an empty one both give an empty string; where the difference matters, present
// is asked first.
std::string readAttribute(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// 0, or the errno of the failure.
int writeAttribute(const fs::path& path, const std::string& value) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return errno;
    const std::string text = value + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    return written ? 0 : error;
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// "le:s12/16>>4" (and "be:u16/16X2>>0"): the byte order, the sign, the
// bits of the value, the bits it is stored in, repeats, the shift.
bool parseType(const std::string& text, bool& bigEndian, bool& isSigned, int& bits, int& storageBits, int& repeat,
               int& shift) {
    if (text.size() < 6 || text[2] != ':' || (text[3] != 's' && text[3] != 'u')) return false;
    if (text.compare(0, 2, "be") != 0 && text.compare(0, 2, "le") != 0) return false;
    bigEndian = text[0] == 'b';
    isSigned = text[3] == 's';
    const char* p = text.c_str() + 4;
    char* end = nullptr;
    bits = static_cast<int>(std::strtol(p, &end, 10));
    if (end == p || *end != '/') return false;
    p = end + 1;
    storageBits = static_cast<int>(std::strtol(p, &end, 10));
    if (end == p) return false;
    repeat = 1;
    if (*end == 'X') {
        p = end + 1;
        repeat = static_cast<int>(std::strtol(p, &end, 10));
        if (end == p || repeat < 1) return false;
    }
    shift = 0;
    if (end[0] == '>' && end[1] == '>') {
        p = end + 2;
        shift = static_cast<int>(std::strtol(p, &end, 10));
        if (end == p) return false;
    }
    // value relies on these bounds: whole bytes of storage, at most the 64 bits it gathers them
    // in, and a shift within them. "le:s12/16>>4" passes with 12 bits, 16 of storage and a shift
    // of 4; "le:s12/12>>0" fails, as 12 is not a multiple of 8.
    return *end == '\0' && bits > 0 && bits <= storageBits && storageBits % 8 == 0 && storageBits <= 64 &&
           shift >= 0 && shift < storageBits;
}

// The folder that holds the device's buffer attributes.
fs::path bufferFolder(const fs::path& folder) {
    return present(folder / "buffer/enable") ? folder / "buffer" : folder / "buffer0";
}

}  // namespace

IioBuffer::Opened IioBuffer::open(const std::string& folder, const std::string& node,
                                  const std::vector<std::string>& channels, const std::string& procRoot,
                                  std::unique_ptr<IioBuffer>& buffer) {
    // The object exists before anything is changed, so that giveUp can undo a half-done opening by
    // destroying it. After giveUp `b` refers to nothing and must not be used.
    buffer.reset(new IioBuffer());
    IioBuffer& b = *buffer;
    b._folder = folder;
    const fs::path scan = fs::path(folder) / "scan_elements";
    const fs::path enable = bufferFolder(folder) / "enable";
    auto giveUp = [&buffer](Opened why) {
        buffer.reset();
        return why;
    };
    // All channels are checked before the first write, so a device that lacks one is left
    // untouched.
    for (const std::string& channel : channels) {
        if (!present(scan / (channel + "_en"))) return giveUp(Opened::Unavailable);
    }
    if (!present(enable)) return giveUp(Opened::Unavailable);
    // Enabled by a program that has the node open: held.
    const bool enabled = readAttribute(enable) == "1";
    if (enabled && !deviceNodeHolder(node, procRoot).empty()) return giveUp(Opened::Busy);
    // The node takes one reader at a time, so it also refuses us while a
    // holder hidden above (another user's process) has it. A buffer enabled
    // that cannot be opened is taken for held, as no more can be known.
    b._fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno is looked at before giveUp runs, since the destructor's calls could change it.
    if (b._fd < 0) return giveUp(errno == EBUSY || enabled ? Opened::Busy : Opened::Unavailable);
    if (enabled) {
        // Left enabled by a holder that has ended (a crash): until it is
        // disabled no one reads the device, the raw files included.
        const int error = writeAttribute(enable, "0");
        if (error != 0) return giveUp(error == EBUSY ? Opened::Busy : Opened::Unavailable);
        log("accelerometer: the buffer of %s was left enabled by a program that has ended; taken back",
            folder.c_str());
    }
    for (const std::string& channel : channels) {
        // A channel found enabled is not noted, so the destructor leaves it on.
        if (readAttribute(scan / (channel + "_en")) == "1") continue;
        const int error = writeAttribute(scan / (channel + "_en"), "1");
        if (error != 0) return giveUp(error == EBUSY ? Opened::Busy : Opened::Unavailable);
        b._enabledHere.push_back(channel);
    }
    // A device without a trigger gets its own ("<name>-dev<N>"), as a
    // sensor hub's accelerometer needs.
    const fs::path trigger = fs::path(folder) / "trigger/current_trigger";
    if (present(trigger) && readAttribute(trigger).empty()) {
        const std::string device = fs::path(folder).filename().string();
        // The number is what follows the last non-digit of the folder's name: a device named
        // accel_3d in iio:device3 gives accel_3d-dev3.
        const std::string own = readAttribute(fs::path(folder) / "name") + "-dev" + device.substr(device.find_last_not_of("0123456789") + 1);
        std::error_code error;
        for (fs::directory_iterator it(fs::path(folder).parent_path(), error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().filename().string().rfind("trigger", 0) != 0 || readAttribute(it->path() / "name") != own) continue;
            // A trigger that cannot be set does not end the opening; enabling the buffer below
            // decides. Only one set here is noted, for the destructor to clear.
            if (writeAttribute(trigger, own) == 0) b._triggerSet = own;
            break;
        }
    }
    // Comes after the channels and the trigger, as the kernel refuses to change them while the
    // buffer runs.
    const int error = writeAttribute(enable, "1");
    if (error != 0) return giveUp(error == EBUSY ? Opened::Busy : Opened::Unavailable);
    b._bufferEnabled = true;
    if (!b.readLayout(channels)) return giveUp(Opened::Unavailable);
    return Opened::Ready;
}

// The buffer goes off before the trigger and the channels, because the kernel refuses to change
// those while it runs. Steps that open never reached left no note and are skipped; failed writes
// are ignored.
IioBuffer::~IioBuffer() {
    if (_fd >= 0) ::close(_fd);
    const fs::path folder(_folder);
    if (_bufferEnabled) writeAttribute(bufferFolder(folder) / "enable", "0");
    if (!_triggerSet.empty()) writeAttribute(folder / "trigger/current_trigger", "");
    for (const std::string& channel : _enabledHere) writeAttribute(folder / "scan_elements" / (channel + "_en"), "0");
}

bool IioBuffer::readLayout(const std::vector<std::string>& channels) {
    const fs::path scan = fs::path(_folder) / "scan_elements";
    // Every enabled channel takes its place in a scan, in the order of the
    // indices, each aligned to its own size.
    std::vector<std::pair<std::string, Channel>> enabled;
    std::error_code error;
    for (fs::directory_iterator it(scan, error), end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        // Channels nobody asked for count too, a timestamp for instance, as they shift the others.
        // The length test comes first so that size() - 3 cannot wrap and the name, in_accel_x from
        // in_accel_x_en, is not empty.
        if (file.size() < 4 || file.compare(file.size() - 3, 3, "_en") != 0 || readAttribute(it->path()) != "1") continue;
        const std::string name = file.substr(0, file.size() - 3);
        Channel channel;
        int storageBits = 0;
        const std::string index = readAttribute(scan / (name + "_index"));
        if (index.empty()) return false;
        channel.index = std::atoi(index.c_str());
        if (!parseType(readAttribute(scan / (name + "_type")), channel.bigEndian, channel.isSigned, channel.bits,
                       storageBits, channel.repeat, channel.shift))
            return false;
        channel.storageBytes = storageBits / 8;
        enabled.emplace_back(name, channel);
    }
    // The directory lists the channels in no defined order, and the offsets below depend on it.
    std::sort(enabled.begin(), enabled.end(),
              [](const auto& a, const auto& b) { return a.second.index < b.second.index; });
    size_t offset = 0, largest = 1;
    for (auto& entry : enabled) {
        Channel& channel = entry.second;
        const size_t size = static_cast<size_t>(channel.storageBytes);
        // Rounds up to a multiple of the channel's size, which parseType keeps from being 0. Three
        // 2-byte axes go to 0, 2 and 4; an 8-byte channel after them goes to (6 + 7) / 8 * 8 = 8.
        offset = (offset + size - 1) / size * size;
        channel.offset = offset;
        offset += size * static_cast<size_t>(channel.repeat);
        largest = std::max(largest, size);
    }
    // Padded so that the next scan starts aligned for the largest channel: with an 8-byte one, 20
    // bytes become 24. Three 2-byte axes alone stay at 6.
    _scanBytes = (offset + largest - 1) / largest * largest;
    for (const std::string& name : channels) {
        auto it = std::find_if(enabled.begin(), enabled.end(), [&name](const auto& e) { return e.first == name; });
        if (it == enabled.end()) return false;
        _asked.push_back(it->second);
    }
    // With scans of 0 bytes the inner loop of latest would never end.
    return _scanBytes > 0;
}

double IioBuffer::value(const Channel& channel, const unsigned char* scan) const {
    uint64_t raw = 0;
    for (int i = 0; i < channel.storageBytes; ++i) {
        // Picks the most significant byte first, whichever end of the storage it is at.
        const int byte = channel.bigEndian ? i : channel.storageBytes - 1 - i;
        raw = (raw << 8) | scan[channel.offset + static_cast<size_t>(byte)];
    }
    // Little-endian bytes F0 FF give 0xFFF0; a shift of 4 and 12 bits leave 0xFFF. Its top bit is
    // set, so as a signed value it is 4095 - 4096 = -1.
    raw >>= channel.shift;
    if (channel.bits < 64) raw &= (uint64_t(1) << channel.bits) - 1;
    if (channel.isSigned && channel.bits < 64 && (raw >> (channel.bits - 1)) & 1) {
        return static_cast<double>(static_cast<int64_t>(raw) - (int64_t(1) << channel.bits));
    }
    return static_cast<double>(raw);
}

// Empties the node rather than taking one scan, so that readings do not lag when calls come less
// often than scans. The node is non-blocking: with nothing more to give, read fails and the loop
// ends. Bytes of an unfinished scan stay in _pending for the next call.
MotionRead IioBuffer::latest(std::vector<double>& values) {
    std::vector<unsigned char> last;
    unsigned char chunk[512];
    for (;;) {
        const ssize_t got = ::read(_fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == ENODEV) return MotionRead::Gone;
            if (errno == EBUSY) return MotionRead::Busy;
            break;
        }
        if (got == 0) break;
        _pending.insert(_pending.end(), chunk, chunk + got);
        while (_pending.size() >= _scanBytes) {
            last.assign(_pending.begin(), _pending.begin() + static_cast<long>(_scanBytes));
            _pending.erase(_pending.begin(), _pending.begin() + static_cast<long>(_scanBytes));
        }
    }
    if (last.empty()) return MotionRead::Nothing;
    values.resize(_asked.size());
    for (size_t i = 0; i < _asked.size(); ++i) values[i] = value(_asked[i], last.data());
    return MotionRead::Sample;
}

// Compares the text of the links, so `node` must be spelled as they show it. The calling process
// is not left out, which is why open asks before it opens the node itself.
std::string deviceNodeHolder(const std::string& node, const std::string& procRoot) {
    std::error_code error;
    for (fs::directory_iterator process(procRoot, error), end; !error && process != end; process.increment(error)) {
        const std::string pid = process->path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        std::error_code hidden;
        // An fd folder that may not be listed sets `hidden`, and the search goes on with the next
        // process.
        for (fs::directory_iterator file(process->path() / "fd", hidden), none; !hidden && file != none;
             file.increment(hidden)) {
            std::error_code unreadable;
            if (fs::read_symlink(file->path(), unreadable).string() != node) continue;
            const std::string name = readAttribute(process->path() / "comm");
            return (name.empty() ? "a program" : name) + " (process " + pid + ")";
        }
    }
    return "";
}

}  // namespace ge
