// make-sounds: synthesises every sound of the game and writes it as MP3.
//   make-sounds OUTPUT_DIR [FILE...]
// Without file names all 39 are made. The same program makes the same bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "sounds/Mp3Writer.h"
#include "sounds/SoundBook.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-sounds OUTPUT_DIR [FILE...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::string> files(argv + 2, argv + argc);
    if (files.empty()) files = synth::soundFiles();
    for (const std::string& file : files) {
        const synth::Sound sound = synth::makeSound(file);
        if (sound.channels == 0) {
            std::fprintf(stderr, "make-sounds: no recipe for %s\n", file.c_str());
            return 1;
        }
        // Effects favour size; the music keeps more of its detail.
        const double level = sound.channels == 2 ? 0.4 : 0.6;
        if (!synth::writeMp3(dir + "/" + file, sound.samples, sound.channels, level)) return 1;
    }
    return 0;
}
