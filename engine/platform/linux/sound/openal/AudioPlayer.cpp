#include "platform/linux/sound/openal/AudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/Scheduler.h"
#include "base/Services.h"
#include "platform/linux/sound/openal/ALBufferQueue.h"
#include "platform/linux/sound/openal/AudioDevice.h"
#include "platform/linux/sound/AudioSession.h"

namespace ge {

namespace {
// Two seconds of music are kept decoded ahead of the speaker, in eight
// buffers of a quarter second: the thread that refills them may be held off
// that long (a busy machine, a machine swapping) before the music starves.
// Half a second starved once on a loaded machine; two seconds cost 350 KB.
constexpr int kPlayerBufferCount = 8;
constexpr int kPlayerBuffersPerSecond = 4;
// Decoded at once when playback starts or jumps: the rest follows on the thread.
constexpr int kBuffersAtOnce = 2;
constexpr auto kServiceInterval = std::chrono::milliseconds(50);

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}
}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create(const std::string& path, std::string* error) {
    std::unique_ptr<AudioPlayer> player(new AudioPlayer());
    if (!player->open(path, error)) return nullptr;
    return player;
}

bool AudioPlayer::open(const std::string& path, std::string* error) {
    _context = AudioDevice::currentContext();
    if (!_context) {
        setError(error, "no audio output");
        return false;
    }
    _file = sf_open(path.c_str(), SFM_READ, &_info);
    if (!_file) {
        setError(error, std::string("cannot decode ") + path + ": " + sf_strerror(nullptr));
        return false;
    }
    if (_info.channels < 1 || _info.channels > 2 || _info.samplerate <= 0) {
        setError(error, path + ": only mono and stereo files play");
        return false;
    }
    _format = _info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    _framesPerBuffer = std::max<sf_count_t>(256, _info.samplerate / kPlayerBuffersPerSecond);
    _scratch.resize(static_cast<size_t>(_framesPerBuffer * _info.channels));

    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        _source = 0;
        setError(error, "no OpenAL source for music");
        return false;
    }
    _buffers.resize(kPlayerBufferCount);
    alGenBuffers(kPlayerBufferCount, _buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        _buffers.clear();
        setError(error, "no OpenAL buffers for music");
        return false;
    }
    _freeBuffers = _buffers;
    alSourcef(_source, AL_GAIN, _volume);
    // Music is heard as it is: never placed in space.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);

    Scheduler* scheduler = Services::getInstance()->getScheduler();
    if (scheduler) {
        scheduler->retain();
        _scheduler = scheduler;
    }
    AudioSession::getInstance()->addPlayer(this);
    _thread = std::thread(&AudioPlayer::run, this);
    return true;
}

AudioPlayer::~AudioPlayer() {
    ThreadContextScope scope(_context);
    if (_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _quit = true;
        }
        _wake.notify_all();
        _thread.join();
        // Not following the server again for it, after the application's end.
        if (AudioSession* session = AudioSession::getInstanceIfCreated()) session->removePlayer(this);
    }
    deleteStreamingSource(_source, _buffers);
    if (_file) sf_close(_file);
    if (_scheduler) _scheduler->release();
}

void AudioPlayer::run() {
    ThreadContextScope scope(_context);
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        if (_state == State::PLAYING) {
            service(kPlayerBufferCount);
            _wake.wait_for(lock, kServiceInterval);
        } else {
            _wake.wait(lock, [this] { return _quit || _state == State::PLAYING; });
        }
    }
}

bool AudioPlayer::fillBuffer(ALuint buffer) {
    const int channels = _info.channels;
    const sf_count_t start = _decodeFrame;
    sf_count_t got = 0;
    bool readSinceRewind = true;
    // A buffer goes on across the end of a pass into the next one, so that
    // a short track still keeps the whole queue's time in its buffers.
    while (got < _framesPerBuffer) {
        const sf_count_t read = sf_readf_short(_file, _scratch.data() + got * channels, _framesPerBuffer - got);
        if (read > 0) {
            got += read;
            _decodeFrame += read;
            readSinceRewind = true;
            continue;
        }
        // End of the file: another pass when loops are left, else done. An
        // empty file never loops.
        const bool loopsLeft = _numberOfLoops < 0 || _loopsDone < _numberOfLoops;
        if (!loopsLeft || !readSinceRewind || _info.frames <= 0) break;
        ++_loopsDone;
        seekTo(0);
        readSinceRewind = false;
    }
    if (got == 0) return false;
    alBufferData(buffer, _format, _scratch.data(), static_cast<ALsizei>(got * channels * sizeof(short)),
                 _info.samplerate);
    if (alGetError() != AL_NO_ERROR) return false;
    alSourceQueueBuffers(_source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    _queue.push_back({buffer, start, got});
    return true;
}

void AudioPlayer::fillQueue(size_t buffers) {
    while (!_endOfData && !_freeBuffers.empty() && _queue.size() < buffers) {
        if (!fillBuffer(_freeBuffers.back())) {
            _endOfData = true;
            break;
        }
        _freeBuffers.pop_back();
    }
}

void AudioPlayer::service(size_t buffers) {
    reclaimPlayedBuffers(_source, _queue, _freeBuffers);
    fillQueue(buffers);
    // When the source's context cannot be reached its state cannot be read: then wait.
    ALint sourceState = AL_PLAYING;
    alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
    if (alGetError() != AL_NO_ERROR || sourceState == AL_PLAYING) return;
    if (!_queue.empty()) {
        // Starting, or starved by a stalled thread: go on from the queue.
        AudioDevice::playSource(_source);
        return;
    }
    if (_endOfData) {
        _state = State::STOPPED;
        seekTo(0);
        _loopsDone = 0;
        postFinished();
    }
}

void AudioPlayer::postFinished() {
    if (!_scheduler) return;
    std::weak_ptr<char> alive = _alive;
    AudioPlayer* player = this;
    _scheduler->performFunctionInMainThread([alive, player] {
        if (alive.expired()) return;
        if (player->_delegate) player->_delegate->audioPlayerDidFinishPlaying(player, true);
    });
}

void AudioPlayer::flushQueue() {
    AudioDevice::stopSource(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    _queue.clear();
    _freeBuffers = _buffers;
}

void AudioPlayer::seekTo(sf_count_t frame) {
    frame = std::clamp<sf_count_t>(frame, 0, std::max<sf_count_t>(0, _info.frames));
    if (sf_seek(_file, frame, SEEK_SET) < 0) {
        frame = 0;
        sf_seek(_file, 0, SEEK_SET);
    }
    _decodeFrame = frame;
    _endOfData = false;
}

sf_count_t AudioPlayer::positionFrames() const {
    if (_queue.empty()) return _decodeFrame;
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    alGetError();
    // The offset counts from the head of the queue, played buffers included.
    sf_count_t remaining = std::max<ALint>(offset, 0);
    // A buffer that goes on into the next pass counts on past the end of
    // the file.
    auto inFile = [this](sf_count_t frame) { return _info.frames > 0 && frame > _info.frames ? frame % _info.frames : frame; };
    for (const Queued& q : _queue) {
        if (remaining < q.frames) return inFile(q.startFrame + remaining);
        remaining -= q.frames;
    }
    const Queued& last = _queue.back();
    return inFile(last.startFrame + last.frames);
}

bool AudioPlayer::prepareToPlay() {
    ThreadContextScope scope(_context);
    std::lock_guard<std::mutex> lock(_mutex);
    alGetError();
    fillQueue(kBuffersAtOnce);
    return true;
}

bool AudioPlayer::play() {
    {
        ThreadContextScope scope(_context);
        std::lock_guard<std::mutex> lock(_mutex);
        if (_state == State::PLAYING) return true;
        _state = State::PLAYING;
        service(kBuffersAtOnce);
    }
    _wake.notify_all();
    return true;
}

void AudioPlayer::pause() {
    ThreadContextScope scope(_context);
    std::lock_guard<std::mutex> lock(_mutex);
    if (_state != State::PLAYING) return;
    AudioDevice::pauseSource(_source);
    alGetError();
    _state = State::PAUSED;
}

void AudioPlayer::stop() {
    ThreadContextScope scope(_context);
    std::lock_guard<std::mutex> lock(_mutex);
    sf_count_t position = positionFrames();
    flushQueue();
    seekTo(position);
    _state = State::STOPPED;
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _state == State::PLAYING;
}

double AudioPlayer::currentTime() const {
    ThreadContextScope scope(_context);
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<double>(positionFrames()) / _info.samplerate;
}

void AudioPlayer::setCurrentTime(double seconds) {
    {
        ThreadContextScope scope(_context);
        std::lock_guard<std::mutex> lock(_mutex);
        if (!(seconds > 0)) seconds = 0;
        flushQueue();
        seekTo(static_cast<sf_count_t>(std::llround(seconds * _info.samplerate)));
        if (_state == State::PLAYING) service(kBuffersAtOnce);
    }
    _wake.notify_all();
}

double AudioPlayer::duration() const { return static_cast<double>(_info.frames) / _info.samplerate; }

float AudioPlayer::volume() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _volume;
}

void AudioPlayer::setVolume(float volume) {
    ThreadContextScope scope(_context);
    std::lock_guard<std::mutex> lock(_mutex);
    _volume = volume;
    alSourcef(_source, AL_GAIN, volume);
    alGetError();
}

long AudioPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _numberOfLoops;
}

void AudioPlayer::setNumberOfLoops(long loops) {
    std::lock_guard<std::mutex> lock(_mutex);
    _numberOfLoops = loops < 0 ? -1 : loops;
    // A pass that was the last may not be any more.
    _endOfData = false;
}

}  // namespace ge
