/*
 * Shows a picture from disk first and refreshes it from the web. init tries the cache file;
 * entering the stage sends a request, and its answer is checked, decoded and written over that
 * file before the sprite is built again from it. The file is thus the only way from the network to
 * the screen: downloaded bytes are never shown directly, and a node without a cache directory
 * shows nothing.
 */
#include "services/ZVKSpriteURL.h"

#include "director/Director.h"
#include "base/Log.h"
#include "network/HttpClient.h"
#include "files/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/TextureCache.h"
#include "services/MD5.h"
#include "services/PictureBytes.h"
#include "services/WebForm.h"
#include "sprites/Sprite.h"

namespace {

// Built on first use, so it can be set from any start-up code. Nodes copy the value when they are
// created, so a later change does not reach existing ones.
std::string& sharedCacheDirectory() {
    static std::string directory;
    return directory;
}

bool isWebAddress(const std::string& address) {
    web::Address parts;
    // The parser gives the scheme in lower case, so "HTTP" passes as well.
    return web::parseAddress(address, &parts) && (parts.scheme == "http" || parts.scheme == "https") &&
           !parts.host.empty();
}

}  // namespace

ZVKSpriteURL* ZVKSpriteURL::create(const std::string& address, const ge::Size& size) {
    auto* node = new ZVKSpriteURL();
    node->init(address, size, sharedCacheDirectory());
    node->autorelease();
    return node;
}

ZVKSpriteURL::~ZVKSpriteURL() = default;

void ZVKSpriteURL::setCacheDirectory(const std::string& directory) { sharedCacheDirectory() = directory; }

const std::string& ZVKSpriteURL::getCacheDirectory() { return sharedCacheDirectory(); }

bool ZVKSpriteURL::init(const std::string& address, const ge::Size& size, const std::string& cacheDirectory) {
    // Stored as they are: the anchor offset in points stays (0, 0), so the
    // picture, a child at the origin, is centred on the node's position.
    _contentSize = size;
    _anchorPoint = ge::Vec2(0.5f, 0.5f);
    _address = address;
    // A digest makes a file name of fixed length without any "/" from the address.
    _cacheName = md5(address);
    _cacheDirectory = cacheDirectory;
    if (!_cacheDirectory.empty() && _cacheDirectory.back() != '/') _cacheDirectory += '/';
    loadFromCache();
    return true;
}

bool ZVKSpriteURL::loadFromCache() {
    if (_cacheDirectory.empty()) return false;
    const std::string path = _cacheDirectory + _cacheName;
    if (!ge::FileUtils::getInstance()->isFileExist(path)) return false;
    // The old sprite goes only once a file is known to exist; a missing file leaves the node as it
    // was.
    if (_picture) {
        removeChild(_picture.get(), true);
        _picture.reset();
    }
    ge::Sprite* sprite = ge::Sprite::create(path);
    if (!sprite) {
        ge::log("ZVKSpriteURL: the cached picture %s cannot be shown", path.c_str());
        return false;
    }
    _picture = sprite;
    addChild(sprite);
    fitToSize();
    return true;
}

void ZVKSpriteURL::fitToSize() {
    if (!_picture) return;
    const ge::Size& picture = _picture->getContentSize();
    // Keeps the divisions below from dividing by zero.
    if (picture.width <= 0 || picture.height <= 0) return;
    // Each axis is scaled on its own, so proportions may change: a 200 x 100 picture on a 50 x 50
    // node gets the scales 0.25 and 0.5.
    _picture->setScaleX(_contentSize.width / picture.width);
    _picture->setScaleY(_contentSize.height / picture.height);
}

void ZVKSpriteURL::onEnter() {
    Node::onEnter();
    _onStage = true;
    // Sent even when a cached picture is already showing, since the picture behind the address may
    // have changed.
    if (!_address.empty()) requestImage(_address);
}

void ZVKSpriteURL::onExit() {
    _onStage = false;
    Node::onExit();
}

void ZVKSpriteURL::requestImage(const std::string& address) {
    if (!isWebAddress(address)) {
        ge::log("ZVKSpriteURL: \"%s\" is not fetched: only http and https pictures are", address.c_str());
        return;
    }
    ge::network::HttpClient* client = ge::network::HttpClient::getInstance();
    if (!client) return;
    auto* request = new ge::network::HttpRequest();
    request->setRequestType(ge::network::HttpRequest::Type::GET);
    request->setUrl(address);
    // 4 << 20 is 4,194,304 bytes.
    request->setMaxResponseSize(kMaxPictureBytes);
    // The request holds one reference to the node until it is done with,
    // answered or not.
    request->setResponseCallback(
        [self = ge::RefPtr<ZVKSpriteURL>(this)](ge::network::HttpClient* from, ge::network::HttpResponse* response) {
            self->onResponse(from, response);
        });
    client->send(request);
    // Gives up the reference from new; from here on the request lives only as long as others hold
    // it.
    request->release();
}

void ZVKSpriteURL::onResponse(ge::network::HttpClient*, ge::network::HttpResponse* response) {
    // Answers that come while the node is off stage are dropped.
    if (!_onStage) return;
    if (response && response->isSucceed()) {
        storePicture(*response->getResponseData());
    } else if (response) {
        ge::log("ZVKSpriteURL: %s could not be fetched: %s", _address.c_str(), response->getErrorBuffer());
    }
    // Runs after failed and refused answers too, and then shows the file from an earlier fetch if
    // there is one.
    loadFromCache();
}

bool ZVKSpriteURL::storePicture(const std::vector<char>& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const PictureBytes picture = PictureBytes::inspect(data, bytes.size());
    if (picture.kind == PictureBytes::Kind::NONE) {
        ge::log("ZVKSpriteURL: %s is not a PNG, JPEG or WebP picture", _address.c_str());
        return false;
    }
    // Checked before the decode, so that a small reply announcing a huge picture does not cost the
    // memory of its pixels. A side of exactly 4096 still passes.
    if (picture.width > kMaxPictureSide || picture.height > kMaxPictureSide) {
        ge::log("ZVKSpriteURL: %s is too large (%d x %d)", _address.c_str(), picture.width, picture.height);
        return false;
    }
    auto* image = new ge::Image();
    bool stored = false;
    // A full decode comes before the write, so bytes that merely begin like a picture cannot
    // replace a working cache file.
    if (!image->initWithImageData(data, static_cast<ssize_t>(bytes.size()))) {
        ge::log("ZVKSpriteURL: %s does not decode", _address.c_str());
    } else if (!_cacheDirectory.empty()) {
        const std::string path = _cacheDirectory + _cacheName;
        stored = image->saveToFile(path, true);
        // The texture of the picture it replaces must not be shown again.
        if (stored) ge::Director::getInstance()->getTextureCache()->removeTextureForKey(path);
    }
    image->release();
    return stored;
}
