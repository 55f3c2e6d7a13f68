/*
 * Decodes a movie with FFmpeg on a thread of its own, giving timed RGBA pictures to a bounded
 * queue and 16-bit sound to an audio output. Media holds the demuxer, the codecs and the work in
 * hand for that thread; the owner's fields under _mutex carry results to callers. A seek raises
 * _serial, and the thread starts over when its own serial differs, so pictures of the old position
 * do not reach the queue. Callers rouse the thread through _wake, and it reports back through
 * _progress and _changed. Times are microseconds from the movie's start.
 */
#include "platform/linux/MovieDecoder.h"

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
#include <mutex>

#include "base/Log.h"
#include "platform/linux/MovieAudioOutput.h"

namespace ge {

namespace {

// Sound decoded ahead of what plays, and what counts as ready to start.
constexpr double kSoundAhead = 0.5;
// Compressed pictures held back while the sound is read ahead of them.
constexpr size_t kMaxHeldPackets = 512;
// Sets how soon step looks at the sound buffer again when no caller wakes the thread.
constexpr auto kIdleWait = std::chrono::milliseconds(10);

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Converts from a stream's time base: 90000 ticks of 1/90000 s become 1000000.
int64_t micros(int64_t timestamp, AVRational base) { return av_rescale_q(timestamp, base, AV_TIME_BASE_Q); }

}  // namespace

// The decoder thread's FFmpeg state and work in hand.
struct MovieDecoder::Media {
    explicit Media(MovieDecoder& owner) : owner(owner) {}
    ~Media();

    bool open(const std::string& location, bool network, std::string& error);
    bool openCodec(int index, AVCodecContext*& context, std::string& error);
    void seekTo(int64_t time, uint64_t workSerial);
    // One piece of work; false when there was nothing to do.
    bool step();
    bool stepPicture();
    void readPacket();
    void decodeSound(const AVPacket* packet);
    void convertSound(const AVFrame* sound);
    void makePicture();
    bool soundReady() const;

    MovieDecoder& owner;
    MovieAudioOutput* sound = nullptr;  // null: the sound is skipped
    // Set by the owner's destructor on another thread and read by the interrupt callback, hence
    // atomic.
    std::atomic<bool> quitting{false};

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::deque<AVPacket*> heldPackets;  // pictures not yet decoded; null: the end
    int64_t startOffset = 0;            // microseconds
    // For pictures without a duration of their own when the frame rate is unknown too: 40 ms, or
    // 25 pictures a second.
    int64_t frameDuration = 40000;

    uint64_t serial = 0;     // of the work in hand
    int64_t skipBefore = 0;  // what ends before this (a seek's target) is skipped
    bool demuxEnded = false;
    bool videoDrained = false;
    bool soundEnded = false;
    bool holding = false;  // a decoded picture waits for room in the queue
    MoviePicture picture;
    // The latest end among the decoded pictures; it also serves as the start of a picture without
    // a timestamp.
    int64_t videoEnd = 0;
    int64_t soundEnd = 0;
    // Keeps a file with many damaged pictures to one log line.
    bool loggedBadPacket = false;
    std::vector<int16_t> pcm;
    int soundRate = 0;  // of the converter's output
    int soundChannels = 0;
};

// Also cleans up after an open that stopped halfway, as these FFmpeg functions accept null, and so
// does the null end mark among the held packets.
MovieDecoder::Media::~Media() {
    for (AVPacket* held : heldPackets) av_packet_free(&held);
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
}

bool MovieDecoder::Media::open(const std::string& location, bool network, std::string& error) {
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    format = avformat_alloc_context();
    if (!frame || !packet || !format) {
        error = "out of memory";
        return false;
    }
    // Blocking reads end when the decoder goes away.
    format->interrupt_callback.callback = [](void* media) -> int {
        return static_cast<Media*>(media)->quitting.load() ? 1 : 0;
    };
    format->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    // A movie file opens nothing but files; a URL nothing but the web.
    av_dict_set(&options, "protocol_whitelist", network ? "http,https,tls,tcp,crypto" : "file", 0);
    // In microseconds, so 15 seconds.
    if (network) av_dict_set(&options, "rw_timeout", "15000000", 0);
    // On failure this call frees the context and sets format to null, which leaves the destructor
    // nothing to close.
    int result = avformat_open_input(&format, location.c_str(), nullptr, &options);
    // The call leaves the options it did not use in the dictionary, which still has to be freed.
    av_dict_free(&options);
    if (result < 0) {
        error = errorText(result);
        return false;
    }
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        error = errorText(result);
        return false;
    }
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Without an audio output the sound stream is not even looked for, so its packets are dropped
    // in readPacket.
    audioIndex = sound ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    if (videoIndex >= 0 && !openCodec(videoIndex, video, error)) return false;
    if (audioIndex >= 0 && !openCodec(audioIndex, audio, error)) {
        log("MoviePlayer: the sound of %s cannot be decoded (%s); it plays silent", location.c_str(), error.c_str());
        audioIndex = -1;
    }
    if (!video && !audio) {
        error = "no picture or sound to decode";
        return false;
    }
    // Some containers do not start at 0. The offset is taken off the timestamps of pictures and
    // sound and added back for a seek.
    if (format->start_time != AV_NOPTS_VALUE) startOffset = format->start_time;
    if (video) {
        const AVRational rate = av_guess_frame_rate(format, format->streams[videoIndex], nullptr);
        // The inverse of the frame rate: 30000/1001 pictures a second give 33367 microseconds.
        if (rate.num > 0 && rate.den > 0) frameDuration = av_rescale(AV_TIME_BASE, rate.den, rate.num);
    }
    return true;
}

bool MovieDecoder::Media::openCodec(int index, AVCodecContext*& context, std::string& error) {
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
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
    // The unit of the packets' timestamps, which the copied parameters do not carry.
    context->pkt_timebase = format->streams[index]->time_base;
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) context->thread_count = 2;
    const int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        error = errorText(result);
        avcodec_free_context(&context);
        return false;
    }
    return true;
}

// Moves the work to a new position under a new serial. Held packets, decoder state and the
// resampler's leftover samples all belong to the old position and would mix into the new one, so
// they go. The picture queue is not touched here: MovieDecoder::seek has emptied it.
void MovieDecoder::Media::seekTo(int64_t time, uint64_t workSerial) {
    serial = workSerial;
    skipBefore = time;
    // Pictures can only be decoded from a key frame on, so the jump goes to one at or before the
    // target, and skipBefore drops what lies between. With a target of 5 s and a key frame at 3 s,
    // two seconds are decoded but not delivered. Stream -1 means the time is in microseconds.
    const int result = av_seek_frame(format, -1, time + startOffset, AVSEEK_FLAG_BACKWARD);
    if (result < 0) log("MoviePlayer: cannot seek (%s)", errorText(result).c_str());
    if (video) avcodec_flush_buffers(video);
    if (audio) avcodec_flush_buffers(audio);
    swr_free(&resampler);
    for (AVPacket* held : heldPackets) av_packet_free(&held);
    heldPackets.clear();
    demuxEnded = videoDrained = soundEnded = holding = false;
    videoEnd = soundEnd = 0;
}

// True as well when waiting for more sound is pointless or would hold up the start: there is none,
// it has ended, or too many pictures are already held back.
bool MovieDecoder::Media::soundReady() const {
    return !audio || soundEnded || demuxEnded || heldPackets.size() >= kMaxHeldPackets ||
           sound->bufferedSeconds() >= kSoundAhead;
}

// Does a little of each kind of work and reads at most one packet, so that run soon gets to look
// for a seek or the end.
bool MovieDecoder::Media::step() {
    if (sound) sound->service();
    bool worked = stepPicture();
    // The picture side asks for data only when it has nothing left to decode and no picture
    // waiting for room. The sound side asks while its buffer is short, and the pictures read along
    // the way pile up in heldPackets.
    const bool needPicture = video && !videoDrained && !holding && heldPackets.empty();
    const bool needSound = audio && !soundEnded && sound->bufferedSeconds() < kSoundAhead;
    if (!demuxEnded && (needPicture || needSound) && heldPackets.size() < kMaxHeldPackets) {
        readPacket();
        worked = true;
    }

    std::lock_guard<std::mutex> lock(owner._mutex);
    // A seek came in during this step: the flags it reset must not be overwritten with those of
    // the old position.
    if (serial != owner._serial) return true;
    const bool ready = soundReady();
    // Nothing more will enter the queue; pictures already in it may still wait to be shown.
    const bool finished = demuxEnded && (!video || videoDrained) && !holding && heldPackets.empty();
    if (ready != owner._soundReady || finished != owner._finished) {
        owner._soundReady = ready;
        owner._finished = finished;
        owner._endTime = std::max(videoEnd, soundEnd);
        ++owner._progress;
        owner._changed.notify_all();
    }
    return worked;
}

// Hands a decoded picture to the queue when there is room, or decodes one.
bool MovieDecoder::Media::stepPicture() {
    if (holding) {
        std::lock_guard<std::mutex> lock(owner._mutex);
        // Decoded for the old position, so it is dropped. Its pixel buffer stays in picture and
        // serves the next one.
        if (serial != owner._serial) {
            holding = false;
            return true;
        }
        // The queue is full: false lets run wait until takeDue makes room, unless the sound gives
        // it work.
        if (owner._queue.size() >= owner._capacity) return false;
        owner._queue.push_back(std::move(picture));
        // The fresh picture has an empty buffer, which makes makePicture look for a spare one.
        picture = MoviePicture();
        holding = false;
        ++owner._progress;
        owner._changed.notify_all();
        return true;
    }
    if (!video || videoDrained) return false;
    // The decoder is emptied before it is fed: one packet may yield several pictures or none, and
    // EAGAIN is its request for the next packet.
    const int result = avcodec_receive_frame(video, frame);
    if (result == 0) {
        makePicture();
        av_frame_unref(frame);
        return true;
    }
    if (result == AVERROR(EAGAIN)) {
        if (heldPackets.empty()) return false;
        AVPacket* next = heldPackets.front();
        heldPackets.pop_front();
        const int sent = avcodec_send_packet(video, next);  // null: no more pictures
        if (sent < 0 && !loggedBadPacket) {
            log("MoviePlayer: a damaged picture is skipped (%s)", errorText(sent).c_str());
            loggedBadPacket = true;
        }
        av_packet_free(&next);
        return true;
    }
    // Whatever is neither a picture nor EAGAIN ends the pictures of this position; a seek clears
    // videoDrained and starts them again.
    if (result != AVERROR_EOF) log("MoviePlayer: the pictures end early (%s)", errorText(result).c_str());
    videoDrained = true;
    return true;
}

void MovieDecoder::Media::readPacket() {
    const int result = av_read_frame(format, packet);
    if (result < 0) {
        if (result != AVERROR_EOF && !quitting) log("MoviePlayer: the data ends early (%s)", errorText(result).c_str());
        demuxEnded = true;
        // The end mark queues behind the packets still held, so the decoder is asked for its last
        // pictures only after it has received them all.
        if (video) heldPackets.push_back(nullptr);
        if (audio && !soundEnded) {
            // Null draws the last samples out of decoder and resampler before the output is told
            // that the sound has ended.
            decodeSound(nullptr);
            soundEnded = true;
            sound->endOfSound(serial);
        }
        return;
    }
    if (packet->stream_index == videoIndex) {
        AVPacket* held = av_packet_alloc();
        if (held) {
            // Hands the data over without a copy and leaves packet blank, so the unref below has
            // nothing to free.
            av_packet_move_ref(held, packet);
            heldPackets.push_back(held);
        }
    } else if (packet->stream_index == audioIndex && !soundEnded) {
        decodeSound(packet);
    }
    av_packet_unref(packet);
}

void MovieDecoder::Media::decodeSound(const AVPacket* source) {
    if (avcodec_send_packet(audio, source) < 0) return;  // a damaged packet: its sound is lost
    // Shares frame with the pictures, which works because stepPicture empties it before a packet
    // is read.
    while (avcodec_receive_frame(audio, frame) == 0) {
        convertSound(frame);
        av_frame_unref(frame);
    }
    if (!source) convertSound(nullptr);
}

// To 16-bit samples at the sound's own rate, mono or stereo (more channels
// are mixed down to two); null flushes the converter.
void MovieDecoder::Media::convertSound(const AVFrame* input) {
    // Made from the first decoded frame after the start or a seek, whose format it needs; a flush
    // before any frame has nothing to give.
    if (!resampler) {
        if (!input) return;
        AVChannelLayout out;
        // Six channels become 2, mono stays 1.
        av_channel_layout_default(&out, std::min(input->ch_layout.nb_channels, 2));
        const int made = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, input->sample_rate,
                                             const_cast<AVChannelLayout*>(&input->ch_layout), static_cast<AVSampleFormat>(input->format),
                                             input->sample_rate, 0, nullptr);
        soundRate = input->sample_rate;
        soundChannels = out.nb_channels;
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(resampler) < 0 || soundRate <= 0) {
            swr_free(&resampler);
            return;
        }
    }
    const int outRate = soundRate, outChannels = soundChannels;

    const int inCount = input ? input->nb_samples : 0;
    // An upper bound that includes samples the converter still holds; swr_convert returns the real
    // count.
    const int capacity = swr_get_out_samples(resampler, inCount);
    if (capacity <= 0) return;
    // The capacity counts samples per channel, so stereo needs twice as many values.
    pcm.resize(static_cast<size_t>(capacity) * outChannels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm.data())};
    const int count = swr_convert(resampler, out, capacity, input ? const_cast<const uint8_t**>(input->extended_data) : nullptr,
                                  inCount);
    if (count <= 0) return;

    // Sound without a timestamp, flushed samples included, follows on from the latest end.
    int64_t start = soundEnd;
    if (input && input->best_effort_timestamp != AV_NOPTS_VALUE) {
        start = micros(input->best_effort_timestamp, format->streams[audioIndex]->time_base) - startOffset;
    }
    // 1024 samples at 48000 Hz last 21333 microseconds.
    const int64_t end = start + av_rescale(count, AV_TIME_BASE, outRate);
    soundEnd = std::max(soundEnd, end);
    if (end <= skipBefore) return;
    // After a seek, what comes before the target is cut off.
    const int skip = start < skipBefore ? static_cast<int>(av_rescale(skipBefore - start, outRate, AV_TIME_BASE)) : 0;
    // A start 10000 microseconds before the target at 48000 Hz cuts 480 samples of each channel.
    // Rounding can make the cut as long as the sound, and then nothing is pushed.
    if (skip < count) {
        sound->push(serial, pcm.data() + static_cast<size_t>(skip) * outChannels, count - skip, outChannels, outRate);
    }
}

// Turns the decoded frame into an RGBA picture and sets holding, which stays unset when the
// picture ends by the seek target or cannot be converted.
void MovieDecoder::Media::makePicture() {
    int64_t time = videoEnd;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        time = micros(frame->best_effort_timestamp, format->streams[videoIndex]->time_base) - startOffset;
    }
    const int64_t length = frame->pkt_duration > 0
                               ? micros(frame->pkt_duration, format->streams[videoIndex]->time_base)
                               : frameDuration;
    const int64_t end = time + length;
    videoEnd = std::max(videoEnd, end);
    // A picture that spans the target is kept, as it is the one showing then. For a target of
    // 100000, one from 80000 to 120000 stays and one from 40000 to 80000 goes.
    if (end <= skipBefore) return;

    const int w = frame->width, h = frame->height;
    // The scaler is reused while size and pixel format stay the same; both may change in
    // mid-stream.
    scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return;
    // The picture's own colour matrix and range, BT.601 when it names none.
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
    const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler, sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             0, 1 << 16, 1 << 16);
    // A recycled buffer saves a large allocation for each picture: 1920 by 1080 takes 8294400
    // bytes.
    if (picture.rgba.empty()) {
        std::lock_guard<std::mutex> lock(owner._mutex);
        if (!owner._spare.empty()) {
            picture.rgba = std::move(owner._spare.back());
            owner._spare.pop_back();
        }
    }
    picture.rgba.resize(static_cast<size_t>(w) * h * 4);
    picture.width = w;
    picture.height = h;
    uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {w * 4, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides);
    picture.time = time;
    picture.end = end;
    holding = true;
}

// ---------------------------------------------------------------------------

MovieDecoder::MovieDecoder(const std::string& location, bool network, std::shared_ptr<MovieAudioOutput> audio,
                           size_t capacity)
    : _media(std::make_unique<Media>(*this)), _audio(std::move(audio)), _capacity(std::max<size_t>(capacity, 2)) {
    // FFmpeg's own notes on a damaged file go to the log only when they are errors.
    static std::once_flag quiet;
    // The log level belongs to the whole process, so the first decoder sets it for all.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    _media->sound = _audio.get();
    // Started last, since the thread uses the media state and the sound output at once. Opening
    // runs on it too, so the constructor does not wait for the disk or the network.
    _thread = std::thread([this, location, network] {
        std::string error;
        const bool opened = _media->open(location, network, error);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _status = opened ? Status::READY : Status::FAILED;
            _failure = error;
            if (opened) {
                _hasPictures = _media->video != nullptr;
                _width = _media->video ? _media->video->width : 0;
                _height = _media->video ? _media->video->height : 0;
                // An unknown duration becomes 0.
                _duration = _media->format->duration != AV_NOPTS_VALUE ? _media->format->duration : 0;
            }
            ++_progress;
            _changed.notify_all();
        }
        if (opened) run();
    });
}

// _quit ends the loop, quitting breaks off a blocking FFmpeg read and the notify cuts a sleep
// short. The join has to come before the members go, because the thread uses them to its end.
MovieDecoder::~MovieDecoder() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _media->quitting = true;
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

// Holds the lock only to look at the shared state; seekTo and step run without it, so callers do
// not wait for decoding.
void MovieDecoder::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        if (_media->serial != _serial) {
            // Copied under one lock so that both belong to the same seek. Of several seeks made
            // during one step only the last is carried out.
            const int64_t time = _seekTime;
            const uint64_t serial = _serial;
            lock.unlock();
            _media->seekTo(time, serial);
            lock.lock();
            continue;
        }
        lock.unlock();
        const bool worked = _media->step();
        lock.lock();
        // The serial is compared again because a seek during the step has already sent its notify,
        // which this wait would miss.
        if (!worked && !_quit && _media->serial == _serial) _wake.wait_for(lock, kIdleWait);
    }
}

MovieDecoder::Status MovieDecoder::status() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

std::string MovieDecoder::failure() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _failure;
}

bool MovieDecoder::hasPictures() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _hasPictures;
}

int MovieDecoder::width() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _width;
}

int MovieDecoder::height() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _height;
}

int64_t MovieDecoder::duration() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _duration;
}

bool MovieDecoder::finished() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _finished;
}

int64_t MovieDecoder::endTime() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _endTime;
}

// Whether playback can start: a picture is queued and enough sound is buffered, each waived when
// the movie has none or has ended. A failed movie counts as ready, so nobody waits for it in vain.
bool MovieDecoder::prerolled() const {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_status == Status::FAILED) return true;
    const bool picture = !_hasPictures || !_queue.empty() || _finished;
    return _status == Status::READY && picture && (_soundReady || _finished);
}

// Returns without waiting for the decoder. Serial, target and cleared state change under one lock,
// so no caller sees the old finished flag with the new position.
void MovieDecoder::seek(int64_t time) {
    uint64_t serial;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        serial = ++_serial;
        _seekTime = std::max<int64_t>(0, time);
        _queue.clear();
        _finished = false;
        _soundReady = false;
        _endTime = 0;
        ++_progress;
    }
    if (_audio) _audio->flush(serial);
    _wake.notify_all();
}

// Gives the latest picture due at the time and counts the older ones as dropped. With bestEffort
// it settles for what is queued; otherwise PENDING asks the caller to wait until a later picture,
// or the end, proves which one is right.
MovieDecoder::Due MovieDecoder::takeDue(int64_t time, bool bestEffort, MoviePicture& out, int& dropped) {
    std::lock_guard<std::mutex> lock(_mutex);
    size_t due = 0;  // pictures due: the last of them is shown
    while (due < _queue.size() && _queue[due].time <= time) ++due;
    if (due == 0) {
        if (!_queue.empty()) return Due::UNCHANGED;
        if (_finished || _status == Status::FAILED) return Due::NONE_LEFT;
        return bestEffort ? Due::UNCHANGED : Due::PENDING;
    }
    if (due == _queue.size() && !_finished && !bestEffort) {
        // A picture not decoded yet may be due too: only the last queued one
        // can still be the one shown. The others make room for more.
        dropped += static_cast<int>(due - 1);
        _queue.erase(_queue.begin(), _queue.begin() + static_cast<long>(due - 1));
        if (due > 1) _wake.notify_all();
        // The next picture can still arrive because the capacity is at least 2: with 1, the
        // picture kept here would fill the queue and the answer would stay PENDING.
        return Due::PENDING;
    }
    // With pictures at 0, 40000 and 80000 and a time of 50000, two are due: the one at 40000 is
    // shown, the one at 0 counts as dropped and the one at 80000 stays.
    out = std::move(_queue[due - 1]);
    dropped += static_cast<int>(due - 1);
    _queue.erase(_queue.begin(), _queue.begin() + static_cast<long>(due));
    _wake.notify_all();
    return Due::NEW;
}

void MovieDecoder::recycle(std::vector<uint8_t>&& pixels) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Keeps two spare buffers at most; a further one is not moved from and stays with the caller.
    if (_spare.size() < 2) _spare.push_back(std::move(pixels));
}

uint64_t MovieDecoder::progress() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _progress;
}

// The caller reads progress() first, then checks the state, then waits here with that number: a
// change in between makes the condition true at once, so no notify is lost. It also returns when
// the limit runs out.
void MovieDecoder::waitForProgress(uint64_t seen, std::chrono::microseconds limit) const {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, limit, [&] { return _progress != seen; });
}

}  // namespace ge
