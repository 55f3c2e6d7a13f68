#pragma once
// Image files decoded on worker threads ahead of the synchronous loads that
// will ask for them: reading, unwrapping (deciphering and inflating) and
// decoding run in parallel, and the thread that asks only takes the result.
// Files are started in the order they were given; decoded images that wait to
// be taken are held to a budget of bytes, beyond which the workers pause.
//
// The texture cache owns one while preloads are asked for (see
// TextureCache::preloadImages). add and take are for one thread (the main
// thread); the workers touch nothing but the files and the images they make.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ge {

class Image;

class ImagePreloader {
public:
    // What take found for a path.
    enum class Outcome {
        NOT_PRELOADED,  // never given, or taken already
        DECODED,
        FAILED,  // the file could not be read or decoded
    };

    // Decoded images waiting beside the textures already made raised the
    // start's peak memory; the workers keep up with the uploads all the same.
    static constexpr size_t kDefaultBudgetBytes = 24u << 20;

    // `workers` threads at most (0: one less than the cores this process may
    // run on, at least one); started as files are added.
    explicit ImagePreloader(unsigned workers = 0, size_t budgetBytes = kDefaultBudgetBytes);
    // Stops the workers after the file each is decoding and drops every image
    // not taken.
    ~ImagePreloader();
    ImagePreloader(const ImagePreloader&) = delete;
    ImagePreloader& operator=(const ImagePreloader&) = delete;

    // Queues the files at these full paths after those queued before; a path
    // already queued (or taken) is not queued again.
    void add(const std::vector<std::string>& fullPaths);
    // Whether the path is queued and not taken yet.
    bool has(const std::string& fullPath) const;
    // The image decoded from the file at fullPath, which the caller then owns
    // (and releases). Waits while a worker decodes it, and decodes it on the
    // calling thread when no worker has started it; with a single worker it
    // decodes the next queued file itself while it waits, when the budget
    // allows.
    Outcome take(const std::string& fullPath, Image** image);

    // Decoded images waiting to be taken, and their bytes.
    size_t heldImages() const;
    size_t heldBytes() const;

    // The cores this process may run on (its CPU affinity), at least 1.
    static unsigned availableCores();

private:
    enum class State { QUEUED, DECODING, DONE, TAKEN };
    struct Item {
        std::string path;
        State state = State::QUEUED;
        Image* image = nullptr;  // DONE: the decoded image, null when it failed
        size_t bytes = 0;
    };

    void work();
    // The first queued item, or none; with the lock held.
    Item* nextQueued();
    // Decodes one item that the caller has marked DECODING; takes and gives
    // back the lock around the work.
    void decode(Item* item, std::unique_lock<std::mutex>& lock);
    static Image* decodeFile(const std::string& fullPath);

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::unique_ptr<Item>> _items;  // in queue order
    std::unordered_map<std::string, Item*> _byPath;
    size_t _firstQueued = 0;  // no item before it is QUEUED
    size_t _heldImages = 0;
    size_t _heldBytes = 0;
    size_t _budgetBytes;
    unsigned _maxWorkers;
    bool _quit = false;
    std::vector<std::thread> _workers;
};

}  // namespace ge
