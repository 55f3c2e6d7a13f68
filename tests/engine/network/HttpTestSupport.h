#pragma once
// A fixture that drives the real HTTP client against the local test server:
// a fresh director and client per test, frames run by hand, and a record of
// every callback.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "support/TestHttpServer.h"
#include "network/HttpClient.h"
#include "support/FrameTestSupport.h"

namespace ge::test {

// What one callback saw.
struct CallbackRecord {
    std::string tag;
    bool onMainThread = false;
    bool inFrame = false;
    bool sameClient = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string header;
    std::string error;
};

class HttpClientTest : public DirectorTest {
protected:
    using Type = network::HttpRequest::Type;

    void SetUp() override {
        DirectorTest::SetUp();
        mainThread = std::this_thread::get_id();
        client = network::HttpClient::getInstance();
        ASSERT_NE(client, nullptr);
        // Short enough to keep a hanging test brief.
        client->setTimeoutsForTesting(5, 10);
        ASSERT_TRUE(server.isListening());
    }

    void TearDown() override {
        network::HttpClient::destroyInstance();
        server.stop();
        DirectorTest::TearDown();
    }

    // Makes a request that records its callback; the caller owns it.
    network::HttpRequest* makeRequest(Type type, const std::string& url, const std::string& tag,
                                      const std::string& body = std::string()) {
        auto* request = new network::HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setTag(tag);
        if (!body.empty()) request->setRequestData(body.data(), body.size());
        request->setResponseCallback(
            [this](network::HttpClient* from, network::HttpResponse* response) {
                record(from, response);
            });
        return request;
    }

    // Sends as the game does: create, fill, send, release.
    void send(Type type, const std::string& url, const std::string& tag,
              const std::string& body = std::string()) {
        network::HttpRequest* request = makeRequest(type, url, tag, body);
        client->send(request);
        request->release();
    }

    void record(network::HttpClient* from, network::HttpResponse* response) {
        CallbackRecord r;
        r.tag = response->getHttpRequest()->getTag();
        r.onMainThread = std::this_thread::get_id() == mainThread;
        r.inFrame = inFrame;
        r.sameClient = from == network::HttpClient::getInstance();
        r.succeed = response->isSucceed();
        r.code = response->getResponseCode();
        r.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        r.header.assign(response->getResponseHeader()->begin(),
                        response->getResponseHeader()->end());
        r.error = response->getErrorBuffer();
        calls.push_back(r);
    }

    // Runs frames until count callbacks have come or the limit passes.
    bool runFramesUntil(size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
            inFrame = true;
            pass();
            inFrame = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return calls.size() >= count;
    }

    // A few frames, for checking that nothing more comes.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            inFrame = true;
            pass();
            inFrame = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TestHttpServer server{300, std::chrono::seconds(120)};
    network::HttpClient* client = nullptr;
    std::thread::id mainThread;
    bool inFrame = false;
    std::deque<CallbackRecord> calls;
};

}  // namespace ge::test
