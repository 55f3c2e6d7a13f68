#pragma once
// The process-wide cache of textures by key: a file's full path, or any key
// the caller gives for an image in memory. Every file is decoded and uploaded
// once; later requests get the cached texture. The cache holds one reference
// to each texture; a texture nobody else holds has a reference count of 1.
//
// Asynchronous loads decode on one loader thread; the main thread turns the
// decoded images into textures, at most one per frame, and calls back. Every
// public operation is for the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Image;
class ImagePreloader;
class Scheduler;
class Texture2D;

class TextureCache : public Ref {
public:
    using Callback = std::function<void(Texture2D*)>;

    TextureCache();
    // Stops and joins the loader thread when one runs, then releases every
    // texture.
    ~TextureCache() override;

    virtual std::string getDescription() const;

    // The texture of the file found for path: cached, or decoded and
    // uploaded now. Null when the file cannot be found, decoded or uploaded.
    Texture2D* addImage(const std::string& path);
    // The texture cached under key, or a new one made from the image (which
    // the caller keeps) and cached under key.
    Texture2D* addImage(Image* image, const std::string& key);
    // The texture cached under key, or this texture (one drawn on the GPU,
    // such as a render texture's), retained and cached under key.
    Texture2D* addTexture(Texture2D* texture, const std::string& key);

    // Decodes the files found for these paths on worker threads, ahead of the
    // addImage calls that will ask for them: such a call then only uploads
    // the decoded image. Files already cached are left out; a call while
    // preloads are pending queues its files after theirs.
    void preloadImages(const std::vector<std::string>& paths);
    bool isPreloading() const { return _preloader != nullptr; }
    // Whether the file at this full path is preloaded and its decoding has
    // not ended yet: addImage would wait for it.
    bool isPreloadPending(const std::string& fullPath) const;
    // The bytes of the preloaded file's decoded image that addImage would
    // upload; 0 while there is none.
    size_t preloadedBytes(const std::string& fullPath) const;
    // Drops the preloaded images that no addImage took and ends the workers.
    void endPreloading();

    // Decodes the file on the loader thread; the callback gets the texture
    // (null when the file failed) on a later frame, or at once when the file
    // is already cached.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    // Skips the callback of the finished load of path still waiting for its
    // frame; the texture is still made and cached.
    virtual void unbindImageAsync(const std::string& path);
    // Skips the callbacks of every finished load waiting for its frame.
    virtual void unbindAllImageAsync();

    // The entry under key, else under the key's full path, else null.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Releases and forgets the entry under key (or the key's full path).
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();

    // One line per cached texture, then the totals.
    std::string getCachedTextureInfo() const;

    // Tells the loader thread to finish the queued requests and quit, and
    // joins it. Safe to call at any time, also more than once.
    void waitForQuit();

    // Asynchronous requests accepted and not yet called back.
    int getAsyncRefCount() const { return _asyncRefCount; }

private:
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct AsyncRequest {
        std::string fullPath;
        Callback callback;
    };
    struct AsyncResult {
        AsyncRequest* request;
        Image* image;  // null when decoding was skipped or failed
    };

    // The loader thread's loop.
    void loadImage();
    // The per-frame main-thread step: one result into one texture.
    void addImageAsyncCallback(float dt);

    void cacheTexture(const std::string& key, Texture2D* texture);
    void eraseEntry(std::unordered_map<std::string, Texture2D*>::iterator it);
    bool isKeyCached(const std::string& key);
    void stopScheduling();

    std::thread _loadingThread;
    std::deque<AsyncRequest*> _requestQueue;  // guarded by _requestQueueMutex
    std::deque<AsyncResult*> _resultQueue;    // guarded by _resultQueueMutex
    std::mutex _requestQueueMutex;
    std::mutex _resultQueueMutex;
    // Wakes the loader; waited on with _requestQueueMutex, which producers
    // hold while they append or ask to quit.
    std::condition_variable _sleepCondition;
    bool _needQuit = false;       // guarded by _requestQueueMutex
    bool _loaderEnded = false;    // guarded by _requestQueueMutex
    int _asyncRefCount = 0;
    Scheduler* _scheduler = nullptr;  // retained while the step is scheduled

    std::unique_ptr<ImagePreloader> _preloader;

    std::unordered_map<std::string, Texture2D*> _textures;
    // The keys of _textures, for the loader thread, which must not read the
    // map itself.
    std::unordered_set<std::string> _cachedKeys;  // guarded by _cachedKeysMutex
    std::mutex _cachedKeysMutex;
};

}  // namespace ge
