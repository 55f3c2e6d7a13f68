#include "renderer/ImagePreloader.h"

#include <sched.h>

#include <algorithm>

#include "base/Configuration.h"
#include "platform/FileUtils.h"
#include "renderer/Image.h"

namespace ge {

unsigned ImagePreloader::availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

ImagePreloader::ImagePreloader(unsigned workers, size_t budgetBytes)
    : _budgetBytes(budgetBytes), _maxWorkers(workers > 0 ? workers : std::max(1u, availableCores() - 1)) {
    // What the readers consult exists before a worker runs: the
    // configuration is made on first use, on this thread.
    Configuration::getInstance();
    Texture2D::getPixelFormatInfoMap();
}

ImagePreloader::~ImagePreloader() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _changed.notify_all();
    for (std::thread& worker : _workers) worker.join();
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
        if (path.empty() || _byPath.count(path)) continue;
        _items.push_back(std::make_unique<Item>());
        _items.back()->path = path;
        _byPath.emplace(path, _items.back().get());
    }
    const size_t queued = _items.size() - _firstQueued;
    while (_workers.size() < _maxWorkers && _workers.size() < queued) _workers.emplace_back(&ImagePreloader::work, this);
    _changed.notify_all();
}

bool ImagePreloader::has(const std::string& fullPath) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _byPath.find(fullPath);
    return it != _byPath.end() && it->second->state != State::TAKEN;
}

size_t ImagePreloader::heldImages() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _heldImages;
}

size_t ImagePreloader::heldBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _heldBytes;
}

ImagePreloader::Item* ImagePreloader::nextQueued() {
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
        _changed.wait(lock, [this] { return _quit || (_heldBytes < _budgetBytes && nextQueued() != nullptr); });
        if (_quit) return;
        Item* item = nextQueued();
        item->state = State::DECODING;
        decode(item, lock);
    }
}

void ImagePreloader::decode(Item* item, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    Image* image = decodeFile(item->path);
    lock.lock();
    item->image = image;
    item->bytes = image ? size_t(image->getDataLen()) : 0;
    item->state = State::DONE;
    ++_heldImages;
    _heldBytes += item->bytes;
    _changed.notify_all();
}

Image* ImagePreloader::decodeFile(const std::string& fullPath) {
    auto* image = new Image();
    if (!image->initWithImageFileThreadSafe(fullPath)) {
        image->release();
        return nullptr;
    }
    return image;
}

ImagePreloader::Outcome ImagePreloader::take(const std::string& fullPath, Image** image) {
    *image = nullptr;
    std::unique_lock<std::mutex> lock(_mutex);
    auto it = _byPath.find(fullPath);
    if (it == _byPath.end() || it->second->state == State::TAKEN) return Outcome::NOT_PRELOADED;
    Item* item = it->second;
    for (;;) {
        switch (item->state) {
            case State::DONE:
                item->state = State::TAKEN;
                --_heldImages;
                _heldBytes -= item->bytes;
                *image = item->image;
                item->image = nullptr;
                _changed.notify_all();  // the budget has room again
                return *image ? Outcome::DECODED : Outcome::FAILED;
            case State::QUEUED:
                item->state = State::DECODING;
                decode(item, lock);
                break;
            default: {
                // A worker decodes it. With a single worker this thread
                // shares the queue meanwhile; with more, it stays free for
                // the image it waits for.
                Item* next = _maxWorkers == 1 && _heldBytes < _budgetBytes ? nextQueued() : nullptr;
                if (next) {
                    next->state = State::DECODING;
                    decode(next, lock);
                } else {
                    _changed.wait(lock);
                }
                break;
            }
        }
    }
}

}  // namespace ge
