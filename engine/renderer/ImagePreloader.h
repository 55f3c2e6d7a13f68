#pragma once
// Image files decoded on worker threads ahead of the synchronous loads that
// will ask for them: reading, unwrapping (deciphering and inflating) and
// decoding run in parallel, and the thread that asks only takes the result.
// Files are started in the order they were given. Decoded images wait to be
// taken within a budget of bytes: a worker reads a file, reserves the bytes
// its header says the decoded image will hold, and decodes it only when the
// reservation fits beside what is held and reserved already (or when nothing
// is, or the file is being asked for); so what waits never passes the
// budget by more than one picture that alone is larger.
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

#include "base/Data.h"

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
    // More workers than this brought the game's first frame no sooner (1 to
    // 7 measured on 8 cores): the thread that uploads is the limit, and more
    // decoding beside it only competes with it for the memory system.
    static constexpr unsigned kMaxDefaultWorkers = 3;

    // `workers` threads at most (0: one less than the cores this process may
    // run on, at least one and at most kMaxDefaultWorkers); started as files
    // are added.
    explicit ImagePreloader(unsigned workers = 0, size_t budgetBytes = kDefaultBudgetBytes);
    // Stops the workers after the file each is working on and drops every
    // image not taken.
    ~ImagePreloader();
    ImagePreloader(const ImagePreloader&) = delete;
    ImagePreloader& operator=(const ImagePreloader&) = delete;

    // Queues the files at these full paths after those queued before; a path
    // already queued (or taken) is not queued again.
    void add(const std::vector<std::string>& fullPaths);
    // Whether the path is queued and not taken yet.
    bool has(const std::string& fullPath) const;
    // Whether the path is queued and its decoding has ended (decoded, or
    // failed), so that take answers without waiting.
    bool isDecoded(const std::string& fullPath) const;
    // The bytes of the image decoded from the path, not taken yet; 0 when
    // there is none (yet).
    size_t decodedBytes(const std::string& fullPath) const;
    // The image decoded from the file at fullPath, which the caller then owns
    // (and releases). Waits while a worker works on it, and decodes it on
    // the calling thread when no worker has started it; with a single worker
    // it works on the queue itself while it waits.
    Outcome take(const std::string& fullPath, Image** image);

    // Decoded images waiting to be taken, and their bytes.
    size_t heldImages() const;
    size_t heldBytes() const;
    // No worker has work it may do now: every file is decoded or taken, or
    // waits for room in the budget.
    bool settled() const;

    // The workers a preloader made with 0 starts at most.
    static unsigned defaultWorkers();
    // The cores this process may run on (its CPU affinity), at least 1.
    static unsigned availableCores();

private:
    enum class State {
        QUEUED,
        READING,   // a thread reads its file
        READ,      // its bytes wait for room in the budget
        DECODING,  // its reservation is counted
        DONE,
        TAKEN,
    };
    struct Item {
        std::string path;
        State state = State::QUEUED;
        Data file;               // READ: the file's bytes
        size_t reserved = 0;     // READ, DECODING: the bytes the header foretells
        Image* image = nullptr;  // DONE: the decoded image, null when it failed
        size_t bytes = 0;        // DONE: the bytes the image holds
        bool wanted = false;     // a take waits for it: it is decoded whatever the budget
    };

    void work();
    // The next piece of work, with the lock held: a read file whose
    // reservation fits, else (while nothing else is read or waits and the
    // budget has room) the first queued file; none when there is none.
    Item* nextWork();
    // Does that piece of work; takes and gives back the lock around it.
    void workOn(Item* item, std::unique_lock<std::mutex>& lock);
    // Whether an item's reservation may be counted now.
    bool fits(const Item& item) const;
    // Reads an item that the caller has marked READING; then decodes it when
    // its reservation fits, or leaves it READ. Takes and gives back the lock.
    void read(Item* item, std::unique_lock<std::mutex>& lock);
    // Decodes a READ item whose reservation fits.
    void decode(Item* item, std::unique_lock<std::mutex>& lock);

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::unique_ptr<Item>> _items;  // in queue order
    std::unordered_map<std::string, Item*> _byPath;
    size_t _firstQueued = 0;  // no item before it is QUEUED
    size_t _heldImages = 0;
    size_t _heldBytes = 0;
    size_t _reservedBytes = 0;  // of the items being decoded
    unsigned _reading = 0;      // items READING
    unsigned _waiting = 0;      // items READ
    size_t _budgetBytes;
    unsigned _maxWorkers;
    bool _quit = false;
    std::vector<std::thread> _workers;
};

}  // namespace ge
