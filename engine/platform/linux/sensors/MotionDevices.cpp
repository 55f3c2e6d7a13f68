/*
 * Turns support forces into samples in g, and serves the accelerometer of an SDL game controller.
 * ControllerWatch starts SDL's controller subsystem, notes when a controller is added, and opens
 * the first one whose accelerometer can be switched on. The device it hands out shares ownership
 * of the watch, so the subsystem outlasts the controller.
 */
#include "platform/linux/sensors/MotionDevices.h"

#include <SDL2/SDL.h>

#include <utility>

namespace ge {

namespace {

constexpr double kStandardGravity = 9.80665;  // m/s² in one g

class ControllerAccelerometer : public MotionDevice {
public:
    ControllerAccelerometer(SDL_GameController* controller, std::shared_ptr<ControllerWatch> watch)
        : _controller(controller), _watch(std::move(watch)) {
        const char* name = SDL_GameControllerName(controller);
        _name = name ? name : "game controller";
    }
    // This body runs before _watch is released, so the controller is closed while the subsystem
    // still runs.
    ~ControllerAccelerometer() override {
        SDL_GameControllerSetSensorEnabled(_controller, SDL_SENSOR_ACCEL, SDL_FALSE);
        SDL_GameControllerClose(_controller);
    }

    MotionRead read(double& x, double& y, double& z) override {
        // Without the event loop running nothing else brings the readings in.
        SDL_GameControllerUpdate();
        if (!SDL_GameControllerGetAttached(_controller)) return MotionRead::Gone;
        float data[3] = {0, 0, 0};
        if (SDL_GameControllerGetSensorData(_controller, SDL_SENSOR_ACCEL, data, 3) != 0) return MotionRead::Nothing;
        sampleFromControllerReading(data, x, y, z);
        return MotionRead::Sample;
    }
    std::string name() const override { return _name; }

private:
    SDL_GameController* _controller;
    // SDL's subsystem runs while its controllers are open.
    std::shared_ptr<ControllerWatch> _watch;
    std::string _name;
};

}  // namespace

// Turns the push of the support round into the pull of gravity: for a device lying flat, a push of
// 9.80665 along z becomes z = -1.
void sampleFromSupport(const double push[3], double& x, double& y, double& z) {
    x = -push[0] / kStandardGravity;
    y = -push[1] / kStandardGravity;
    z = -push[2] / kStandardGravity;
}

void sampleFromControllerReading(const float data[3], double& x, double& y, double& z) {
    // SDL's axes are the device's: x right, y up, z towards the player.
    const double push[3] = {data[0], data[1], data[2]};
    sampleFromSupport(push, x, y, z);
}

std::shared_ptr<ControllerWatch> ControllerWatch::shared() {
    // The watch has to be owned by a shared_ptr, as open calls shared_from_this.
    static const std::shared_ptr<ControllerWatch> watch(new ControllerWatch());
    return watch;
}

ControllerWatch::ControllerWatch() {
    _running = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (_running) SDL_AddEventWatch(onEvent, this);
}

ControllerWatch::~ControllerWatch() {
    // Only a start that succeeded is balanced by a quit, as SDL counts the two against each other.
    if (!_running) return;
    SDL_DelEventWatch(onEvent, this);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int ControllerWatch::onEvent(void* data, SDL_Event* event) {
    if (event->type == SDL_CONTROLLERDEVICEADDED) static_cast<ControllerWatch*>(data)->_added = true;
    return 0;
}

bool ControllerWatch::added() {
    if (!_running) return false;
    // Where no event loop runs, this brings SDL's news of the devices in.
    SDL_GameControllerUpdate();
    // Reads and clears the flag in one step, so an arrival in between is not lost; several
    // arrivals since the last call count as one.
    return _added.exchange(false);
}

std::unique_ptr<MotionDevice> ControllerWatch::open() {
    if (!_running) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (!controller) continue;
        // The device takes over the controller only once its sensor is on; otherwise it is closed
        // here and the next one is tried.
        if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL) &&
            SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
            return std::make_unique<ControllerAccelerometer>(controller, shared_from_this());
        SDL_GameControllerClose(controller);
    }
    return nullptr;
}

}  // namespace ge
