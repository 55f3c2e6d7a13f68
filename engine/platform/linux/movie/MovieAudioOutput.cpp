/*
 * Moves a movie's samples from the decoder to OpenAL and counts how far the sound has got. Samples
 * wait in _pending, are copied a chunk at a time through _chunk into free buffers, and are queued
 * on the source; _framesGone counts those queued or dropped, so that they can be compared with the
 * movie's clock. One mutex guards this state, and the methods ending in Locked expect it held.
 * OpenAL calls also need the movie's context current on the calling thread, which
 * ThreadContextScope sees to.
 */
#include "platform/linux/movie/MovieAudioOutput.h"

#include <AL/al.h>

#include <algorithm>

#include "base/Log.h"
#include "platform/linux/sound/openal/ALBufferQueue.h"
#include "platform/linux/sound/openal/AudioDevice.h"

namespace ge {

namespace {
constexpr int kMovieBufferCount = 8;
constexpr int kMovieBuffersPerSecond = 16;  // so half a second is queued
// Sound the device does not take is not kept past this.
constexpr int kMaxPendingSeconds = 4;
}  // namespace

std::shared_ptr<MovieAudioOutput> MovieAudioOutput::create() {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<MovieAudioOutput>(new MovieAudioOutput());
}

// Everything is made in local variables and stored under the lock at the end, so the main thread
// is not held up while the device opens. Until then _source is 0, which the other methods take as
// not open yet.
bool MovieAudioOutput::open() {
    void* device = AudioDevice::openDevice();
    if (!device) {
        log("MoviePlayer: no sound output; the movie plays silent");
        return false;
    }
    void* context = AudioDevice::createContext(device);
    ALuint source = 0;
    std::vector<ALuint> buffers(kMovieBufferCount);
    bool made = false;
    if (context) {
        ThreadContextScope scope(context);
        // Clears an error left from before, so that the checks below speak of these calls alone.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) source = 0;
        if (source) alGenBuffers(kMovieBufferCount, buffers.data());
        made = source && alGetError() == AL_NO_ERROR;
        // A movie's sound is heard as it is: never placed in space.
        if (made) alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        // The names were not generated, so the destructor must not be given them. The device and
        // the context are still stored, for it to close.
        if (!made) buffers.clear();
    }
    if (!made) log("MoviePlayer: no sound context; the movie plays silent");
    std::lock_guard<std::mutex> lock(_mutex);
    _device = device;
    _context = context;
    _source = source;
    _buffers = buffers;
    _freeBuffers = buffers;
    return made;
}

// From the inside out: the source and its buffers go while their context is current, then the
// context, and then the device, which cannot close while it has a context.
MovieAudioOutput::~MovieAudioOutput() {
    if (_context) {
        ThreadContextScope scope(_context);
        deleteStreamingSource(_source, _buffers);
    }
    if (_context) AudioDevice::destroyContext(_context);
    if (_device) AudioDevice::closeDevice(_device);
}

void MovieAudioOutput::push(uint64_t serial, const int16_t* samples, int frames, int channels, int sampleRate) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (serial != _serial || frames <= 0 || channels < 1 || channels > 2 || sampleRate <= 0) return;
    // No channels means no format since the last flush. At 48000 Hz stereo the ring gets 4 * 48000
    // * 2 = 384000 samples and a chunk 3000 * 2 = 6000, a sixteenth of a second.
    if (_channels == 0) {
        _channels = channels;
        _sampleRate = sampleRate;
        _pending.reset(static_cast<size_t>(kMaxPendingSeconds) * _sampleRate * _channels);
        _chunk.resize(static_cast<size_t>(_sampleRate / kMovieBuffersPerSecond) * _channels);
    }
    if (channels != _channels || sampleRate != _sampleRate) return;
    // Sound the device does not take is not kept past the ring's room.
    const size_t dropped = _pending.push(samples, static_cast<size_t>(frames) * channels);
    // The ring counts single samples and the clock counts frames: 9600 stereo samples dropped are
    // 4800 frames gone.
    _framesGone += static_cast<int64_t>(dropped) / _channels;
    dropPassedLocked();
}

void MovieAudioOutput::endOfSound(uint64_t serial) {
    std::lock_guard<std::mutex> lock(_mutex);
    // From now on serviceLocked() also queues a last piece shorter than a chunk.
    if (serial == _serial) _ended = true;
}

void MovieAudioOutput::service() {
    std::lock_guard<std::mutex> lock(_mutex);
    ThreadContextScope scope(_context);
    serviceLocked();
}

void MovieAudioOutput::serviceLocked() {
    if (!_source) return;
    reclaimPlayedBuffers(_source, _queuedFrames, _freeBuffers);
    dropPassedLocked();
    // Until the device's stream is there nothing is queued, and the sound stays in _pending, where
    // dropPassedLocked() can thin it out.
    if (!AudioDevice::outputReady(_device)) return;
    if (_sampleRate > 0) {
        const size_t chunk = _chunk.size();
        // Full chunks while more sound may come, since a short piece would use up one of the eight
        // buffers for little sound.
        while (!_freeBuffers.empty() && _pending.size() > 0 && (_pending.size() >= chunk || _ended)) {
            const size_t count = std::min(chunk, _pending.size());
            const ALuint buffer = _freeBuffers.back();
            // Copied without being removed: the samples leave the ring, and the buffer the free
            // list, after OpenAL has taken them. A failure thus leaves both for the next call.
            _pending.peek(_chunk.data(), count);
            alBufferData(buffer, _channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, _chunk.data(),
                         static_cast<ALsizei>(count * sizeof(int16_t)), _sampleRate);
            alSourceQueueBuffers(_source, 1, &buffer);
            if (alGetError() != AL_NO_ERROR) break;
            _freeBuffers.pop_back();
            _queuedFrames.push_back(static_cast<int>(count) / _channels);
            _framesGone += static_cast<int64_t>(count) / _channels;
            _pending.drop(count);
        }
    }
    if (!_playing || _queuedFrames.empty()) return;
    ALint state = AL_PLAYING;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // Starting, or starved by a late decoder: go on from the queue.
    if (alGetError() == AL_NO_ERROR && state != AL_PLAYING) AudioDevice::playSource(_source);
}

double MovieAudioOutput::bufferedSeconds() const {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_sampleRate <= 0) return 0.0;
    // A buffer counts in full until it is taken back, even when partly played. Six buffers of 3000
    // frames and 12000 pending at 48000 Hz make 0.625 seconds.
    long frames = static_cast<long>(_pending.size()) / _channels;
    for (int queued : _queuedFrames) frames += queued;
    return static_cast<double>(frames) / _sampleRate;
}

void MovieAudioOutput::setPlaying(bool playing) {
    std::lock_guard<std::mutex> lock(_mutex);
    _playing = playing;
    // Not open yet: the decoder's thread plays it once it is.
    if (!_source) return;
    ThreadContextScope scope(_context);
    if (playing) {
        // Queues and starts at once instead of waiting for the decoder thread's next service().
        serviceLocked();
    } else {
        AudioDevice::pauseSource(_source);
        alGetError();
    }
}

// Done under one lock, so a push comes wholly before or wholly after. Samples with the old serial
// are refused from here on, and the first push with the new one fixes the format anew.
void MovieAudioOutput::flush(uint64_t serial, int64_t from) {
    std::lock_guard<std::mutex> lock(_mutex);
    emptyQueueLocked();
    _serial = serial;
    _soundStart = from;
    _framesGone = 0;
    // Nothing is dropped as passed until followClock() tells a time that belongs to the new
    // position.
    _clock = -1;
    _pending.clear();
    _channels = 0;
    _sampleRate = 0;
    _ended = false;
}

void MovieAudioOutput::emptyQueueLocked() {
    if (_source) {
        ThreadContextScope scope(_context);
        AudioDevice::stopSource(_source);
        // Setting buffer 0 takes the whole queue off the source, which OpenAL allows once the
        // source has stopped.
        alSourcei(_source, AL_BUFFER, 0);
        alGetError();
    }
    _queuedFrames.clear();
    _freeBuffers = _buffers;
}

void MovieAudioOutput::followClock(int64_t now) {
    std::lock_guard<std::mutex> lock(_mutex);
    _clock = now;
    dropPassedLocked();
}

void MovieAudioOutput::dropPassedLocked() {
    if (_clock < 0 || _sampleRate <= 0 || AudioDevice::outputReady(_device)) return;
    if (!_queuedFrames.empty()) emptyQueueLocked();
    // With the clock at 2500000, a start of 2000000 and 48000 Hz, 24000 frames should be over. If
    // 9600 are gone already, 14400 more are dropped. A negative result means the sound is ahead
    // and keeps it.
    const int64_t passed = (_clock - _soundStart) * _sampleRate / 1000000 - _framesGone;
    const int64_t pending = static_cast<int64_t>(_pending.size()) / _channels;
    const int64_t drop = std::min(passed, pending);
    if (drop <= 0) return;
    _pending.drop(static_cast<size_t>(drop * _channels));
    _framesGone += drop;
}

}  // namespace ge
