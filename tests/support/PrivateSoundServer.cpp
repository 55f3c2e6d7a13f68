/*
 * Keeps a sound daemon in a temporary folder and talks to it by running command-line clients and
 * reading what they print. prepare() makes the folder and the start script, launch() runs the
 * daemon until it answers, and stop() ends it and removes the folder. The folder and socket path
 * outlive a single daemon, which lets restart() bring one back at the address clients already
 * have. Queries, recordings and played streams all name that address explicitly, so they work
 * whatever the environment says.
 */
#include "support/PrivateSoundServer.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/Trim.h"

namespace ge::test {

namespace {

const char* const kDaemon = "/usr/bin/pulseaudio";
const char* const kPactl = "/usr/bin/pactl";
const char* const kPacat = "/usr/bin/pacat";

// A file that cannot be opened gives an empty string, so a missing log just leaves the failure
// message shorter.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Built on the first call and destroyed as the program exits, which stops the daemon.
PrivateSoundServer& PrivateSoundServer::shared() {
    static PrivateSoundServer server;
    return server;
}

bool PrivateSoundServer::start() {
    if (running()) return true;
    // A daemon that was started but has ended keeps its folder, so it is brought back there rather
    // than prepared afresh. After stop() there is no daemon object, and the next start() makes a
    // new folder.
    if (_daemon) return restart();
    if (!prepare()) return false;
    ::setenv("PULSE_SERVER", address().c_str(), 1);
    if (!launch()) {
        stop();
        return false;
    }
    // Both the game's OpenAL output and the session meet the daemon.
    ::setenv("ALSOFT_DRIVERS", "pulse", 1);
    return true;
}

bool PrivateSoundServer::prepare(bool inRuntimeFolder) {
    for (const char* tool : {kDaemon, kPactl, kPacat}) {
        if (::access(tool, X_OK) != 0) {
            _failure = std::string("no ") + tool + " (the packages pulseaudio and pulseaudio-utils)";
            return false;
        }
    }
    // Under /tmp: a socket's path must stay short.
    char pattern[] = "/tmp/ge-sound-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    if (!::mkdtemp(pattern)) {
        _failure = "no folder for the sound server";
        return false;
    }
    _folder = pattern;
    _socket = inRuntimeFolder ? _folder + "/run/pulse/native" : _folder + "/native";
    for (const char* sub : {"/home", "/run", "/state"}) ::mkdir((_folder + sub).c_str(), 0700);
    // The daemon has a home of its own and so shares no cookie file with its clients; anonymous
    // access lets them in without one. The temporary stream closes at the end of the statement, so
    // the script is complete before launch() reads it.
    std::ofstream(_folder + "/server.pa") << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << _socket
                                           << "\nload-module module-null-sink sink_name=game_out\n";
    return true;
}

// Needs prepare() first. The mkdir makes "run/pulse" for a socket in the runtime folder; for the
// other place the folder exists already and the call changes nothing. On failure the daemon object
// stays, and the caller is the one to call stop().
bool PrivateSoundServer::launch() {
    const std::string log = _folder + "/server.log";
    ::mkdir(_socket.substr(0, _socket.rfind('/')).c_str(), 0700);
    _daemon = std::make_unique<ChildProcess>(
        kDaemon,
        std::vector<std::string>{"-n", "-F", _folder + "/server.pa", "--daemonize=no",
                                 // Gone ten seconds after its last client: a test program that dies
                                 // leaves no daemon behind (the session stays connected meanwhile).
                                 "--exit-idle-time=10",
                                 "--use-pid-file=no", "--disable-shm=yes", "--log-target=file:" + log},
        std::vector<std::string>{"HOME=" + _folder + "/home", "XDG_RUNTIME_DIR=" + _folder + "/run",
                                 "XDG_CONFIG_HOME=" + _folder + "/home", "PULSE_RUNTIME_PATH=" + _folder + "/run",
                                 "PULSE_STATE_PATH=" + _folder + "/state"},
        false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // A successful "info" shows that the socket is there and the server answers, which a started
    // process alone does not. The wait ends early if the daemon exits; the 15 seconds are checked
    // between tries.
    while (_daemon->started() && !_daemon->poll() && std::chrono::steady_clock::now() < deadline) {
        if (pactl("info") == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    _failure = "the PulseAudio daemon did not start: " + readFile(log);
    return false;
}

void PrivateSoundServer::crash() {
    if (_daemon) _daemon->kill();
}

bool PrivateSoundServer::restart() {
    if (!_daemon) return false;
    // launch() starts the new process before the old object is replaced, so the old daemon has to
    // be killed beforehand or both would want the same socket.
    crash();
    // The socket file stays behind a killed daemon; the new one replaces it.
    if (launch()) return true;
    stop();
    return false;
}

void PrivateSoundServer::suspend() const {
    if (_daemon) ::kill(_daemon->pid(), SIGSTOP);
}

void PrivateSoundServer::resume() const {
    if (_daemon) ::kill(_daemon->pid(), SIGCONT);
}

// May be called again, as the destructor does after an explicit stop: the daemon pointer and the
// folder name are both cleared, so a second call finds nothing to do.
void PrivateSoundServer::stop() {
    if (_daemon) {
        // A suspended daemon hears the end once it runs again.
        resume();
        if (!_daemon->poll()) _daemon->terminate();
        _daemon.reset();
    }
    if (!_folder.empty()) {
        std::error_code ignored;
        // The error_code form reports a failed removal without throwing, which matters because the
        // destructor comes through here.
        std::filesystem::remove_all(_folder, ignored);
        _folder.clear();
    }
}

// The command goes through a shell, so arguments is split into words and quoted by shell rules.
// Error text is joined to the output. The result is -1 when the pipe cannot be opened or the
// command ends by a signal, otherwise its exit status.
int PrivateSoundServer::pactl(const std::string& arguments, std::string* output) const {
    FILE* pipe = ::popen((std::string(kPactl) + " --server=" + address() + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // Reached after the output is read to its end, so pactl cannot be stuck on a full pipe while
    // this waits for it.
    const int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int PrivateSoundServer::loadModule(const std::string& arguments) const {
    std::string index;
    if (pactl("load-module " + arguments, &index) != 0) return -1;
    // pactl prints the new module's index on a line, so "24" and a newline give 24.
    return std::atoi(index.c_str());
}

// /dev/zero has no end, so the stream lasts as long as the process the caller now owns.
std::unique_ptr<ChildProcess> PrivateSoundServer::play(const std::string& role) const {
    return std::make_unique<ChildProcess>(
        kPacat,
        std::vector<std::string>{"--server=" + address(), "--playback", "--raw", "--property=media.role=" + role,
                                 "/dev/zero"},
        std::vector<std::string>{}, false);
}

std::vector<ServerStream> PrivateSoundServer::streamsOf(pid_t pid) const {
    std::string sinks, text;
    pactl("list short sinks", &sinks);
    // The long listing names a stream's sink by index alone. The short one gives both: a line
    // starting "0 game_out" makes "Sink: 0" resolve to game_out.
    std::map<std::string, std::string> sinkNames;  // index to name
    std::istringstream sinkLines(sinks);
    for (std::string line; std::getline(sinkLines, line);) {
        std::istringstream fields(line);
        std::string index, name;
        if (fields >> index >> name) sinkNames[index] = name;
    }
    pactl("list sink-inputs", &text);
    std::vector<ServerStream> all;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // An unindented header opens each stream, and the lines after it belong to that stream
        // until the next one. The number starts at offset 12, the length of "Sink Input #".
        if (line.rfind("Sink Input #", 0) == 0) {
            all.emplace_back();
            all.back().index = std::atoi(line.c_str() + 12);
            continue;
        }
        if (all.empty()) continue;
        ServerStream& stream = all.back();
        const std::string entry = trim(line);
        const size_t colon = entry.find(": "), equals = entry.find(" = ");
        // Whichever separator comes first decides. In media.name = "Level: 1" the equals sign is
        // at 10 and the colon at 19, so it is a property; in "Corked: no" there is only a colon,
        // so it is a field.
        if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
            std::string value = entry.substr(equals + 3);
            // Without the quotes, "1234" becomes 1234 and can match the process id compared below.
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            stream.properties[entry.substr(0, equals)] = value;
        } else if (entry.rfind("Sink: ", 0) == 0) {
            // An index missing from the table gives an empty name.
            stream.sink = sinkNames[entry.substr(6)];
        } else if (entry.rfind("Corked: ", 0) == 0) {
            stream.corked = entry.substr(8) == "yes";
        } else if (entry.rfind("Mute: ", 0) == 0) {
            stream.muted = entry.substr(6) == "yes";
        }
    }
    std::vector<ServerStream> found;
    for (const ServerStream& stream : all) {
        // A stream that carries no process id is left out.
        auto owner = stream.properties.find("application.process.id");
        if (owner != stream.properties.end() && owner->second == std::to_string(pid)) found.push_back(stream);
    }
    return found;
}

// The length is approximate: the recorder runs on until the size check sees enough, and the
// ten-second limit can end it with less.
std::vector<float> PrivateSoundServer::record(const std::string& sink, double seconds) const {
    const std::string file = _folder + "/recorded.raw";
    // Mono 16-bit samples at 44100 a second: 0.5 seconds is 22050 samples, or 44100 bytes. The
    // cast comes before the doubling, so the count is whole samples.
    const long bytes = static_cast<long>(seconds * 44100) * 2;
    {
        ChildProcess recorder(kPacat,
                              {"--server=" + address(), "--record", "--raw", "--format=s16le", "--channels=1",
                               "--rate=44100",
                               "--device=" + sink + ".monitor", file},
                              {}, false);
        // As much as asked for, unless the recorder is held off for long.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ignored;
        while (std::chrono::steady_clock::now() < deadline && !recorder.poll()) {
            const auto size = std::filesystem::file_size(file, ignored);
            // Until the recorder has made the file, file_size reports an error and its result
            // means nothing.
            if (!ignored && static_cast<long>(size) >= bytes) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Ended before the file is read, so the samples are not taken from a file still being
        // written.
        recorder.terminate();
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    // Dividing by 32768 maps -32768 to -1 and 16384 to 0.5. A lone byte at the end fails the read
    // and is dropped.
    int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample / 32768.0f);
    // Otherwise the next recording could find this one's size and stop too soon.
    std::filesystem::remove(file);
    return samples;
}

}  // namespace ge::test
