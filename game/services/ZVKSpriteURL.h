#pragma once
// A node that shows a picture from a web address, in practice a player's
// profile picture. Each picture is kept on disk in the cache directory (the
// writable directory's "upcache") under the MD5 digest of its address, so a
// picture once loaded shows at once; it is fetched again each time the node
// enters the stage, and a changed picture replaces the cached one.
//
// Only http and https addresses are fetched (redirects too); a reply larger
// than kMaxPictureBytes, or that is not a PNG, JPEG or WebP picture of at most
// kMaxPictureSide pixels a side, is refused and the cached picture stays. The
// node is placed as if its anchor were (0, 0): its picture is centred on the
// node's position and stretched to the node's size. Main thread only.
#include <cstddef>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "scene/Node.h"

namespace ge {
class Sprite;
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace ge

class ZVKSpriteURL : public ge::Node {
public:
    static constexpr size_t kMaxPictureBytes = 4 << 20;
    static constexpr int kMaxPictureSide = 4096;

    // An autoreleased node on the shared cache directory.
    static ZVKSpriteURL* create(const std::string& address, const ge::Size& size);

    // Always true. Shows the cached picture when there is one.
    bool init(const std::string& address, const ge::Size& size, const std::string& cacheDirectory);

    // The directory that new nodes keep their pictures in ("" for none).
    static void setCacheDirectory(const std::string& directory);
    static const std::string& getCacheDirectory();

    // Shows the cached picture; false when there is none.
    bool loadFromCache();
    // Fetches the picture; the node stays alive until the answer.
    void requestImage(const std::string& address);
    void onResponse(ge::network::HttpClient* client, ge::network::HttpResponse* response);
    // Stretches the picture to the node's size.
    void fitToSize();

    void onEnter() override;
    void onExit() override;

    const std::string& getAddress() const { return _address; }
    // The MD5 digest of the address, 32 lower-case hexadecimal digits.
    const std::string& getCacheName() const { return _cacheName; }
    // Ends in "/", or is empty.
    const std::string& getCacheDirectoryOfNode() const { return _cacheDirectory; }
    ge::Sprite* getPicture() const { return _picture.get(); }

protected:
    ZVKSpriteURL() = default;
    ~ZVKSpriteURL() override;

private:
    // The bytes as a cache file; false (logged) when they are refused.
    bool storePicture(const std::vector<char>& bytes);

    std::string _address;
    std::string _cacheName;
    std::string _cacheDirectory;
    bool _onStage = false;
    ge::RefPtr<ge::Sprite> _picture;
};
