/*
 * Looks for the movie module in a list of folders, opens the first one that offers the entry
 * point, and gathers the reasons of the folders that failed into one message.
 */
#include "platform/linux/movie/MovieMediaModule.h"

#include <dlfcn.h>

#include <mutex>

#include "files/LinuxPaths.h"

namespace ge {

const char* const kMovieModuleFile = "libge_movie_media.so";

MovieMediaFactory loadMovieModule(const std::vector<std::string>& folders, std::string& error) {
    std::string reasons;
    for (const std::string& folder : folders) {
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        path += kMovieModuleFile;
        // Stands as the reason when the module opens but lacks the entry point; when dlopen itself
        // fails, the text of dlerror replaces it.
        std::string reason = path + ": no " + kMovieMediaFactory;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) {
            if (auto factory = reinterpret_cast<MovieMediaFactory>(::dlsym(module, kMovieMediaFactory))) return factory;
            ::dlclose(module);
        } else if (const char* text = ::dlerror()) {
            reason = text;
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += reason;
    }
    error = std::string("the movie module ") + kMovieModuleFile + " cannot be loaded (" +
            (reasons.empty() ? "no folder to look in" : reasons) + ")";
    return nullptr;
}

MovieMediaFactory movieModule(std::string& error) {
    static std::once_flag once;
    static MovieMediaFactory factory = nullptr;
    static std::string failure;
    // The outcome is kept either way: after a failure later calls do not look again, they copy the
    // same text into `error`.
    std::call_once(once, [] {
        std::vector<std::string> folders{executableDirectory()};
#ifdef GE_MOVIE_MODULE_DIR
        const std::string built = absoluteDirectory(GE_MOVIE_MODULE_DIR);
        // The same folder twice would only repeat its reason in the message.
        if (built != folders.front()) folders.push_back(built);
#endif
        factory = loadMovieModule(folders, failure);
    });
    if (!factory) error = failure;
    return factory;
}

}  // namespace ge
