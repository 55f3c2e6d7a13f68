// The movie decoding module: a movie's pictures and sound decoded with
// FFmpeg. Built as a shared module of its own and loaded on the first movie
// (MovieMediaModule), so that the game starts without FFmpeg's libraries;
// it needs nothing from the executable, only the interfaces of MovieMedia.h.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <new>

#include "platform/linux/movie/MovieMedia.h"

namespace ge {

namespace {

// Sound decoded ahead of what plays, and what counts as ready to start.
constexpr double kSoundAhead = 0.5;
// Compressed pictures held back while the sound is read ahead of them.
constexpr size_t kMaxHeldPackets = 512;

// The buffer starts zeroed, so the text is terminated even if av_strerror() were to write nothing.
std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// From a stream's time base to microseconds: a timestamp of 180000 in a base of 1/90000 gives
// 2000000. AV_NOPTS_VALUE is no time and must be ruled out before the call, as convertSound() and
// makePicture() do.
int64_t micros(int64_t timestamp, AVRational base) { return av_rescale_q(timestamp, base, AV_TIME_BASE_Q); }

// The decoder thread's FFmpeg state and work in hand.
class FfmpegMovieMedia final : public MovieMedia {
public:
    FfmpegMovieMedia(MovieMediaHost& host, MovieSoundSink* sound) : _host(host), _sound(sound) {}
    ~FfmpegMovieMedia() override;

    bool open(const std::string& location, bool network, std::string& error) override;
    bool hasPictures() const override { return _video != nullptr; }
    int width() const override { return _video ? _video->width : 0; }
    int height() const override { return _video ? _video->height : 0; }
    // 0 stands for a length the container does not tell. _format is read without a check, so this
    // is for use after a successful open().
    int64_t duration() const override { return _format->duration != AV_NOPTS_VALUE ? _format->duration : 0; }
    uint64_t serial() const override { return _serial; }
    void seekTo(int64_t time, uint64_t workSerial) override;
    bool step() override;
    // Called from another thread while open() or step() may be blocked inside FFmpeg. It just sets
    // the atomic flag, which the interrupt callback installed by open() polls.
    void interrupt() override { _quitting = true; }

private:
    bool openCodec(int index, AVCodecContext*& context, std::string& error);
    bool stepPicture();
    void readPacket();
    void decodeSound(const AVPacket* packet);
    void convertSound(const AVFrame* sound);
    void makePicture();
    bool soundReady() const;

    MovieMediaHost& _host;
    MovieSoundSink* _sound;  // null: the sound is skipped
    std::atomic<bool> _quitting{false};

    AVFormatContext* _format = nullptr;
    AVCodecContext* _video = nullptr;
    AVCodecContext* _audio = nullptr;
    int _videoIndex = -1;
    int _audioIndex = -1;
    SwsContext* _scaler = nullptr;
    SwrContext* _resampler = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    std::deque<AVPacket*> _heldPackets;  // pictures not yet decoded; null: the end
    // The container's first timestamp. It is subtracted from decoded timestamps so that the
    // movie's time starts at 0, and added again when seeking in the file.
    int64_t _startOffset = 0;            // microseconds
    // Length of a picture that carries none of its own: 25 a second until open() learns the
    // stream's rate.
    int64_t _frameDuration = 40000;

    uint64_t _serial = 0;     // of the work in hand
    int64_t _skipBefore = 0;  // what ends before this (a seek's target) is skipped
    bool _demuxEnded = false;
    bool _videoDrained = false;
    bool _soundEnded = false;
    bool _holding = false;  // a decoded picture waits for room in the queue
    MoviePicture _picture;
    // The furthest ends decoded so far, in the movie's time. A frame without a timestamp is taken
    // to start here, and the larger of the two is reported as the movie's end.
    int64_t _videoEnd = 0;
    int64_t _soundEnd = 0;
    bool _loggedBadPacket = false;
    std::vector<int16_t> _pcm;
    int _soundRate = 0;  // of the converter's output
    int _soundChannels = 0;
};

// Works after an open() that stopped half way as well, since FFmpeg's free functions accept null
// pointers. The same goes for the null end marker that may stand in _heldPackets.
FfmpegMovieMedia::~FfmpegMovieMedia() {
    for (AVPacket* held : _heldPackets) av_packet_free(&held);
    av_packet_free(&_packet);
    av_frame_free(&_frame);
    sws_freeContext(_scaler);
    swr_free(&_resampler);
    avcodec_free_context(&_video);
    avcodec_free_context(&_audio);
    avformat_close_input(&_format);
}

bool FfmpegMovieMedia::open(const std::string& location, bool network, std::string& error) {
    _frame = av_frame_alloc();
    _packet = av_packet_alloc();
    // Allocated here instead of by avformat_open_input(), so that the interrupt callback is in
    // place before the opening itself can block.
    _format = avformat_alloc_context();
    if (!_frame || !_packet || !_format) {
        error = "out of memory";
        return false;
    }
    // Blocking reads end when the decoder goes away.
    _format->interrupt_callback.callback = [](void* media) -> int {
        return static_cast<FfmpegMovieMedia*>(media)->_quitting.load() ? 1 : 0;
    };
    _format->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    // A movie file opens nothing but files; a URL nothing but the web.
    av_dict_set(&options, "protocol_whitelist", network ? "http,https,tls,tcp,crypto" : "file", 0);
    // In microseconds: a network read or write that gets nowhere for 15 seconds fails instead of
    // hanging.
    if (network) av_dict_set(&options, "rw_timeout", "15000000", 0);
    // On failure this call frees the context and sets _format to null, so the destructor finds
    // nothing to close.
    int result = avformat_open_input(&_format, location.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether the
    // opening worked or not.
    av_dict_free(&options);
    if (result < 0) {
        error = errorText(result);
        return false;
    }
    result = avformat_find_stream_info(_format, nullptr);
    if (result < 0) {
        error = errorText(result);
        return false;
    }
    _videoIndex = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Without a sink no sound stream is picked and _audio stays null. The other methods rely on
    // this: they use _sound unchecked wherever _audio is set.
    _audioIndex = _sound ? av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    // Pictures that cannot be decoded fail the whole movie, while sound that cannot be decoded
    // leaves it silent.
    if (_videoIndex >= 0 && !openCodec(_videoIndex, _video, error)) return false;
    if (_audioIndex >= 0 && !openCodec(_audioIndex, _audio, error)) {
        _host.note("MoviePlayer: the sound of " + location + " cannot be decoded (" + error + "); it plays silent");
        _audioIndex = -1;
    }
    if (!_video && !_audio) {
        error = "no picture or sound to decode";
        return false;
    }
    // If a container starts at 1.4 seconds, the offset is 1400000 and a picture stamped 1.4
    // seconds gets time 0.
    if (_format->start_time != AV_NOPTS_VALUE) _startOffset = _format->start_time;
    if (_video) {
        const AVRational rate = av_guess_frame_rate(_format, _format->streams[_videoIndex], nullptr);
        // At 24000/1001 pictures a second this is 1000000 * 1001 / 24000, so 41708 microseconds.
        // An unknown rate comes back as 0/1 and keeps the default.
        if (rate.num > 0 && rate.den > 0) _frameDuration = av_rescale(AV_TIME_BASE, rate.den, rate.num);
    }
    return true;
}

bool FfmpegMovieMedia::openCodec(int index, AVCodecContext*& context, std::string& error) {
    const AVCodecParameters* parameters = _format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        error = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
        return false;
    }
    context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, parameters) < 0) {
        error = "out of memory";
        return false;
    }
    // The unit of the packets' timestamps, which a decoder needs when it trims samples off a frame
    // and moves the timestamp to match.
    context->pkt_timebase = _format->streams[index]->time_base;
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) context->thread_count = 2;
    const int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        error = errorText(result);
        avcodec_free_context(&context);
        return false;
    }
    return true;
}

// Drops whatever belongs to the old position and makes workSerial the serial of all later work. It
// must run on the thread that calls step(), as the two share the decoders, the held packets and
// the flags without a lock.
void FfmpegMovieMedia::seekTo(int64_t time, uint64_t workSerial) {
    _serial = workSerial;
    _skipBefore = time;
    // Stream -1 takes the time in microseconds. The backward flag lands at or before the target,
    // because decoding has to begin at a key frame; what is decoded between there and the target
    // is cut off by _skipBefore. A failed seek is noted, and decoding goes on from where the file
    // stands.
    const int result = av_seek_frame(_format, -1, time + _startOffset, AVSEEK_FLAG_BACKWARD);
    if (result < 0) _host.note("MoviePlayer: cannot seek (" + errorText(result) + ")");
    // Discards the frames still inside the decoders, and lets a decoder that was drained to its
    // end take packets again.
    if (_video) avcodec_flush_buffers(_video);
    if (_audio) avcodec_flush_buffers(_audio);
    // The converter may hold samples from before the seek. The next sound frame makes a new one.
    swr_free(&_resampler);
    for (AVPacket* held : _heldPackets) av_packet_free(&held);
    _heldPackets.clear();
    // A picture still waiting is given up, but its pixel buffer stays in _picture for the next
    // one.
    _demuxEnded = _videoDrained = _soundEnded = _holding = false;
    _videoEnd = _soundEnd = 0;
}

// Tells whether playback need not wait for sound. Besides enough sound in the sink, a full
// _heldPackets counts: step() reads no further then, and the picture queue may not drain before
// playback starts, so insisting on more sound could wait for ever.
bool FfmpegMovieMedia::soundReady() const {
    return !_audio || _soundEnded || _demuxEnded || _heldPackets.size() >= kMaxHeldPackets ||
           _sound->bufferedSeconds() >= kSoundAhead;
}

// One small round of work: move the pictures on by one action, then read at most one packet. False
// means nothing could be done and the caller may rest.
bool FfmpegMovieMedia::step() {
    if (_sound) _sound->service();
    bool worked = stepPicture();
    // Worked out after stepPicture(), which may just have taken the last held packet. A waiting
    // picture asks for no more data, so reading stops when the queue is full, unless the sound
    // runs short.
    const bool needPicture = _video && !_videoDrained && !_holding && _heldPackets.empty();
    const bool needSound = _audio && !_soundEnded && _sound->bufferedSeconds() < kSoundAhead;
    if (!_demuxEnded && (needPicture || needSound) && _heldPackets.size() < kMaxHeldPackets) {
        readPacket();
        worked = true;
    }
    // The null end marker counts as a held packet, so this stays false until the decoder has been
    // told of the end and has given out its last pictures.
    const bool finished = _demuxEnded && (!_video || _videoDrained) && !_holding && _heldPackets.empty();
    // A refused report means that a seek has come in meanwhile. True keeps the caller from resting
    // before it turns to the new position.
    if (!_host.report(_serial, soundReady(), finished, std::max(_videoEnd, _soundEnd))) return true;
    return worked;
}

// Hands a decoded picture to the queue when there is room, or decodes one.
bool FfmpegMovieMedia::stepPicture() {
    if (_holding) {
        switch (_host.offerPicture(_serial, _picture)) {
            // _holding stays set, so the same picture is offered again on the next step.
            case MovieMediaHost::Offer::FULL:
                return false;
            case MovieMediaHost::Offer::TAKEN:
                // The pixels have moved into the queue. With rgba empty again, makePicture() asks
                // the host for a spare buffer.
                _picture = MoviePicture();
                break;
            // Decoded before a seek: the picture is dropped, but its buffer remains for
            // makePicture() to fill again.
            case MovieMediaHost::Offer::STALE:
                break;
        }
        _holding = false;
        return true;
    }
    if (!_video || _videoDrained) return false;
    // Frames are taken out until the decoder answers EAGAIN, and a packet is sent after that. In
    // this order the send is not refused for frames still waiting to be fetched.
    const int result = avcodec_receive_frame(_video, _frame);
    if (result == 0) {
        makePicture();
        av_frame_unref(_frame);
        return true;
    }
    if (result == AVERROR(EAGAIN)) {
        if (_heldPackets.empty()) return false;
        AVPacket* next = _heldPackets.front();
        _heldPackets.pop_front();
        const int sent = avcodec_send_packet(_video, next);  // null: no more pictures
        // Noted once for the life of this object, so a badly damaged movie does not fill the log.
        // The flag survives a seek.
        if (sent < 0 && !_loggedBadPacket) {
            _host.note("MoviePlayer: a damaged picture is skipped (" + errorText(sent) + ")");
            _loggedBadPacket = true;
        }
        av_packet_free(&next);
        return true;
    }
    if (result != AVERROR_EOF) _host.note("MoviePlayer: the pictures end early (" + errorText(result) + ")");
    _videoDrained = true;
    return true;
}

// Reads one packet and sends it on its way: a picture packet is held for stepPicture(), a sound
// packet is decoded at once, and one of another stream is dropped.
void FfmpegMovieMedia::readPacket() {
    const int result = av_read_frame(_format, _packet);
    if (result < 0) {
        // A read broken off by interrupt() fails too, but that is a normal shutdown and not worth
        // a note.
        if (result != AVERROR_EOF && !_quitting) _host.note("MoviePlayer: the data ends early (" + errorText(result) + ")");
        _demuxEnded = true;
        // Queued behind the pictures still held, so that they are decoded before the null packet
        // starts draining the decoder.
        if (_video) _heldPackets.push_back(nullptr);
        if (_audio && !_soundEnded) {
            // The last samples in the decoder and the converter must reach the sink before
            // endOfSound() declares the sound complete.
            decodeSound(nullptr);
            _soundEnded = true;
            _sound->endOfSound(_serial);
        }
        return;
    }
    if (_packet->stream_index == _videoIndex) {
        AVPacket* held = av_packet_alloc();
        if (held) {
            // The data moves to the held packet without a copy and leaves _packet blank. Had the
            // allocation failed, the unref below would release the data instead.
            av_packet_move_ref(held, _packet);
            _heldPackets.push_back(held);
        }
    } else if (_packet->stream_index == _audioIndex && !_soundEnded) {
        decodeSound(_packet);
    }
    av_packet_unref(_packet);
}

// Decodes one packet, or drains the decoder when source is null, and passes each frame to
// convertSound(). It shares _frame with stepPicture(), which works because both run on one thread
// and unref the frame when done.
void FfmpegMovieMedia::decodeSound(const AVPacket* source) {
    if (avcodec_send_packet(_audio, source) < 0) return;  // a damaged packet: its sound is lost
    // One packet can give several frames, or none yet. Taking them all leaves the decoder ready
    // for the next packet.
    while (avcodec_receive_frame(_audio, _frame) == 0) {
        convertSound(_frame);
        av_frame_unref(_frame);
    }
    if (!source) convertSound(nullptr);
}

// To 16-bit samples at the sound's own rate, mono or stereo (more channels
// are mixed down to two); null flushes the converter.
void FfmpegMovieMedia::convertSound(const AVFrame* input) {
    // Made from the first frame after opening or a seek. A flush before there was one has nothing
    // to give out.
    if (!_resampler) {
        if (!input) return;
        AVChannelLayout out;
        // Six channels give min(6, 2) = 2, and mono stays 1.
        av_channel_layout_default(&out, std::min(input->ch_layout.nb_channels, 2));
        const int made = swr_alloc_set_opts2(&_resampler, &out, AV_SAMPLE_FMT_S16, input->sample_rate,
                                             const_cast<AVChannelLayout*>(&input->ch_layout), static_cast<AVSampleFormat>(input->format),
                                             input->sample_rate, 0, nullptr);
        _soundRate = input->sample_rate;
        _soundChannels = out.nb_channels;
        av_channel_layout_uninit(&out);
        // With _resampler null again, the next frame makes a new attempt.
        if (made < 0 || swr_init(_resampler) < 0 || _soundRate <= 0) {
            swr_free(&_resampler);
            return;
        }
    }
    const int outRate = _soundRate, outChannels = _soundChannels;

    const int inCount = input ? input->nb_samples : 0;
    // An upper bound that counts samples still inside the converter; the real number is what
    // swr_convert() returns.
    const int capacity = swr_get_out_samples(_resampler, inCount);
    if (capacity <= 0) return;
    _pcm.resize(static_cast<size_t>(capacity) * outChannels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(_pcm.data())};
    // The output is interleaved, so one plane is enough. Null input with a count of 0 drains what
    // the converter still holds.
    const int count = swr_convert(_resampler, out, capacity, input ? const_cast<const uint8_t**>(input->extended_data) : nullptr,
                                  inCount);
    if (count <= 0) return;

    // Sound without a timestamp, and the final flush, follow on from the sound before.
    int64_t start = _soundEnd;
    if (input && input->best_effort_timestamp != AV_NOPTS_VALUE) {
        start = micros(input->best_effort_timestamp, _format->streams[_audioIndex]->time_base) - _startOffset;
    }
    // 1024 samples at 48000 a second last 21333 microseconds.
    const int64_t end = start + av_rescale(count, AV_TIME_BASE, outRate);
    _soundEnd = std::max(_soundEnd, end);
    // Checked after _soundEnd has moved on, so that a later frame without a timestamp still finds
    // its place.
    if (end <= _skipBefore) return;
    // After a seek, what comes before the target is cut off.
    const int skip = start < _skipBefore ? static_cast<int>(av_rescale(_skipBefore - start, outRate, AV_TIME_BASE)) : 0;
    // With a target of 1000000, sound that starts at 900000 and a rate of 48000, skip is 4800 and
    // the push starts at the target. Both counts are per channel, hence the factor in the offset.
    if (skip < count) {
        _sound->push(_serial, _pcm.data() + static_cast<size_t>(skip) * outChannels, count - skip, outChannels, outRate);
    }
}

// Turns the decoded _frame into RGBA pixels in _picture and sets _holding, so that the next
// stepPicture() offers it. When it returns early, _holding stays false and the frame is passed
// over.
void FfmpegMovieMedia::makePicture() {
    int64_t time = _videoEnd;
    if (_frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        time = micros(_frame->best_effort_timestamp, _format->streams[_videoIndex]->time_base) - _startOffset;
    }
    const int64_t length = _frame->pkt_duration > 0
                               ? micros(_frame->pkt_duration, _format->streams[_videoIndex]->time_base)
                               : _frameDuration;
    const int64_t end = time + length;
    _videoEnd = std::max(_videoEnd, end);
    // Pictures between the key frame and a seek's target have to be decoded, since later ones
    // build on them, but they are spared the conversion.
    if (end <= _skipBefore) return;

    const int w = _frame->width, h = _frame->height;
    // Gives back the same scaler while size and format stay the same, and otherwise frees it and
    // makes a new one. So the result has to replace the old pointer, and a movie may change its
    // size midway.
    _scaler = sws_getCachedContext(_scaler, w, h, static_cast<AVPixelFormat>(_frame->format), w, h, AV_PIX_FMT_RGBA,
                                   SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!_scaler) return;
    // The picture's own colour matrix and range, BT.601 when it names none.
    const int space = _frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : _frame->colorspace;
    // A range the frame does not name counts as limited.
    const int fullRange = _frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(_scaler, sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             0, 1 << 16, 1 << 16);
    // A buffer left from a dropped picture is used first. A recycled one often has the right size
    // already, which spares the resize below an allocation.
    if (_picture.rgba.empty()) _picture.rgba = _host.sparePixels();
    // Four bytes a pixel and no padding between rows: 1920 by 1080 takes 8294400 bytes.
    _picture.rgba.resize(static_cast<size_t>(w) * h * 4);
    _picture.width = w;
    _picture.height = h;
    uint8_t* planes[4] = {_picture.rgba.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {w * 4, 0, 0, 0};
    sws_scale(_scaler, _frame->data, _frame->linesize, 0, h, planes, strides);
    _picture.time = time;
    _picture.end = end;
    _holding = true;
}

}  // namespace

}  // namespace ge

// C linkage and default visibility let the loader find this by its plain name. The caller owns the
// result, which has no movie open yet; null means no host or no memory.
extern "C" __attribute__((visibility("default"))) ge::MovieMedia* ge_movie_media_create(ge::MovieMediaHost* host,
                                                                                        ge::MovieSoundSink* sound) {
    // FFmpeg's own notes on a damaged file go to the log only when they are errors.
    static std::once_flag quiet;
    // The level holds for FFmpeg as a whole and not for one movie, so setting it once is enough.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    if (!host) return nullptr;
    return new (std::nothrow) ge::FfmpegMovieMedia(*host, sound);
}
