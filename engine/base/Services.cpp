/*
 * Holds the process-wide hooks of Services and its matrix stack operations. The hooks are plain
 * function pointers: make() uses the registered maker or falls back to PlainServices, and the
 * accelerometer calls do nothing until a control is set. The matrix operations work on the back of
 * a stack, so a stack must never be empty; initMatrixStack establishes this.
 */
#include "base/Services.h"

#include "base/Log.h"
#include "base/PlainServices.h"

namespace ge {

const char* const Services::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* const Services::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Services::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Services::EVENT_AFTER_UPDATE = "director_after_update";

Services* Services::s_instance = nullptr;

namespace {
Services* (*s_maker)() = nullptr;
void (*s_setAccelerometerEnabled)(bool) = nullptr;
void (*s_setAccelerometerInterval)(float) = nullptr;
}  // namespace

void Services::setMaker(Services* (*maker)()) { s_maker = maker; }

void Services::setAccelerometerControl(void (*setEnabled)(bool), void (*setInterval)(float)) {
    s_setAccelerometerEnabled = setEnabled;
    s_setAccelerometerInterval = setInterval;
}

void Services::setAccelerometerEnabled(bool enabled) {
    if (s_setAccelerometerEnabled) s_setAccelerometerEnabled(enabled);
}

void Services::setAccelerometerInterval(float interval) {
    if (s_setAccelerometerInterval) s_setAccelerometerInterval(interval);
}

// The maker is read at each call, so it has to be registered before the first make() that should
// use it.
Services* Services::make() { return s_maker ? s_maker() : PlainServices::create(); }

Services::Services() = default;

Services::~Services() {
    // Destroying an object that is not the current instance leaves the current one registered.
    if (s_instance == this) s_instance = nullptr;
}

// ---- matrix stacks -------------------------------------------------------

void Services::logUnbalancedPop(MatrixStackType type) {
    log("Director::popMatrix: unbalanced pop of matrix stack %d ignored", static_cast<int>(type));
}

void Services::loadIdentityMatrix(MatrixStackType type) { stackFor(type).back() = Mat4::IDENTITY; }

void Services::multiplyMatrix(MatrixStackType type, const Mat4& mat) { stackFor(type).back().multiply(mat); }

const Mat4& Services::getMatrix(MatrixStackType type) const {
    // Any type other than projection and texture ends at the model-view stack. The reference is to
    // the top itself, so it follows later changes to that matrix.
    if (type == MatrixStackType::PROJECTION) return _projectionMatrixStack.back();
    if (type == MatrixStackType::TEXTURE) return _textureMatrixStack.back();
    return _modelViewMatrixStack.back();
}

void Services::initMatrixStack() {
    for (std::deque<Mat4>* stack :
         {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        // Whatever was pushed before is dropped, which leaves each stack with exactly one identity
        // matrix.
        stack->clear();
        stack->push_back(Mat4::IDENTITY);
    }
}

void Services::resetMatrixStack() { initMatrixStack(); }

// ---- projection ----------------------------------------------------------

float Services::getZEye() const { return _winSizeInPoints.height / 1.1566f; }

void Services::getGLToClipTransform(Mat4* transformOut) const {
    if (!transformOut) return;
    // The projection is the first operand and the model-view matrix the second; matrix products do
    // not commute, so the order matters.
    Mat4::multiply(getMatrix(MatrixStackType::PROJECTION), getMatrix(MatrixStackType::MODELVIEW),
                   transformOut);
}

}  // namespace ge
