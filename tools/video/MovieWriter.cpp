/*
 * Encodes pictures and optional stereo sound into an MP4 file with the FFmpeg libraries. The order
 * of calls is open(), addPicture() for each picture, addSound() once if there is sound, then
 * finish(). Both encoders pass their packets to the muxer through drain(), sharing _packet.
 * flush() ends an encoder and frees it, so no picture can follow the sound. close() releases
 * everything and resets the object; open(), finish() and the destructor rely on it.
 */
#include "video/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace movie {

// Returns false so that a caller can report and give up in one statement.
bool fail(const char* tool, const char* what) {
    std::fprintf(stderr, "%s: %s\n", tool, what);
    return false;
}

namespace {

bool fail(const char* what) { return movie::fail("movie writer", what); }

// BT.601 limited range, integer arithmetic: the same bytes everywhere.
uint8_t luma(int r, int g, int b) { return static_cast<uint8_t>((66 * r + 129 * g + 25 * b + 128) / 256 + 16); }
// The weights add up to 0, so any grey gives 128; pure blue gives (28560 + 128) / 256 + 128 = 240.
uint8_t blueDifference(int r, int g, int b) { return static_cast<uint8_t>((-38 * r - 74 * g + 112 * b + 128) / 256 + 128); }
uint8_t redDifference(int r, int g, int b) { return static_cast<uint8_t>((112 * r - 94 * g - 18 * b + 128) / 256 + 128); }

}  // namespace

// Writes no trailer: a movie dropped before finish() stays incomplete.
MovieWriter::~MovieWriter() { close(); }

bool MovieWriter::open(const std::string& path, const Settings& settings) {
    // Drops whatever an earlier open() left, even half built, so a failure below can simply
    // return.
    close();
    _settings = settings;
    if (settings.width <= 0 || settings.height <= 0 || settings.fps <= 0) return fail("bad picture size or rate");
    if (avformat_alloc_output_context2(&_format, nullptr, "mp4", path.c_str()) < 0) return fail("no MP4 muxer");
    _format->flags |= AVFMT_FLAG_BITEXACT;
    _packet = av_packet_alloc();
    if (!_packet || !openVideo() || (settings.sampleRate > 0 && !openAudio())) return false;
    // The file is created only after the encoders have opened, so a missing encoder leaves no
    // empty file behind.
    if (avio_open(&_format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot open the file");
    AVDictionary* options = nullptr;
    // Moves the index ahead of the media data when the trailer is written, so playback can start
    // before the whole file has arrived.
    if (settings.faststart) av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(_format, &options);
    av_dict_free(&options);
    if (written < 0) return fail("cannot write the header");

    _picture = av_frame_alloc();
    if (!_picture) return fail("out of memory");
    _picture->format = _video.codec->pix_fmt;
    _picture->width = settings.width;
    _picture->height = settings.height;
    if (av_frame_get_buffer(_picture, 0) < 0) return fail("out of memory");
    return true;
}

bool MovieWriter::openVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return fail("no H.264 encoder");
    _video.stream = avformat_new_stream(_format, nullptr);
    _video.codec = avcodec_alloc_context3(codec);
    if (!_video.stream || !_video.codec) return fail("out of memory");
    AVCodecContext* c = _video.codec;
    c->width = _settings.width;
    c->height = _settings.height;
    // 4:2:0 shares one colour sample among 2 x 2 pixels and so needs even sides; 641 x 480 gets
    // 4:4:4.
    const bool subsampled = _settings.width % 2 == 0 && _settings.height % 2 == 0;
    c->pix_fmt = subsampled ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
    c->time_base = AVRational{1, _settings.fps};
    c->framerate = AVRational{_settings.fps, 1};
    c->gop_size = _settings.fps * 2;
    c->thread_count = 1;  // one thread: the same bitstream on every machine
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // MP4 keeps the codec's setup data in the file header, and the encoder has to know that before
    // it opens.
    if (_format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", _settings.crf.c_str(), 0);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (opened < 0) return fail("cannot open the H.264 encoder");
    _video.stream->time_base = c->time_base;
    // Must follow avcodec_open2(), which fills in the setup data copied here.
    return avcodec_parameters_from_context(_video.stream->codecpar, c) >= 0;
}

bool MovieWriter::openAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail("no AAC encoder");
    _audio.stream = avformat_new_stream(_format, nullptr);
    _audio.codec = avcodec_alloc_context3(codec);
    if (!_audio.stream || !_audio.codec) return fail("out of memory");
    AVCodecContext* c = _audio.codec;
    // Planar, one array per channel, which is why addSound() splits the pairs.
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = _settings.sampleRate;
    c->bit_rate = 128000;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    c->time_base = AVRational{1, _settings.sampleRate};
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (_format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) return fail("cannot open the AAC encoder");
    _audio.stream->time_base = c->time_base;
    return avcodec_parameters_from_context(_audio.stream->codecpar, c) >= 0;
}

// Hands every packet the encoder has ready to the muxer.
bool MovieWriter::drain(Stream& s) {
    for (;;) {
        const int got = avcodec_receive_packet(s.codec, _packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return fail("encoding failed");
        // The muxer may have replaced the stream's time base when the header was written. At 30
        // fps and a time base of 1/15360, picture 1 goes from 1 to 512.
        av_packet_rescale_ts(_packet, s.codec->time_base, s.stream->time_base);
        _packet->stream_index = s.stream->index;
        // Takes over the packet's data and leaves it blank, so _packet can serve the next round.
        if (av_interleaved_write_frame(_format, _packet) < 0) return fail("writing failed");
    }
}

bool MovieWriter::flush(Stream& s) {
    // Already flushed or never opened; this lets finish() follow addSound() without ending an
    // encoder twice.
    if (!s.codec) return true;
    // A null frame says that no more input comes, so the encoder gives out what it held back.
    const bool ok = avcodec_send_frame(s.codec, nullptr) >= 0 && drain(s);
    avcodec_free_context(&s.codec);
    return ok;
}

void MovieWriter::toYuv(const unsigned char* xrgb, int stride) {
    const int w = _settings.width, h = _settings.height;
    // stride counts bytes. A pixel is a native 32-bit word with red in bits 16 to 23 and blue
    // lowest; the top byte is ignored.
    auto pixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(xrgb + y * stride)[x]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            _picture->data[0][y * _picture->linesize[0] + x] = luma((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
        }
    }
    // Chroma: the mean of each 2 x 2 block in 4:2:0, each pixel's own in 4:4:4.
    const int step = _picture->format == AV_PIX_FMT_YUV420P ? 2 : 1;
    for (int y = 0; y < h / step; ++y) {
        for (int x = 0; x < w / step; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < step; ++dy) {
                for (int dx = 0; dx < step; ++dx) {
                    const uint32_t p = pixel(step * x + dx, step * y + dy);
                    r += (p >> 16) & 0xff;
                    g += (p >> 8) & 0xff;
                    b += p & 0xff;
                }
            }
            // Reds of 10, 11, 12 and 14 sum to 47 and give 11, as the division drops the rest.
            const int n = step * step;
            r /= n, g /= n, b /= n;
            _picture->data[1][y * _picture->linesize[1] + x] = blueDifference(r, g, b);
            _picture->data[2][y * _picture->linesize[2] + x] = redDifference(r, g, b);
        }
    }
}

bool MovieWriter::addPicture(const unsigned char* xrgb, int stride) {
    if (!_picture || !_video.codec) return fail("no picture stream open");
    // The encoder may still hold the last picture's buffer, and writing into it would alter a
    // picture not yet encoded.
    if (av_frame_make_writable(_picture) < 0) return fail("out of memory");
    toYuv(xrgb, stride);
    _picture->pts = _pictures++;
    return avcodec_send_frame(_video.codec, _picture) >= 0 && drain(_video);
}

bool MovieWriter::addSound(const std::vector<float>& interleaved) {
    if (!_audio.codec) return fail("no sound stream open");
    // All the pictures first, then the sound: the muxer interleaves them.
    if (!flush(_video)) return false;
    // Counts left/right pairs; an odd value at the end is left out.
    const int total = static_cast<int>(interleaved.size() / 2);
    AVFrame* frame = av_frame_alloc();
    bool ok = frame != nullptr;
    // The encoder takes fixed blocks and only the last may be shorter: at 1024 per block, 2500
    // pairs go in as 1024, 1024 and 452.
    for (int start = 0; ok && start < total; start += _audio.codec->frame_size) {
        const int n = std::min(_audio.codec->frame_size, total - start);
        av_frame_unref(frame);
        frame->format = _audio.codec->sample_fmt;
        frame->sample_rate = _audio.codec->sample_rate;
        frame->nb_samples = n;
        ok = av_channel_layout_copy(&frame->ch_layout, &_audio.codec->ch_layout) >= 0 &&
             av_frame_get_buffer(frame, 0) >= 0;
        if (!ok) break;
        float* left = reinterpret_cast<float*>(frame->data[0]);
        float* right = reinterpret_cast<float*>(frame->data[1]);
        for (int i = 0; i < n; ++i) {
            left[i] = interleaved[2 * (start + i)];
            right[i] = interleaved[2 * (start + i) + 1];
        }
        frame->pts = start;
        ok = avcodec_send_frame(_audio.codec, frame) >= 0 && drain(_audio);
    }
    av_frame_free(&frame);
    // Flushing frees the encoder, so the whole sound has to come in one call.
    return ok && flush(_audio);
}

bool MovieWriter::finish() {
    if (!_format || !_format->pb) return fail("no file open");
    // Both encoders must be empty before the trailer is written. The first failure skips the rest,
    // but close() runs either way.
    const bool ok = flush(_video) && flush(_audio) && av_write_trailer(_format) >= 0;
    close();
    return ok;
}

void MovieWriter::close() {
    // pb belongs to _format, so the file must be closed before the context is freed.
    if (_format && _format->pb) avio_closep(&_format->pb);
    av_frame_free(&_picture);
    av_packet_free(&_packet);
    avcodec_free_context(&_video.codec);
    avcodec_free_context(&_audio.codec);
    avformat_free_context(_format);
    // avformat_free_context() takes the pointer by value and cannot clear it, unlike the calls
    // above. It also frees the streams, so the Stream values are reset to drop pointers to them.
    _format = nullptr;
    _video = Stream();
    _audio = Stream();
    _pictures = 0;
}

}  // namespace movie
