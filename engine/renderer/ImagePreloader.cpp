/*
 * Decodes image files ahead of time on a few threads that share one mutex and one condition
 * variable. An item goes from QUEUED through READING, READ, DECODING and DONE to TAKEN: add queues
 * it, a worker picks it with nextWork and carries it through read and decode, and take hands the
 * image over. The thread inside take runs the same read and decode when no worker has claimed the
 * item. The lock is dropped around the slow file and decoding work, so a state changed before the
 * drop is what claims an item.
 */
#include "renderer/ImagePreloader.h"

#include <sched.h>

#include <algorithm>

#include "files/FileUtils.h"
#include "gl/Configuration.h"
#include "renderer/Image.h"

namespace ge {

unsigned ImagePreloader::availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can name fewer cores than the device has. When it can't be read,
    // hardware_concurrency stands in, which may itself report 0, hence the lower bound.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned ImagePreloader::defaultWorkers() {
    // One core is left for the calling thread: 8 cores give min(3, 7) = 3 workers, 2 give 1, and 1
    // gives max(1, 0) = 1. availableCores is at least 1, so the unsigned subtraction can't wrap.
    return std::min(kMaxDefaultWorkers, std::max(1u, availableCores() - 1));
}

ImagePreloader::ImagePreloader(unsigned workers, size_t budgetBytes)
    : _budgetBytes(budgetBytes), _maxWorkers(workers > 0 ? workers : defaultWorkers()) {
    // What the readers consult exists before a worker runs: the
    // configuration is made on first use, on this thread.
    Configuration::getInstance();
    Texture2D::getPixelFormatInfoMap();
}

ImagePreloader::~ImagePreloader() {
    {
        // Set under the lock, so that a worker can't test _quit, miss the change and then sleep
        // through the notification.
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _changed.notify_all();
    for (std::thread& worker : _workers) worker.join();
    // With the workers joined, no lock is needed here. Taken and failed items hold a null image
    // and are skipped.
    for (const auto& item : _items) {
        if (item->image) item->image->release();
    }
}

void ImagePreloader::add(const std::vector<std::string>& fullPaths) {
    // The workers read through the file layer, which is made on first use:
    // here, on this thread, not by two workers at once.
    FileUtils::getInstance();
    std::lock_guard<std::mutex> lock(_mutex);
    for (const std::string& path : fullPaths) {
        // _byPath keeps its entry after a take, so a path is queued once in the preloader's
        // lifetime.
        if (path.empty() || _byPath.count(path)) continue;
        _items.push_back(std::make_unique<Item>());
        _items.back()->path = path;
        // The map's raw pointers stay valid while _items grows, because the vector moves the
        // unique_ptrs and not the items.
        _byPath.emplace(path, _items.back().get());
    }
    // An upper bound: items started since nextWork last moved _firstQueued still count. With 5
    // items, _firstQueued at 2 and a limit of 3, up to 3 threads exist after the loop.
    const size_t queued = _items.size() - _firstQueued;
    while (_workers.size() < _maxWorkers && _workers.size() < queued) _workers.emplace_back(&ImagePreloader::work, this);
    _changed.notify_all();
}

bool ImagePreloader::has(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _byPath.find(fullPath);
    return it != _byPath.end() && it->second->state != State::TAKEN;
}

bool ImagePreloader::isDecoded(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _byPath.find(fullPath);
    return it != _byPath.end() && it->second->state == State::DONE;
}

size_t ImagePreloader::decodedBytes(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _byPath.find(fullPath);
    return it != _byPath.end() && it->second->state == State::DONE ? it->second->bytes : 0;
}

size_t ImagePreloader::heldImages() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _heldImages;
}

size_t ImagePreloader::heldBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _heldBytes;
}

bool ImagePreloader::settled() const {
    std::lock_guard<std::mutex> lock(_mutex);
    bool queued = false;
    for (const auto& item : _items) {
        // An item under way means more is to come. A READ item that doesn't fit counts as at rest,
        // since only a take can change that.
        if (item->state == State::READING || item->state == State::DECODING) return false;
        if (item->state == State::READ && fits(*item)) return false;
        queued = queued || item->state == State::QUEUED;
    }
    // As nextWork: a queued file is started while nothing waits and the
    // budget has room.
    return !queued || _waiting > 0 || _heldBytes + _reservedBytes >= _budgetBytes;
}

bool ImagePreloader::fits(const Item& item) const {
    // With a budget of 24 MiB and 20 counted, a reservation of 4 fits and one of 5 waits. The test
    // of counted against the budget comes first, so the subtraction can't wrap; a count of 0 lets
    // through a picture larger than the whole budget.
    const size_t counted = _heldBytes + _reservedBytes;
    return item.wanted || counted == 0 || (counted <= _budgetBytes && item.reserved <= _budgetBytes - counted);
}

ImagePreloader::Item* ImagePreloader::nextWork() {
    // Files already read go first, in queue order, which frees their bytes; one that doesn't fit
    // is passed over for a later, smaller one.
    if (_waiting > 0) {
        for (size_t i = 0; i < _items.size(); ++i) {
            Item* item = _items[i].get();
            if (item->state == State::READ && fits(*item)) return item;
        }
    }
    // One file read ahead at a time, and only while the budget has room.
    if (_reading > 0 || _waiting > 0 || _heldBytes + _reservedBytes >= _budgetBytes) return nullptr;
    while (_firstQueued < _items.size() && _items[_firstQueued]->state != State::QUEUED) ++_firstQueued;
    // Items after the first queued one may have been taken out of turn.
    for (size_t i = _firstQueued; i < _items.size(); ++i) {
        if (_items[i]->state == State::QUEUED) return _items[i].get();
    }
    return nullptr;
}

void ImagePreloader::work() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        Item* item = nullptr;
        // nextWork only chooses, it marks nothing. The lock stays held from its answer until
        // workOn changes the item's state, so two threads can't get the same item.
        _changed.wait(lock, [&] { return _quit || (item = nextWork()) != nullptr; });
        if (_quit) return;
        workOn(item, lock);
    }
}

void ImagePreloader::workOn(Item* item, std::unique_lock<std::mutex>& lock) {
    if (item->state == State::QUEUED) {
        item->state = State::READING;
        ++_reading;
        read(item, lock);
    } else {
        decode(item, lock);
    }
}

void ImagePreloader::read(Item* item, std::unique_lock<std::mutex>& lock) {
    // The path is read without the lock, which works because it doesn't change after add.
    lock.unlock();
    Data file = FileUtils::getInstance()->getDataFromFile(item->path);
    // A header that tells nothing reserves the whole budget.
    size_t reserved = file.isNull() ? 0 : Image::predictDataLen(file.getBytes(), file.getSize());
    // Reserving the whole budget makes such a file wait until nothing is held or reserved, unless
    // a take wants it.
    if (reserved == 0 && !file.isNull()) reserved = _budgetBytes;
    lock.lock();
    --_reading;
    item->file = std::move(file);
    item->reserved = reserved;
    item->state = State::READ;
    // While this count is above 0, nextWork starts no further file, so unread files don't pile up
    // behind a full budget.
    ++_waiting;
    // The lock is still held from the count above, so decode can take the item on directly and
    // lower _waiting again.
    if (!_quit && fits(*item)) {
        decode(item, lock);
    } else {
        _changed.notify_all();
    }
}

void ImagePreloader::decode(Item* item, std::unique_lock<std::mutex>& lock) {
    --_waiting;
    item->state = State::DECODING;
    _reservedBytes += item->reserved;
    // Moved out of the item so that the file's bytes can be freed below without the lock.
    Data file = std::move(item->file);
    lock.unlock();
    auto* image = new Image();
    if (!image->initWithFileBytes(item->path, file.getBytes(), file.getSize())) {
        image->release();
        image = nullptr;
    }
    file = Data();
    lock.lock();
    // The estimate is replaced by the real size within one hold of the lock, so no other thread
    // sees the image counted twice or not at all.
    _reservedBytes -= item->reserved;
    item->image = image;
    item->bytes = image ? size_t(image->getDataLen()) : 0;
    item->state = State::DONE;
    // A failed item counts here too, with 0 bytes, until take lowers the count again.
    ++_heldImages;
    _heldBytes += item->bytes;
    _changed.notify_all();
}

ImagePreloader::Outcome ImagePreloader::take(const std::string& fullPath, Image** image) {
    *image = nullptr;
    std::unique_lock<std::mutex> lock(_mutex);
    auto it = _byPath.find(fullPath);
    if (it == _byPath.end() || it->second->state == State::TAKEN) return Outcome::NOT_PRELOADED;
    Item* item = it->second;
    // Asked for now: no budget holds it back.
    item->wanted = true;
    _changed.notify_all();
    // Each pass looks at the state afresh, because reading, decoding and waiting all give up the
    // lock. A QUEUED item is normally read and decoded within one pass, since wanted makes it fit,
    // and handed over in the next.
    for (;;) {
        switch (item->state) {
            case State::DONE:
                item->state = State::TAKEN;
                --_heldImages;
                _heldBytes -= item->bytes;
                *image = item->image;
                // The caller owns the image from here; clearing the pointer keeps the destructor
                // from releasing it again.
                item->image = nullptr;
                _changed.notify_all();  // the budget has room again
                return *image ? Outcome::DECODED : Outcome::FAILED;
            case State::QUEUED:
                item->state = State::READING;
                // Taken out of turn and without nextWork's limits, so this read can run beside a
                // worker's.
                ++_reading;
                read(item, lock);
                break;
            case State::READ:
                decode(item, lock);
                break;
            default: {
                // A worker works on it. With a single worker this thread
                // shares the queue meanwhile; with more, it stays free for
                // the image it waits for.
                Item* next = _maxWorkers == 1 ? nextWork() : nullptr;
                if (next) {
                    workOn(next, lock);
                } else {
                    // No predicate is needed: a wake meant for another item only leads to one more
                    // look at the state.
                    _changed.wait(lock);
                }
                break;
            }
        }
    }
}

}  // namespace ge
