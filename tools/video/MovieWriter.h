#pragma once
// Writes an MP4 file with FFmpeg's libraries: H.264 pictures (libx264, one
// thread, bit-exact flags) from 0x00RRGGBB pixels converted to YUV by our own
// integer code, and stereo AAC sound, so every run writes the same bytes.
// Pictures of even width and height are kept in 4:2:0, others in 4:4:4.
//
//   movie::MovieWriter writer;
//   writer.open(path, settings);
//   for each picture: writer.addPicture(pixels, stride);
//   writer.addSound(samples);   // once, after the pictures
//   writer.finish();
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace movie {

struct Settings {
    int width = 0;
    int height = 0;
    int fps = 30;
    // x264's constant rate factor: "0" is lossless.
    std::string crf = "21";
    // The index ahead of the data, so that a file cut short still starts.
    bool faststart = false;
    // Stereo sound at this rate; 0 writes no sound track.
    int sampleRate = 0;
};

class MovieWriter {
public:
    MovieWriter() = default;
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // False (with a message on stderr) when the file or an encoder cannot
    // be set up.
    bool open(const std::string& path, const Settings& settings);
    // One picture of the settings' size, rows top first.
    bool addPicture(const unsigned char* xrgb, int stride);
    // The whole sound track, interleaved stereo samples in -1..1.
    bool addSound(const std::vector<float>& interleaved);
    // Flushes the encoders and closes the file.
    bool finish();

private:
    struct Stream {
        AVCodecContext* codec = nullptr;
        AVStream* stream = nullptr;
    };

    bool openVideo();
    bool openAudio();
    bool drain(Stream& s);
    bool flush(Stream& s);
    void toYuv(const unsigned char* xrgb, int stride);
    void close();

    Settings _settings;
    AVFormatContext* _format = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _picture = nullptr;
    Stream _video;
    Stream _audio;
    long _pictures = 0;
};

// Prints the message on stderr as the tool's and answers false.
bool fail(const char* tool, const char* what);

}  // namespace movie
