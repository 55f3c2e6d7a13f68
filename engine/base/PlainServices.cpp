/*
 * Builds and steps a service set without a director. The constructor makes the scheduler before
 * addParts, which passes it to the registered maker.
 */
#include "base/PlainServices.h"

#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"

namespace ge {

namespace {
PlainServices::PartsMaker s_plainPartsMaker = nullptr;
PlainServices* s_plainServices = nullptr;
}  // namespace

void PlainServices::setPartsMaker(PartsMaker maker) {
    s_plainPartsMaker = maker;
    if (s_plainServices) s_plainServices->addParts();
}

Services* PlainServices::create() {
    if (s_instance) return s_instance;
    s_plainServices = new PlainServices();
    s_instance = s_plainServices;
    return s_instance;
}

PlainServices::PlainServices() {
    initMatrixStack();
    _scheduler = new Scheduler();
    addParts();
    Clock::now(_lastPass);
}

void PlainServices::addParts() {
    // Called by the constructor and by setPartsMaker, so either order works. A set that already
    // has its dispatcher keeps its parts.
    if (!s_plainPartsMaker || _eventDispatcher) return;
    const Parts parts = s_plainPartsMaker(*_scheduler);
    _actionManager = parts.actionManager;
    _eventDispatcher = parts.eventDispatcher;
}

void PlainServices::mainLoop() {
    ClockTime now;
    float dt = 0.0f;
    if (Clock::now(now)) {
        // Subtracted before the conversion, as a float would lose small changes in a large count
        // of seconds. A negative step is passed on as 0.
        dt = static_cast<float>(now.seconds - _lastPass.seconds) +
             static_cast<float>(now.microseconds - _lastPass.microseconds) / 1000000.0f;
        _lastPass = now;
    }
    _scheduler->update(dt > 0.0f ? dt : 0.0f);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace ge
