#pragma once
// A fake picture host on 127.0.0.1 for tests and headless runs: serves
// picture bytes (or any scripted reply) by path, and makes small pictures in
// PNG, JPEG or WebP of one colour.
//
// Use:
//     game_test::FakePictureHost pictures;
//     pictures.put("/a.png", game_test::FakePictureHost::png(8, 8, {255, 0, 0, 255}));
//     auto* photo = ZVKSpriteURL::create(pictures.url("/a.png"), ge::Size(176, 176));
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "support/TestHttpServer.h"

namespace game_test {

class FakePictureHost {
public:
    using RGBA = std::array<uint8_t, 4>;

    std::string url(const std::string& path) const { return _http.url(path); }
    void put(const std::string& path, const std::string& bytes, const char* contentType = "image/png") {
        _http.route(path, ge::test::ScriptedReply(200, bytes, {std::string("Content-Type: ") + contentType}));
    }
    void answer(const std::string& path, const ge::test::ScriptedReply& reply) { _http.route(path, reply); }
    // How many requests came for the path.
    size_t requestsFor(const std::string& path) const;
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return _http.waitForRequests(count, timeout);
    }
    void stop() { _http.stop(); }

    static std::string png(int width, int height, RGBA colour);
    static std::string jpeg(int width, int height, RGBA colour);
    static std::string webp(int width, int height, RGBA colour);

private:
    ge::test::TestHttpServer _http{200, std::chrono::seconds(120)};
};

}  // namespace game_test
