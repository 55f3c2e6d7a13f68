// make-intro-video: paints the intro's frames with Cairo, gives them the
// intro jingle, and encodes both into an MP4 file (H.264 and AAC through
// FFmpeg's libraries) with fixed settings, so every run writes the same bytes.
//   make-intro-video OUTPUT.mp4
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "sounds/Music.h"
#include "video/IntroPainter.h"

namespace {

struct Stream {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
};

bool fail(const char* what) {
    std::fprintf(stderr, "make-intro-video: %s\n", what);
    return false;
}

// Hands every packet the encoder has ready to the muxer.
bool drain(AVFormatContext* format, Stream& s, AVPacket* packet) {
    for (;;) {
        const int got = avcodec_receive_packet(s.codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return fail("encoding failed");
        av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
        packet->stream_index = s.stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) return fail("writing failed");
    }
}

bool openVideo(AVFormatContext* format, Stream& s) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return fail("no H.264 encoder");
    s.stream = avformat_new_stream(format, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    if (!s.stream || !s.codec) return fail("out of memory");
    s.codec->width = intro::kWidth;
    s.codec->height = intro::kHeight;
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    s.codec->time_base = AVRational{1, intro::kFps};
    s.codec->framerate = AVRational{intro::kFps, 1};
    s.codec->gop_size = intro::kFps * 2;
    s.codec->thread_count = 1;  // one thread: the same bitstream on every machine
    s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", "21", 0);
    const int opened = avcodec_open2(s.codec, codec, &options);
    av_dict_free(&options);
    if (opened < 0) return fail("cannot open the H.264 encoder");
    s.stream->time_base = s.codec->time_base;
    return avcodec_parameters_from_context(s.stream->codecpar, s.codec) >= 0;
}

bool openAudio(AVFormatContext* format, Stream& s) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail("no AAC encoder");
    s.stream = avformat_new_stream(format, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    if (!s.stream || !s.codec) return fail("out of memory");
    s.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.codec->sample_rate = synth::kRate;
    s.codec->bit_rate = 128000;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&s.codec->ch_layout, &stereo);
    s.codec->time_base = AVRational{1, synth::kRate};
    s.codec->thread_count = 1;
    s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.codec, codec, nullptr) < 0) return fail("cannot open the AAC encoder");
    s.stream->time_base = s.codec->time_base;
    return avcodec_parameters_from_context(s.stream->codecpar, s.codec) >= 0;
}

// BT.601 limited range, integer arithmetic: the same bytes everywhere.
void toYuv(const unsigned char* argb, int stride, AVFrame* frame) {
    for (int y = 0; y < intro::kHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(argb + y * stride);
        for (int x = 0; x < intro::kWidth; ++x) {
            const int r = (row[x] >> 16) & 0xff, g = (row[x] >> 8) & 0xff, b = row[x] & 0xff;
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
        }
    }
    for (int y = 0; y < intro::kHeight / 2; ++y) {
        for (int x = 0; x < intro::kWidth / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                const uint32_t* row = reinterpret_cast<const uint32_t*>(argb + (2 * y + dy) * stride);
                for (int dx = 0; dx < 2; ++dx) {
                    const uint32_t p = row[2 * x + dx];
                    r += (p >> 16) & 0xff;
                    g += (p >> 8) & 0xff;
                    b += p & 0xff;
                }
            }
            r /= 4, g /= 4, b /= 4;
            frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
            frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
        }
    }
}

bool encodeVideo(AVFormatContext* format, Stream& s, AVPacket* packet) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, intro::kWidth, intro::kHeight);
    cairo_t* cr = cairo_create(surface);
    AVFrame* frame = av_frame_alloc();
    bool ok = frame != nullptr;
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = intro::kWidth;
        frame->height = intro::kHeight;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    const int count = static_cast<int>(intro::kSeconds * intro::kFps);
    for (int i = 0; ok && i < count; ++i) {
        intro::paintFrame(cr, static_cast<double>(i) / intro::kFps);
        cairo_surface_flush(surface);
        ok = av_frame_make_writable(frame) >= 0;
        if (!ok) break;
        toYuv(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), frame);
        frame->pts = i;
        ok = avcodec_send_frame(s.codec, frame) >= 0 && drain(format, s, packet);
    }
    ok = ok && avcodec_send_frame(s.codec, nullptr) >= 0 && drain(format, s, packet);
    av_frame_free(&frame);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

bool encodeAudio(AVFormatContext* format, Stream& s, AVPacket* packet) {
    const synth::Samples music = synth::introJingle(intro::kSeconds);
    const int total = static_cast<int>(music.size() / 2);
    AVFrame* frame = av_frame_alloc();
    bool ok = frame != nullptr;
    for (int start = 0; ok && start < total; start += s.codec->frame_size) {
        const int n = std::min(s.codec->frame_size, total - start);
        av_frame_unref(frame);
        frame->format = s.codec->sample_fmt;
        frame->sample_rate = s.codec->sample_rate;
        frame->nb_samples = n;
        ok = av_channel_layout_copy(&frame->ch_layout, &s.codec->ch_layout) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
        if (!ok) break;
        float* left = reinterpret_cast<float*>(frame->data[0]);
        float* right = reinterpret_cast<float*>(frame->data[1]);
        for (int i = 0; i < n; ++i) {
            left[i] = music[2 * (start + i)];
            right[i] = music[2 * (start + i) + 1];
        }
        frame->pts = start;
        ok = avcodec_send_frame(s.codec, frame) >= 0 && drain(format, s, packet);
    }
    ok = ok && avcodec_send_frame(s.codec, nullptr) >= 0 && drain(format, s, packet);
    av_frame_free(&frame);
    return ok;
}

bool writeVideo(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return fail("no MP4 muxer");
    format->flags |= AVFMT_FLAG_BITEXACT;
    Stream video, audio;
    AVPacket* packet = av_packet_alloc();
    bool ok = packet && openVideo(format, video) && openAudio(format, audio) &&
              avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    // All the video first, then the sound: the muxer interleaves them.
    ok = ok && encodeVideo(format, video, packet) && encodeAudio(format, audio, packet);
    ok = ok && av_write_trailer(format) >= 0;
    if (format->pb) avio_closep(&format->pb);
    av_packet_free(&packet);
    avcodec_free_context(&video.codec);
    avcodec_free_context(&audio.codec);
    avformat_free_context(format);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-intro-video OUTPUT.mp4\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const std::string path = argv[1];
    const std::string temp = path + ".tmp.mp4";
    const bool ok = writeVideo(temp) && std::rename(temp.c_str(), path.c_str()) == 0;
    // Cairo's and fontconfig's caches go before exit, so leak checks see none.
    cairo_debug_reset_static_data();
    FcFini();
    if (!ok) {
        std::remove(temp.c_str());
        fail("cannot write the intro video");
        return 1;
    }
    return 0;
}
