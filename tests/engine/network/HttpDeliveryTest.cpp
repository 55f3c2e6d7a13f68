// Delivery of responses: order, exactly one callback each, on the main thread
// inside frames, the callback forms, the lifetime of requests and stopping.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/network/HttpTestSupport.h"

namespace ge::test {
namespace {

using namespace std::chrono_literals;

// Tells when it is destroyed.
class ProbeRequest : public network::HttpRequest {
public:
    // The flag belongs to the test and must outlive the request, which writes to it from its
    // destructor.
    explicit ProbeRequest(bool* destroyed) : _destroyed(destroyed) {}
    ~ProbeRequest() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

// The target of the member-function callback form.
class Receiver : public Ref {
public:
    void onResponse(network::HttpClient*, network::HttpResponse* response) {
        // The tag is stored as a string of its own, so it can be read after the response is gone.
        tags.push_back(response->getHttpRequest()->getTag());
    }
    std::vector<std::string> tags;
};

// sendNumbered and expectDeliveredInOrder belong together and take the same count. The index
// appears in the path, the tag and the body, so a lost, repeated or swapped response shows up as a
// mismatch.
class HttpDeliveryTest : public HttpClientTest {
protected:
    // Sends count GETs of /n/<i>, each answered with "body <i>".
    void sendNumbered(int count) {
        for (int i = 0; i < count; ++i) {
            std::string path = "/n/" + std::to_string(i);
            // The route is set up before the request is sent, since the worker may contact the
            // server at once.
            server.route(path, ScriptedReply(200, "body " + std::to_string(i)));
            send(Type::GET, server.url(path), std::to_string(i));
        }
    }

    // Every callback came once, in sending order, on the main thread in a
    // frame, with its own body.
    void expectDeliveredInOrder(int count) {
        // Must stop here on a mismatch, because the loop indexes calls up to count.
        ASSERT_EQ(calls.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const CallbackRecord& r = calls[i];
            EXPECT_EQ(r.tag, std::to_string(i));
            EXPECT_TRUE(r.onMainThread && r.inFrame && r.sameClient) << i;
            EXPECT_TRUE(r.succeed) << i;
            EXPECT_EQ(r.code, 200) << i;
            EXPECT_EQ(r.body, "body " + std::to_string(i));
        }
        // The server's own log is checked too: a repeated or reordered transfer would not show in
        // the callbacks alone.
        std::vector<ReceivedRequest> seen = server.requests();
        ASSERT_EQ(seen.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) EXPECT_EQ(seen[i].path, "/n/" + std::to_string(i));
    }
};

class HttpDeliveryCountTest : public HttpDeliveryTest, public ::testing::WithParamInterface<int> {};

TEST_P(HttpDeliveryCountTest, EveryResponseComesOnceInOrderOnlyInFrames) {
    const int count = GetParam();
    sendNumbered(count);
    // The worker finishes every transfer without any frame running ...
    ASSERT_TRUE(server.waitForRequests(count, 30s));
    // The wait above ends once the server has the requests, so the pause gives the last reply time
    // to get back. Too short a pause could not make the next check fail, only make it prove less.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(calls.empty());
    // ... and the callbacks come only with the frames.
    ASSERT_TRUE(runFramesUntil(count));
    // A few extra frames give a duplicate callback the chance to appear before the calls are
    // counted.
    runFrames(5);
    expectDeliveredInOrder(count);
}
// One request is the simplest case. Two hundred let many finished responses pile up before the
// first frame.
INSTANTIATE_TEST_SUITE_P(Counts, HttpDeliveryCountTest, ::testing::Values(1, 200));

TEST_F(HttpDeliveryTest, CallbacksMaySendMoreRequests) {
    server.route("/first", ScriptedReply(200, "1"));
    server.route("/second", ScriptedReply(200, "2"));
    network::HttpRequest* first = makeRequest(Type::GET, server.url("/first"), "first");
    // Replaces the callback with one that records the response and then calls send while the
    // client is still delivering. A client that held a lock or walked its queue unguarded at that
    // point would hang or break here.
    first->setResponseCallback([this](network::HttpClient* from, network::HttpResponse* response) {
        record(from, response);
        send(Type::GET, server.url("/second"), "second");
    });
    client->send(first);
    // Gives up the test's own reference straight after sending. The request stays alive through
    // the reference the client took.
    first->release();
    // Two calls can arrive only if the request sent from inside the callback was accepted and
    // delivered as well.
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_EQ(calls[0].tag, "first");
    EXPECT_EQ(calls[1].tag, "second");
    EXPECT_EQ(calls[1].body, "2");
}

TEST_F(HttpDeliveryTest, ReleasedRequestLivesUntilItsCallbackHasReturned) {
    server.route("/a", ScriptedReply(200, "a"));
    bool destroyed = false;
    bool aliveInCallback = false;
    auto* request = new ProbeRequest(&destroyed);
    request->setRequestType(Type::GET);
    request->setUrl(server.url("/a"));
    request->setResponseCallback([&](network::HttpClient*, network::HttpResponse* response) {
        // The destroyed flag is read while the callback runs, so it shows whether the request is
        // still alive at that moment. The response must also point to the very object that was
        // sent.
        aliveInCallback = !destroyed && response->getHttpRequest() == request;
        calls.emplace_back();
    });
    client->send(request);
    request->release();
    // Without a reference held by the client, release() would have destroyed the request already.
    EXPECT_FALSE(destroyed);

    ASSERT_TRUE(runFramesUntil(1));
    EXPECT_TRUE(aliveInCallback);
    // Once the callback has returned nothing else holds the request, so the client must have
    // dropped its reference within the frames just run.
    EXPECT_TRUE(destroyed);
}

TEST_F(HttpDeliveryTest, CallbackFormsAndTheirPrecedence) {
    server.route("/a", ScriptedReply(200, "a"));
    // Starts with one reference, owned by the test and given up at the end.
    auto* receiver = new Receiver();
    bool destroyedQuiet = false;

    // A callback wins over a target and selector.
    network::HttpRequest* both = makeRequest(Type::GET, server.url("/a"), "both");
    // makeRequest has already installed a recording callback, so this request carries both forms.
    both->setResponseCallback(receiver, GE_HTTP_RESPONSE_SELECTOR(Receiver::onResponse));
    // Without a callback the selector is called on the target.
    auto* selector = new network::HttpRequest();
    selector->setRequestType(Type::GET);
    selector->setUrl(server.url("/a"));
    selector->setTag("selector");
    selector->setResponseCallback(receiver, GE_HTTP_RESPONSE_SELECTOR(Receiver::onResponse));
    // The test's own reference plus one for each of the two requests that have it as target.
    EXPECT_EQ(receiver->getReferenceCount(), 3u);
    // With neither the request is performed and dropped silently.
    auto* quiet = new ProbeRequest(&destroyedQuiet);
    quiet->setRequestType(Type::GET);
    quiet->setUrl(server.url("/a"));
    // The marker after it.
    network::HttpRequest* last = makeRequest(Type::GET, server.url("/a"), "last");

    for (network::HttpRequest* request :
         {both, selector, static_cast<network::HttpRequest*>(quiet), last}) {
        client->send(request);
        request->release();
    }
    // Only "both" and "last" add to calls, hence two. Delivery keeps the sending order, so once
    // "last" has arrived the selector and the silent request are done as well.
    ASSERT_TRUE(runFramesUntil(2));
    EXPECT_EQ(calls[0].tag, "both");
    EXPECT_EQ(calls[1].tag, "last");
    // "both" must be missing here: its callback took the response, so its selector was not called
    // too.
    EXPECT_EQ(receiver->tags, std::vector<std::string>{"selector"});
    // The request without a callback still reached the server.
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_TRUE(destroyedQuiet);
    // The requests gave their targets back.
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    // Drops the last reference, which destroys the receiver.
    receiver->release();
}

TEST_F(HttpDeliveryTest, NullRequestIsIgnored) {
    server.route("/a", ScriptedReply(200, "a"));
    // Must neither crash nor leave an entry in the queue. The valid request sent next shows that
    // the client still works.
    client->send(nullptr);
    send(Type::GET, server.url("/a"), "after");
    ASSERT_TRUE(runFramesUntil(1));
    runFrames(5);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tag, "after");
}

TEST_F(HttpDeliveryTest, DestroyingTheClientAbandonsTheTransferAndDropsTheQueue) {
    // Far longer than the ten seconds allowed below, so a quick return cannot be the result of a
    // timeout expiring.
    client->setTimeoutsForTesting(30, 60);
    server.route("/silent", ScriptedReply::silence());
    server.route("/a", ScriptedReply(200, "a"));
    bool hungDestroyed = false;
    bool queuedDestroyed = false;
    auto* hung = new ProbeRequest(&hungDestroyed);
    hung->setRequestType(Type::GET);
    hung->setUrl(server.url("/silent"));
    hung->setResponseCallback(
        [this](network::HttpClient*, network::HttpResponse*) { calls.emplace_back(); });
    auto* queued = new ProbeRequest(&queuedDestroyed);
    queued->setRequestType(Type::GET);
    queued->setUrl(server.url("/a"));
    queued->setResponseCallback(
        [this](network::HttpClient*, network::HttpResponse*) { calls.emplace_back(); });
    client->send(hung);
    // Waits behind the hung transfer, because requests are performed one after another.
    client->send(queued);
    hung->release();
    queued->release();
    // Makes sure that the first transfer is really under way. Otherwise the client might be
    // destroyed with both requests still queued, and no running transfer would be abandoned.
    ASSERT_TRUE(server.waitForRequests(1, 10s));

    // Well before either timeout.
    auto started = std::chrono::steady_clock::now();
    network::HttpClient::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // Both flags are checked before any frame runs: destroying the client must itself let go of
    // the running and the queued request.
    EXPECT_TRUE(hungDestroyed);
    EXPECT_TRUE(queuedDestroyed);
    // Runs frames afterwards so that a delivery left on the scheduler would show up in calls.
    runFrames(5);
    EXPECT_TRUE(calls.empty());
    // Only the hung request ever reached the server. The queued one was dropped without being
    // performed.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpDeliveryTest, ResponsesOfADestroyedClientNeverReachTheNextOne) {
    server.route("/old", ScriptedReply(200, "old"));
    server.route("/new", ScriptedReply(200, "new"));
    bool oldDestroyed = false;
    auto* old = new ProbeRequest(&oldDestroyed);
    old->setRequestType(Type::GET);
    old->setUrl(server.url("/old"));
    old->setResponseCallback(
        [this](network::HttpClient*, network::HttpResponse*) { calls.emplace_back(); });
    client->send(old);
    old->release();
    // Answered, and its delivery queued on the scheduler, but not delivered.
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    // Gives the worker time to receive the reply and queue its delivery. No frame runs here, so
    // the callback cannot have happened yet.
    std::this_thread::sleep_for(200ms);
    network::HttpClient::destroyInstance();
    // The undelivered response must not keep its request alive.
    EXPECT_TRUE(oldDestroyed);

    // The fixture's pointer still refers to the destroyed client and has to be replaced before
    // send uses it.
    client = network::HttpClient::getInstance();
    send(Type::GET, server.url("/new"), "new");
    ASSERT_TRUE(runFramesUntil(1));
    runFrames(5);
    // A late delivery from the old client would have added an entry of its own, making two.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].body, "new");
    EXPECT_TRUE(calls[0].sameClient);
}

}  // namespace
}  // namespace ge::test
