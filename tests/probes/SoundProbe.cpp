// ge-sound-probe FILE: the game's sound in a program of its own, for the
// sound server's tests. The engine's audio manager plays the file as looping
// music (through the process's connection to the sound server, else through
// OpenAL's own output while no server answers) and the main run loop turns,
// where the audio session hears the system's news. It prints "started" once
// the music has been asked for, and runs until it is ended.
#include <cstdio>

#include "audio/GSAudioManager.h"
#include "director/Director.h"
#include "platform/linux/sound/AudioEnvironment.h"
#include "platform/linux/app/RunLoop.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    ge::prepareAudioEnvironment({"Quorvel Varn", "quorvel-varn", "quorvel-varn"});
    ge::Director::install();
    ge::GSAudioManager::sharedManager()->playBackgroundMusic(argv[1], true);
    std::printf("started\n");
    std::fflush(stdout);
    for (;;) ge::RunLoop::main()->runOnce(100000);
}
