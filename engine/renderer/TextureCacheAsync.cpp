// The texture cache's asynchronous path: the loader thread decodes, the main
// thread makes one texture per frame and calls back.
#include "base/Services.h"
#include "base/Scheduler.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

// A cached texture is handed to the callback before this returns, so callers must be ready for
// both orders. Otherwise the request goes through _requestQueue to loadImage, comes back in
// _resultQueue and ends in addImageAsyncCallback, which deletes it.
void TextureCache::addImageAsync(const std::string& path, const Callback& callback) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    auto it = _textures.find(fullPath);
    if (it != _textures.end()) {
        if (callback) callback(it->second);
        return;
    }

    {
        // A loader that ended (after waitForQuit) is joined and replaced.
        std::unique_lock<std::mutex> lock(_requestQueueMutex);
        const bool ended = _loaderEnded;
        lock.unlock();
        if (_loadingThread.joinable() && ended) _loadingThread.join();
        if (!_loadingThread.joinable()) {
            lock.lock();
            // Cleared before the thread starts: a _needQuit left by waitForQuit would let the new
            // loader end on the still empty queue, before the request below is pushed.
            _needQuit = false;
            _loaderEnded = false;
            lock.unlock();
            _loadingThread = std::thread(&TextureCache::loadImage, this);
        }
    }

    // The first outstanding request schedules the per-frame step; further ones only raise the
    // count. stopScheduling gives back the scheduler's reference when the count returns to 0.
    if (_asyncRefCount == 0) {
        _scheduler = Services::getInstance()->getScheduler();
        if (_scheduler) {
            _scheduler->retain();
            _scheduler->schedule(GE_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallback), this, 0.0f, false);
        }
    }
    ++_asyncRefCount;

    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.push_back(new AsyncRequest{fullPath, callback});
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage() {
    for (;;) {
        AsyncRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            // The queue is tested before the quit flag below, so a loader told to quit still works
            // off every queued request. The lock is held only while taking a request, not while
            // decoding.
            _sleepCondition.wait(lock, [this] { return !_requestQueue.empty() || _needQuit; });
            if (_requestQueue.empty()) {
                _loaderEnded = true;
                return;
            }
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        bool decode = true;
        {
            std::lock_guard<std::mutex> lock(_resultQueueMutex);
            for (const AsyncResult* pending : _resultQueue) {
                // Two queued requests for one file need one decoding: the second gets a null
                // image, and because results are handled in order, it finds the texture that the
                // first one put in the map. If the first failed, both callbacks get null.
                if (pending->request->fullPath == request->fullPath) {
                    decode = false;
                    break;
                }
            }
        }
        if (decode && isKeyCached(request->fullPath)) decode = false;

        Image* image = nullptr;
        if (decode) {
            image = new Image();
            if (!image->initWithImageFileThreadSafe(request->fullPath)) {
                image->release();
                image = nullptr;
            }
        }
        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        // Pushed even without an image, since each accepted request needs a result to bring
        // _asyncRefCount down again.
        _resultQueue.push_back(new AsyncResult{request, image});
    }
}

void TextureCache::addImageAsyncCallback(float /*dt*/) {
    AsyncResult* result = nullptr;
    {
        std::lock_guard<std::mutex> lock(_resultQueueMutex);
        if (_resultQueue.empty()) return;
        result = _resultQueue.front();
        _resultQueue.pop_front();
    }
    AsyncRequest* request = result->request;
    Image* image = result->image;

    // A texture cached meanwhile (by a synchronous load) wins: the map keeps
    // one entry per key.
    Texture2D* texture = nullptr;
    auto it = _textures.find(request->fullPath);
    if (it != _textures.end()) {
        texture = it->second;
    } else if (image) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            cacheTexture(request->fullPath, texture);
            // The cache owns the reference from new. This extra one, given to the autorelease
            // pool, keeps the texture alive if the callback removes it from the cache.
            texture->retain();
            texture->autorelease();
        } else {
            texture->release();
            texture = nullptr;
        }
    }

    // Runs with no lock held and the result already off the queue, so the callback may itself call
    // addImageAsync or the unbind methods.
    if (request->callback) request->callback(texture);

    if (image) image->release();
    delete request;
    delete result;

    // Counted down after the callback: if that requests another load, the count goes from 1 to 2
    // and back to 1, and the step stays scheduled.
    if (--_asyncRefCount == 0) stopScheduling();
}

void TextureCache::stopScheduling() {
    if (_scheduler == nullptr) return;
    _scheduler->unschedule(GE_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallback), this);
    _scheduler->release();
    _scheduler = nullptr;
}

void TextureCache::unbindImageAsync(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    std::lock_guard<std::mutex> lock(_resultQueueMutex);
    // Only the first matching result is changed. Requests still queued or being decoded are not in
    // this queue and keep their callbacks.
    for (AsyncResult* result : _resultQueue) {
        if (result->request->fullPath == fullPath) {
            result->request->callback = nullptr;
            break;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    std::lock_guard<std::mutex> lock(_resultQueueMutex);
    for (AsyncResult* result : _resultQueue) result->request->callback = nullptr;
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        // Set under the mutex so that the loader cannot test its condition, miss the notification
        // and then sleep on, which would block the join. Finished results stay queued for the main
        // thread.
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread.joinable()) _loadingThread.join();
}

}  // namespace ge
