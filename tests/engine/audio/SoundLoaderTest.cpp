// Decoding sound files into PCM for OpenAL buffers: the WAV path keeps
// little-endian 8 and 16-bit PCM as it is, every other format is converted to
// signed 16-bit.
#include <AL/al.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "support/AudioTestSupport.h"
#include "audio/GSOpenALAudioData.h"
#include "engine/platform/TempFolder.h"

namespace ge::test {
namespace {

struct Decoded {
    void* data = nullptr;
    ALsizei size = -1;
    ALenum format = 0;
    ALsizei rate = 0;
    ~Decoded() { std::free(data); }
};

void decode(const std::string& path, Decoded& out) { out.data = GSGetOpenALAudioData(path, &out.size, &out.format, &out.rate); }

struct LoaderCase {
    const char* name;
    int sndfileFormat;
    int channels;
    int rate;
    bool loads;
    ALenum format;
    int bytesPerFrame;
};

class SoundLoaderTest : public ::testing::TestWithParam<LoaderCase> {
protected:
    TempFolder folder;
};

TEST_P(SoundLoaderTest, LoadsWithFormatSizeAndRateOrFails) {
    const LoaderCase& c = GetParam();
    std::string path = writeTone(folder / c.name, c.sndfileFormat, c.channels, c.rate, 0.25, 440.0);
    ASSERT_FALSE(path.empty());
    Decoded d;
    decode(path, d);
    if (!c.loads) {
        EXPECT_EQ(d.data, nullptr);
        return;
    }
    ASSERT_NE(d.data, nullptr);
    EXPECT_EQ(d.format, c.format);
    EXPECT_EQ(d.rate, c.rate);
    EXPECT_EQ(d.size, framesIn(path) * c.bytesPerFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundLoaderTest,
    ::testing::Values(
        LoaderCase{"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, true, AL_FORMAT_MONO8, 1},
        LoaderCase{"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 8000, true, AL_FORMAT_STEREO8, 2},
        LoaderCase{"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, true, AL_FORMAT_MONO16, 2},
        LoaderCase{"stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, true, AL_FORMAT_STEREO16, 4},
        LoaderCase{"capital.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 16000, true, AL_FORMAT_MONO16, 2},
        LoaderCase{"noextension", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, true, AL_FORMAT_STEREO16, 4},
        LoaderCase{"bigendian.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2, 22050, false, 0, 0},
        LoaderCase{"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100, false, 0, 0},
        LoaderCase{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, false, 0, 0},
        LoaderCase{"three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, false, 0, 0},
        // Only WAV is read as it is: the same data under another name is
        // converted, whatever its sample size.
        LoaderCase{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, true, AL_FORMAT_STEREO16, 4},
        LoaderCase{"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050, true, AL_FORMAT_MONO16, 2},
        LoaderCase{"pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, true, AL_FORMAT_STEREO16, 4},
        LoaderCase{"mono8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 8000, true, AL_FORMAT_MONO16, 2},
        LoaderCase{"three.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3, 44100, false, 0, 0},
        // Without an extension a file goes to the WAV path, which takes no Ogg.
        LoaderCase{"oggnoextension", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, false, 0, 0}),
    [](const ::testing::TestParamInfo<LoaderCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(SoundLoader, WavSamplesArriveAsStoredAndConvertedOnesAsSigned16Bit) {
    TempFolder folder;
    std::string wav = writeTone(folder / "u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 0.01, 1000.0);
    std::string au = writeTone(folder / "u8.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, 8000, 0.01, 1000.0);
    Decoded d8, d16;
    decode(wav, d8);
    decode(au, d16);
    ASSERT_NE(d8.data, nullptr);
    ASSERT_NE(d16.data, nullptr);
    // A quarter period into a 1000 Hz sine at 8000 Hz (sample 2) is the crest
    // at half scale: unsigned 8-bit centres on 128, signed 16-bit on 0.
    auto* u8 = static_cast<unsigned char*>(d8.data);
    auto* s16 = static_cast<short*>(d16.data);
    EXPECT_EQ(u8[0], 128);
    EXPECT_NEAR(u8[2], 128 + 64, 1);
    EXPECT_EQ(s16[0], 0);
    EXPECT_NEAR(s16[2], 16384, 2);
}

TEST(SoundLoader, MissingAndUnreadableFilesFail) {
    TempFolder folder;
    std::string garbage = folder.write("garbage.mp3", std::string(2048, 'x'));
    std::string fakeWav = folder.write("fake.wav", "RIFF\x10\0\0\0WAVEjunk");
    std::string empty = writeTone(folder / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 0.0, 440.0);
    for (const std::string& path : {folder / "missing.wav", folder / "missing.ogg", garbage, fakeWav, empty}) {
        Decoded d;
        decode(path, d);
        EXPECT_EQ(d.data, nullptr) << path;
    }
}

// A WAV cut short: the header promises a second, the file holds a tenth.
TEST(SoundLoader, ATruncatedFileGivesTheBytesActuallyRead) {
    TempFolder folder;
    std::string path = writeTone(folder / "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 1.0, 440.0);
    ASSERT_EQ(::truncate(path.c_str(), 44 + 2205 * 4), 0);
    Decoded d;
    decode(path, d);
    ASSERT_NE(d.data, nullptr);
    EXPECT_EQ(d.size, 2205 * 4);
}

// A WAV whose data chunk claims about 4 GB (a sparse file): the decoded size
// is computed in 64 bits and the file refused on both paths, before reading.
TEST(SoundLoader, FilesTooLargeForOneBufferAreRefused) {
    TempFolder folder;
    std::string path = writeTone(folder / "huge.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 0.01, 440.0);
    ASSERT_FALSE(path.empty());
    const uint32_t dataBytes = 0xFFFFFF00u;
    int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // The canonical 44-byte header: RIFF size at 4, data size at 40.
    uint32_t riffSize = dataBytes + 36;
    ASSERT_EQ(::pwrite(fd, &riffSize, 4, 4), 4);
    ASSERT_EQ(::pwrite(fd, &dataBytes, 4, 40), 4);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(44) + dataBytes), 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    if (st.st_blocks * 512LL > (64LL << 20)) GTEST_SKIP() << "the file system keeps no sparse files";
    SF_INFO info{};
    SNDFILE* check = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(check, nullptr);
    sf_close(check);
    ASSERT_GT(info.frames, 1LL << 29);

    std::string other = folder / "huge.snd";
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    for (const std::string& p : {path, other}) {
        Decoded d;
        decode(p, d);
        EXPECT_EQ(d.data, nullptr) << p;
    }
}

}  // namespace
}  // namespace ge::test
