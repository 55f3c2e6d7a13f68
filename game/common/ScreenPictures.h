#pragma once
// The sprite sheets and picture files of the screen on show, held in the
// texture cache and the sprite-frame cache one screen at a time. A name that
// ends in ".plist" is a sheet (its texture is the one its metadata names,
// else the sheet's name with ".png"); any other name is a picture file.
//
// A change of screen asks for the coming screen's names once nothing draws
// the leaving screen any more (show): what the leaving screen held and the
// coming one does not is let go at once, what both hold stays as it is
// (never decoded again), and the coming screen's missing pictures start
// decoding on worker threads, in their order. load then adds them one after
// the other as their decoding ends, a slice of time at a time, and all that
// is left when asked to finish. Sheets and pictures added by others are not
// its to let go. Main thread only.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

// The lists one after the other (a screen's own names and its panels').
std::vector<std::string> joinPictures(std::initializer_list<std::vector<std::string>> lists);

class ScreenPictures {
public:
    // Lets go of the held names that are not among `names`, then holds
    // `names` (once each, in their order) and starts decoding those whose
    // texture is not cached.
    void show(const std::vector<std::string>& names);
    // Adds the held names not loaded yet, in their order, within `seconds`
    // of this thread's CPU time: only those whose decoding has ended, and
    // past the first only those whose upload the rest of the slice holds (by
    // the time the uploads before took for their size), unless `seconds` is
    // infinite (then every one, waiting for it). A name whose file is
    // missing is logged once and passed. True when none is left. The
    // texture cache's preloading is left to the caller to end
    // (TextureCache::endPreloading): other preloads may share it.
    bool load(double seconds);
    // Holds these names too (until the next show lets them go) and starts
    // decoding those not loaded; a later load adds them. For what a screen
    // finds it needs while it shows.
    void hold(const std::vector<std::string>& names);
    // What a purge of the caches dropped of the held names (frames of their
    // sheets, their textures) is decoded and loaded again, at once.
    void reload();

    const std::vector<std::string>& held() const { return _held; }
    // Whether the name's sheet is in the sprite-frame cache, or its picture
    // in the texture cache.
    bool isLoaded(const std::string& name);

private:
    // The full path of the name's texture; empty when its file (or its
    // sheet's) is missing. Remembered for the process's names.
    const std::string& texturePath(const std::string& name);
    // Lets go of a held name; its texture stays while `kept` names it.
    void release(const std::string& name, const std::vector<std::string>& keptTextures);
    // Starts decoding the textures of the held names not loaded.
    void preloadMissing();

    std::vector<std::string> _held;
    // _held before it are loaded or passed.
    size_t _next = 0;
    // What an upload took of this thread's time per byte, the last one
    // measured (one of kMeasuredBytes or more: a small one is mostly the
    // call's own cost).
    static constexpr size_t kMeasuredBytes = 64 * 1024;
    double _secondsPerByte = 0;
    std::unordered_map<std::string, std::string> _texturePaths;
};
