// The small text formats of the online services: form encoding, addresses
// and the settings that name them, the MD5 digest of the picture cache, the
// kinds of picture bytes and the checks of a server reply.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "FakePictureHost.h"
#include "game/model/ModelTestSupport.h"
#include "services/MD5.h"
#include "services/OnlineSettings.h"
#include "services/PictureBytes.h"
#include "services/ServerReply.h"
#include "services/WebForm.h"

using ge::Value;
using ge::ValueMap;

namespace {

// Checks the text and byte formats that the online services depend on, by calling their parsers
// directly with small inputs and no network. Form text is encoded and decoded, addresses go
// through the rule for allowed services, and a settings file is read over the defaults. Digests,
// picture heads and server replies run mostly as tables of an input and its expected result. The
// settings are shared by the whole process, and a changed file shows in get() only after reload().
TEST(WebFormTest, EncodesAndDecodesFormText) {
    // Mixes reserved characters, the unreserved ~ . - _ that stay as they are, and a character of
    // three UTF-8 bytes, which is escaped byte by byte as %E5%90%8D. A space becomes %20, so a
    // plus sign has to become %2B.
    const std::string all = "a&b=c+d%e f/~.-_\"名\n";
    EXPECT_EQ(web::percentEncode(all), "a%26b%3Dc%2Bd%25e%20f%2F~.-_%22%E5%90%8D%0A");
    EXPECT_EQ(web::percentDecode(web::percentEncode(all)), all);
    // A plus decodes to a space and %2B to a plus. Escapes that are malformed or cut short, %zz
    // and %4, stay in the text as they are.
    EXPECT_EQ(web::percentDecode("a+b%2Bc%zz%4"), "a b+c%zz%4");
    EXPECT_EQ(web::percentDecode("a+b", false), "a+b");

    // Fields are split before they are decoded, so x%2By gives x+y. A name without an equals sign
    // gets an empty value, an empty name is kept, the gap in && adds nothing, and repeated names
    // stay in order.
    const web::FormFields fields = web::parseForm("code=x%2By&state=&flag&=v&&code=second");
    EXPECT_EQ(fields, (web::FormFields{{"code", "x+y"}, {"state", ""}, {"flag", ""}, {"", "v"}, {"code", "second"}}));
    bool found = false;
    // The first of two equal names wins. The found flag tells a missing name from one with an
    // empty value, such as state.
    EXPECT_EQ(web::formValue(fields, "code", &found), "x+y");
    EXPECT_TRUE(found);
    web::formValue(fields, "none", &found);
    EXPECT_FALSE(found);

    // The joint depends on the address: a question mark if it has no query yet, an ampersand if it
    // has one, and nothing when there are no fields.
    EXPECT_EQ(web::withQuery("http://h/p", {{"a", "1 2"}, {"b", "&"}}), "http://h/p?a=1%202&b=%26");
    EXPECT_EQ(web::withQuery("http://h/p?x=1", {{"a", "1"}}), "http://h/p?x=1&a=1");
    EXPECT_EQ(web::withQuery("http://h/p", {}), "http://h/p");
}

// Only https, or plain http to this machine, may carry the game's requests.
TEST(OnlineSettingsTest, ServiceAddresses) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://arena.example.com:3050", true},
        {"HTTPS://Arena.Example.com", true},
        {"http://127.0.0.1:3050", true},
        {"http://127.8.9.10", true},
        {"http://localhost:8080/x", true},
        {"http://[::1]:3050", true},
        {"http://example.com:3050", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false},
        {"http://10.0.0.1", false},
        {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:3050", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OnlineSettings::isAllowedServiceUrl(c.url), c.allowed) << c.url;
    }
}

class OnlineSettingsFileTest : public model_test::SaveFolderTest {
protected:
    void TearDown() override {
        OnlineSettings::reload();
        SaveFolderTest::TearDown();
    }
};

// The settings file replaces what it names; a refused address keeps the
// default, and the defaults carry no secret.
TEST_F(OnlineSettingsFileTest, TheSettingsFileOverTheDefaults) {
    // No settings file has been written yet, so after this reload get() should match a
    // default-constructed OnlineSettings.
    OnlineSettings::reload();
    const OnlineSettings defaults;
    EXPECT_EQ(OnlineSettings::get().serverUrl, defaults.serverUrl);
    EXPECT_TRUE(defaults.facebookAppSecret.empty());
    EXPECT_TRUE(defaults.weiboAppSecret.empty());
    // rfind with position 0 tries only the start of the string, which makes it a prefix test.
    EXPECT_TRUE(defaults.serverUrl.rfind("https://", 0) == 0 && defaults.serverUrl.find(":3050") != std::string::npos);

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before reload() reads it. Two of its values are refused, plain http to another host and port
    // 70000, above the limit of 65535. Each keeps its own default while the other values are
    // taken.
    std::ofstream(writablePath() + "online_settings.json")
        << R"({"server_url": "http://127.0.0.1:4000", "weibo_api_url": "http://weibo.example.com",
              "weibo_app_key": "1234567890", "redirect_port": 70000, "sign_in_timeout": 30})";
    OnlineSettings::reload();
    const OnlineSettings& read = OnlineSettings::get();
    EXPECT_EQ(read.serverUrl, "http://127.0.0.1:4000");
    EXPECT_EQ(read.weiboApiUrl, defaults.weiboApiUrl);
    EXPECT_EQ(read.weiboAppKey, "1234567890");
    EXPECT_EQ(read.redirectPort, defaults.redirectPort);
    EXPECT_EQ(read.signInTimeoutSeconds, 30);

    // A copy, because read refers to the live settings. set() applies the same address rule as the
    // file, and a refusal leaves the earlier server address in force.
    OnlineSettings wanted = read;
    wanted.serverUrl = "http://example.com:3050";
    EXPECT_FALSE(OnlineSettings::set(wanted));
    EXPECT_EQ(OnlineSettings::get().serverUrl, "http://127.0.0.1:4000");
}

// The test vectors of RFC 1321, and a message fed in uneven pieces.
TEST(MD5Test, DigestsOfTheStandard) {
    // The last two texts need more than one 64-byte block: 62 characters leave no room for the
    // padding byte and the 8-byte length, and 80 are longer than a block.
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5(c.text), c.digest) << c.text;

    const std::string long_(1000, 'q');
    MD5 pieces;
    // The pieces are 1, 3, 7, 15, 31, 63, 127 and 255 bytes, 502 in all; the next step of 511 is
    // cut to the remaining 498. Pieces thus end inside blocks and also span several of them.
    for (size_t at = 0, step = 1; at < long_.size(); at += step, step = step * 2 + 1) {
        pieces.update(long_.data() + at, std::min(step, long_.size() - at));
    }
    uint8_t digest[16];
    pieces.finish(digest);
    char hex[33];
    // Each call writes two digits and a terminator, which the next call overwrites; the last one
    // fills the 33rd character.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    EXPECT_EQ(std::string(hex), md5(long_));
}

TEST(PictureBytesTest, KindAndSizeFromTheFirstBytes) {
    using Kind = PictureBytes::Kind;
    // Width and height differ in each sample, so swapping them would fail the test.
    const std::string png = game_test::FakePictureHost::png(7, 3, {1, 2, 3, 255});
    const std::string jpeg = game_test::FakePictureHost::jpeg(5, 9, {1, 2, 3, 255});
    const std::string webp = game_test::FakePictureHost::webp(4, 6, {1, 2, 3, 255});
    // A progressive JPEG frame after a comment segment.
    const std::string progressive("\xFF\xD8\xFF\xFE\x00\x04hi\xFF\xC2\x00\x11\x08\x00\x20\x00\x30\x03", 18);
    // A PNG has its width in bytes 16 to 19 and its height in bytes 20 to 23. The first 24 bytes
    // are therefore enough, while a cut at 20 loses the height and gives NONE with a size of 0 x
    // 0.
    const struct {
        const char* name;
        std::string bytes;
        Kind kind;
        int width;
        // A JPEG frame stores height before width, so 00 20 00 30 in the progressive sample means
        // 48 wide and 32 high.
        int height;
    } cases[] = {
        {"png", png, Kind::PNG, 7, 3},
        {"jpeg", jpeg, Kind::JPEG, 5, 9},
        {"webp", webp, Kind::WEBP, 4, 6},
        {"progressive jpeg", progressive, Kind::JPEG, 48, 32},
        {"png head only", png.substr(0, 24), Kind::PNG, 7, 3},
        {"png cut in its header", png.substr(0, 20), Kind::NONE, 0, 0},
        {"jpeg without a frame", jpeg.substr(0, 4), Kind::NONE, 0, 0},
        {"jpeg segment past the end", std::string("\xFF\xD8\xFF\xE0\xFF\xFF", 6), Kind::NONE, 0, 0},
        {"webp damaged", webp.substr(0, 14), Kind::NONE, 0, 0},
        {"gif", "GIF89a\x01\x00\x01\x00", Kind::NONE, 0, 0},
        {"bmp", "BM\x36\x00\x00\x00", Kind::NONE, 0, 0},
        {"text", "<html></html>", Kind::NONE, 0, 0},
        {"empty", "", Kind::NONE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureBytes found =
            PictureBytes::inspect(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.width, c.width);
        EXPECT_EQ(found.height, c.height);
    }
}

// What makes a reply served; the integration tests send these over HTTP.
TEST(ServerReplyTest, ServedOnlyWithEveryMemberAndTheRequestsType) {
    // The type is compared as a number: 2000.0 matches 2000, but 2000.5 and true do not. err must
    // be present and null itself, not 0 or false. Data that is a list or null is still served, as
    // an empty map.
    const struct {
        const char* text;
        bool served;
        ValueMap data;
    } cases[] = {
        {R"({"type":2000,"err":null,"data":{"star":3}})", true, {{"star", Value(3)}}},
        {R"({"type":2000.0,"err":null,"data":{"star":3}})", true, {{"star", Value(3)}}},
        {R"({"type":2000,"err":null,"data":[1]})", true, {}},
        {R"({"type":2000,"err":null,"data":null})", true, {}},
        {R"({"type":2000.5,"err":null,"data":{}})", false, {}},
        {R"({"type":1000,"err":null,"data":{}})", false, {}},
        {R"({"type":true,"err":null,"data":{}})", false, {}},
        {R"({"type":2000,"err":0,"data":{}})", false, {}},
        {R"({"type":2000,"err":false,"data":{}})", false, {}},
        {R"({"type":2000,"data":{}})", false, {}},
        {R"({"type":2000,"err":null,"data":{})", false, {}},
        {"null", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerReply reply = ServerReply::parse(c.text, std::char_traits<char>::length(c.text), 2000);
        EXPECT_EQ(reply.served, c.served);
        // Checks both directions: a served reply has no problem text, and a refused one must have
        // some.
        EXPECT_EQ(reply.served, reply.problem.empty());
        if (c.served) {
            EXPECT_EQ(reply.data, c.data);
        }
    }
}

TEST(ServerReplyTest, LeaderboardNumbersAreClamped) {
    // Counts are held between 0 and INT_MAX, so rank -4 becomes 0 and score 1e99 becomes
    // 2147483647. Converting a double outside the int range would be undefined in C++.
    const char* text = R"({"type":3000,"err":null,"data":{"count_down":1e30,
        "me":{"rank":-4,"score":1e99,"reward":{"star":-1}},
        "reward_list":[{"range":{"start":-1,"stop":1e20},"reward":{"star":1e10},"leader":{"score":-5},"last":null},
                       7, {"reward":"many"}]}})";
    const ServerReply reply = ServerReply::parse(text, std::char_traits<char>::length(text), 3000);
    // Odd members such as a null last or a text as reward do not refuse the reply. The test stops
    // here if it was refused, since the lookups below need the data.
    ASSERT_TRUE(reply.served);
    const ValueMap& me = reply.data.at("me").asValueMap();
    EXPECT_EQ(me.at("rank"), Value(0));
    EXPECT_EQ(me.at("score"), Value(INT_MAX));
    EXPECT_EQ(me.at("reward").asValueMap().at("star"), Value(0));
    // The limits also reach the maps nested inside each list entry.
    const ge::ValueVector& list = reply.data.at("reward_list").asValueVector();
    const ValueMap& first = list[0].asValueMap();
    EXPECT_EQ(first.at("range").asValueMap().at("start"), Value(0));
    EXPECT_EQ(first.at("range").asValueMap().at("stop"), Value(INT_MAX));
    EXPECT_EQ(first.at("reward").asValueMap().at("star"), Value(INT_MAX));
    EXPECT_EQ(first.at("leader").asValueMap().at("score"), Value(0));
    // An entry that is not a map keeps its place in the list and its value.
    EXPECT_EQ(list[1], Value(7.0));
    // The count-down is read by the server client in 64 bits.
    EXPECT_EQ(reply.data.at("count_down").asDouble(), 1e30);
}

}  // namespace
