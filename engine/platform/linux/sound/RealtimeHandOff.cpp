#include "platform/linux/sound/RealtimeHandOff.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/Log.h"

namespace ge {

namespace {

constexpr size_t kHandOffSlots = 256;
constexpr size_t kHandOffText = 256;

// One entry of the queue; `sequence` tells whose turn the slot is: a sender
// may fill it when it equals the sender's position, the hand-off's thread
// may take it when it is one more.
struct HandOffSlot {
    std::atomic<size_t> sequence{0};
    HandOffTask task = nullptr;
    long number = 0;
    bool hasText = false;
    char text[kHandOffText];
};

// A bounded queue of many senders and one taker (after D. Vyukov's): a
// sender claims a position with a compare-and-swap and publishes the slot
// with a store; nothing waits, and a sender interrupted by a signal handler
// that hands over too only delays the taker.
struct HandOffQueue {
    HandOffSlot slots[kHandOffSlots];
    std::atomic<size_t> enqueued{0};
    std::atomic<long> dropped{0};
    int wakeFd = -1;
    std::once_flag started;

    // The taker's own, and what flushes wait on.
    size_t taken = 0;
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    size_t done = 0;

    HandOffQueue() {
        for (size_t i = 0; i < kHandOffSlots; ++i) slots[i].sequence.store(i, std::memory_order_relaxed);
        wakeFd = ::eventfd(0, EFD_CLOEXEC);
    }
};

// Never destroyed: senders and the thread may outlive every static.
HandOffQueue& handOffQueue() {
    static HandOffQueue* queue = new HandOffQueue();
    return *queue;
}

void logHandedLine(long, const char* text) { log("%s", text); }

// Does every entry published so far; false when there was none.
bool takeHandedOver(HandOffQueue& q) {
    bool took = false;
    for (;;) {
        HandOffSlot& slot = q.slots[q.taken % kHandOffSlots];
        if (slot.sequence.load(std::memory_order_acquire) != q.taken + 1) break;
        slot.task(slot.number, slot.hasText ? slot.text : nullptr);
        slot.sequence.store(q.taken + kHandOffSlots, std::memory_order_release);
        ++q.taken;
        took = true;
    }
    const long dropped = q.dropped.exchange(0, std::memory_order_relaxed);
    if (dropped > 0) log("audio: %ld lines of the sound thread were lost (too many at once)", dropped);
    return took;
}

void runHandOff() {
    // Whatever thread started it, this one runs at normal priority.
    struct sched_param normal{};
    ::sched_setscheduler(0, SCHED_OTHER, &normal);
    pthread_setname_np(pthread_self(), "ge-sound-news");
    HandOffQueue& q = handOffQueue();
    for (;;) {
        uint64_t count = 0;
        if (::read(q.wakeFd, &count, sizeof count) < 0 && errno != EINTR) return;
        takeHandedOver(q);
        {
            std::lock_guard<std::mutex> lock(q.doneMutex);
            q.done = q.taken;
        }
        q.doneChanged.notify_all();
    }
}

}  // namespace

void startHandOff() {
    HandOffQueue& q = handOffQueue();
    std::call_once(q.started, [&q] {
        if (q.wakeFd < 0) return;
        std::thread(runHandOff).detach();
    });
}

bool handOff(HandOffTask task, long number, const char* text) {
    HandOffQueue& q = handOffQueue();
    size_t position = q.enqueued.load(std::memory_order_relaxed);
    HandOffSlot* slot = nullptr;
    for (;;) {
        slot = &q.slots[position % kHandOffSlots];
        const size_t sequence = slot->sequence.load(std::memory_order_acquire);
        const intptr_t turn = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position);
        if (turn == 0) {
            if (q.enqueued.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
        } else if (turn < 0) {
            q.dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            position = q.enqueued.load(std::memory_order_relaxed);
        }
    }
    slot->task = task;
    slot->number = number;
    slot->hasText = text != nullptr;
    if (text) {
        size_t length = 0;
        while (length + 1 < kHandOffText && text[length]) ++length;
        std::memcpy(slot->text, text, length);
        slot->text[length] = '\0';
    }
    slot->sequence.store(position + 1, std::memory_order_release);
    const uint64_t one = 1;
    (void)!::write(q.wakeFd, &one, sizeof one);
    return true;
}

void handOffLog(const char* format, ...) {
    char line[kHandOffText];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(line, sizeof line, format, args) < 0) line[0] = '\0';
    va_end(args);
    handOff(logHandedLine, 0, line);
}

void flushHandOff() {
    HandOffQueue& q = handOffQueue();
    const size_t target = q.enqueued.load(std::memory_order_acquire);
    std::unique_lock<std::mutex> lock(q.doneMutex);
    q.doneChanged.wait_for(lock, std::chrono::seconds(1), [&q, target] { return q.done >= target; });
}

}  // namespace ge
