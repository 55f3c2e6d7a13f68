#include "director/Director.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Console.h"
#include "base/EventCustom.h"
#include "base/FreeMemory.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Value.h"
#include "director/FPSImages.h"
#include "files/FileUtils.h"
#include "gl/Configuration.h"
#include "gl/GLFunctions.h"
#include "math/Vec4.h"
#include "platform/AlertQueue.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/TextRasterizer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Camera.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "sprites/AnimationCache.h"
#include "sprites/SpriteFrameCache.h"
#include "text/FontAtlasCache.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"
#include "text/LabelAtlas.h"

namespace ge {

namespace {

constexpr std::ptrdiff_t kScenesReserved = 15;
constexpr double kPausedInterval = 1.0 / 4.0;
// The texture cache's key of the statistics glyph image.
const char* const kFPSImagesKey = "/ge_fps_images";
// A scene was replaced in this frame (the director is one, on the main
// thread): what it held goes back to the system once the frame's pool has
// drained.
bool s_sceneReplaced = false;

// The seconds from then to now, in single precision.
float secondsBetween(const ClockTime& then, const ClockTime& now) {
    return static_cast<float>(now.seconds - then.seconds) +
           static_cast<float>(now.microseconds - then.microseconds) / 1000000.0f;
}

EventCustom* makeDirectorEvent(const char* name, Director* director) {
    auto* event = new EventCustom(name);
    event->setUserData(director);
    return event;
}

// The platform's device as the renderer's text engine.
Data rasterizeText(const char* text, const FontDefinition& definition, int align, int& width, int& height,
                   bool& hasPremultipliedAlpha) {
    return Device::getTextureDataForText(text, definition, static_cast<Device::TextAlign>(align), width, height,
                                         hasPremultipliedAlpha);
}

template <class T>
void releaseAndForget(T*& object) {
    if (object) object->release();
    object = nullptr;
}
}  // namespace

Director* Director::s_director = nullptr;

Director* Director::createInstance() {
    if (s_director) return s_director;
    if (!install()) {
        // A programming error: the areas below already serve plain services,
        // whose scheduler and dispatcher they hold.
        log("Director::getInstance: no director beside the plain services");
        std::abort();
    }
    auto* director = new DisplayLinkDirector();
    s_instance = s_director = director;
    director->init();
    return director;
}

bool Director::install() {
    if (s_instance && s_instance != s_director) {
        log("Director::install: refused: the services were made without the director (an area asked for them "
            "first); main installs the director before anything else");
        return false;
    }
    Services::setMaker([]() -> Services* { return createInstance(); });
    return true;
}

Director::Director() = default;

bool Director::init() {
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _notificationNode = nullptr;
    _scenesStack.reserve(kScenesReserved);
    _accumDt = 0.0f;
    _totalFrames = 0;
    _lastUpdate = new ClockTime();
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _frameSurface = nullptr;
    _contentScaleFactor = 1.0f;

    // What the areas below ask of the platform's device goes through it.
    setTextRasterizer(&rasterizeText);
    setAccelerometerControl(&Device::setAccelerometerEnabled, &Device::setAccelerometerInterval);

    // The action manager steps first in every frame.
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = new EventDispatcher();
    _eventAfterDraw = makeDirectorEvent(EVENT_AFTER_DRAW, this);
    _eventAfterVisit = makeDirectorEvent(EVENT_AFTER_VISIT, this);
    _eventAfterUpdate = makeDirectorEvent(EVENT_AFTER_UPDATE, this);
    _eventProjectionChanged = makeDirectorEvent(EVENT_PROJECTION_CHANGED, this);
    _alertQueue = new AlertQueue(_eventDispatcher);

    initTextureCache();
    initMatrixStack();
    _renderer = new Renderer();
    FileUtils* files = FileUtils::getInstance();
    _console = new Console(files ? files->getWritablePath() : std::string());
    setLogConsole(_console);
    return true;
}

// The engine settings that nothing stores, so their defaults apply.
void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    double fps = conf->getValue("ge.fps", Value(60)).asDouble();
    _oldAnimationInterval = _animationInterval = 1.0 / fps;

    _displayStats = conf->getValue("ge.display_fps", Value(false)).asBool();

    std::string projection = conf->getValue("ge.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }

    std::string pngFormat = conf->getValue("ge.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pngFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pngFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }

    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("ge.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

Director::~Director() {
    delete _alertQueue;
    _alertQueue = nullptr;
    releaseAndForget(_FPSLabel);
    releaseAndForget(_drawnBatchesLabel);
    releaseAndForget(_drawnVerticesLabel);
    releaseAndForget(_runningScene);
    releaseAndForget(_notificationNode);
    releaseAndForget(_scheduler);
    releaseAndForget(_actionManager);

    releaseAndForget(_eventAfterUpdate);
    releaseAndForget(_eventAfterDraw);
    releaseAndForget(_eventAfterVisit);
    releaseAndForget(_eventProjectionChanged);

    delete _renderer;
    _renderer = nullptr;
    setLogConsole(nullptr);
    releaseAndForget(_console);
    releaseAndForget(_eventDispatcher);

    // A director destroyed without passing through purgeDirector still gives
    // up its cache and its view.
    destroyTextureCache();
    _frameSurface = nullptr;
    releaseAndForget(_openGLView);

    delete _lastUpdate;
    _lastUpdate = nullptr;

    Configuration::destroyInstance();
    if (s_instance == this) s_instance = nullptr;
    if (s_director == this) s_director = nullptr;
    // The scene stack releases what it still holds as the members go.
}

// ---- accessors -----------------------------------------------------------

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

bool Director::isDefaultCameraVisiting() const {
    return !_runningScene || _runningScene->getDefaultCamera() == Camera::visitingCamera;
}

void Director::setNotificationNode(Node* node) {
    if (node) node->retain();
    releaseAndForget(_notificationNode);
    _notificationNode = node;
}

// ---- scenes --------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: the scene is null");
        return;
    }
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;

    if (_nextScene) {
        // Replaced before it ever ran.
        Scene* pending = _nextScene;
        _nextScene = nullptr;
        if (pending->isRunning()) pending->onExit();
        pending->cleanup();
    }

    _sendCleanupToScene = true;
    if (_scenesStack.empty()) {
        _scenesStack.pushBack(scene);
    } else {
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    }
    _nextScene = scene;
}

void Director::setNextScene() {
    // Transition scenes do not exist in this system: the running scene always
    // exits here and the new one always enters.
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
        s_sceneReplaced = true;
    }
    releaseAndForget(_runningScene);

    _runningScene = _nextScene;
    _nextScene = nullptr;
    if (_runningScene) {
        _runningScene->retain();
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// ---- animation -----------------------------------------------------------

void Director::pause() {
    if (_paused) return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(kPausedInterval);
    _paused = true;
}

void Director::resume() {
    if (!_paused) return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

void Director::end() { _purgeDirectorInNextLoop = true; }

void DisplayLinkDirector::setAnimationInterval(double interval) {
    _animationInterval = interval;
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

// The application rebuilds its display link with the interval; without an
// application (tests that drive mainLoop themselves) the caller keeps its
// own pace.
void DisplayLinkDirector::startAnimation() {
    Clock::now(*_lastUpdate);
    _invalid = false;
    if (Application* application = Application::getInstance()) application->setAnimationInterval(_animationInterval);
    _nextDeltaTimeZero = true;
}

void DisplayLinkDirector::stopAnimation() { _invalid = true; }

void DisplayLinkDirector::mainLoop() {
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (s_sceneReplaced) {
            // The old screen's pictures, buffers and nodes are freed by now,
            // tens of MB the system gets back. That takes milliseconds, and
            // the allocator's arenas, this thread's too, are held meanwhile:
            // on another thread it would hold up this thread's next
            // allocation all the same, and no pause between frames is that
            // long. This frame draws the next screen in full under the opaque
            // static of the change, a picture that holds for a tenth of a
            // second: the frames held up meanwhile show nothing new.
            s_sceneReplaced = false;
            returnFreeMemoryToSystem();
        }
    }
}

// ---- the frame -----------------------------------------------------------

void Director::calculateDeltaTime() {
    ClockTime now;
    if (!Clock::now(now)) {
        _deltaTime = 0.0f;
        return;
    }
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = std::max(0.0f, secondsBetween(*_lastUpdate, now));
    }
    *_lastUpdate = now;
}

void Director::drawScene() {
    calculateDeltaTime();
    // A zero step (the first pass after start or resume) draws nothing.
    if (_deltaTime < FLT_EPSILON) return;

    if (_openGLView) _openGLView->pollEvents();

    if (!_paused) {
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }

    // The stencil goes with the depth: where the two share one buffer, a
    // clear of the depth alone must keep every stencil byte, which costs a
    // read and a write of the whole buffer; clearing both is a plain fill.
    // Nothing keeps stencil values from one frame to the next. The renderer
    // clears where it draws, when the frame ends.
    if (glFunctionsLoaded()) _renderer->beginFrame(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (_nextScene) setNextScene();

    pushMatrix(MatrixStackType::MODELVIEW);

    if (_runningScene) {
        _renderer->clearDrawStats();
        _runningScene->render(_renderer);
        _renderer->markSceneEnd();
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }
    if (_notificationNode) _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    if (_alertQueue) _alertQueue->visit(_renderer, _openGLView);
    if (_displayStats) showStats();

    _renderer->render();
    if (_renderer->isInFrame()) {
        _renderer->endFrame();
        if (_openGLView) _openGLView->drawOverlays();
    }
    _eventDispatcher->dispatchEvent(_eventAfterDraw);

    popMatrix(MatrixStackType::MODELVIEW);

    _totalFrames++;
    // A frame that changed nothing shows nothing new: the window system
    // gets no copy of it.
    if (_openGLView && !_renderer->isLastFrameUnchanged()) _openGLView->swapBuffers();
    if (_displayStats) calculateMPF();
}

void Director::purgeDirector() {
    _scheduler->unscheduleAll();
    if (_eventDispatcher) _eventDispatcher->setEnabled(false);

    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    // One that was to run next gets its cleanup too: actions given to its
    // nodes meanwhile hold them (and are held by them) until stopped.
    if (_nextScene) _nextScene->cleanup();
    releaseAndForget(_runningScene);
    _nextScene = nullptr;
    _scenesStack.clear();

    stopAnimation();

    releaseAndForget(_FPSLabel);
    releaseAndForget(_drawnBatchesLabel);
    releaseAndForget(_drawnVerticesLabel);
    // Alerts still waiting go with their textures, while the GL view lives.
    delete _alertQueue;
    _alertQueue = nullptr;

    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    GL::invalidateStateCache();
    destroyTextureCache();

    if (_openGLView) {
        // end releases the view.
        GLView* view = _openGLView;
        _openGLView = nullptr;
        _frameSurface = nullptr;
        view->end();
    }
    release();
}

// ---- GL view -------------------------------------------------------------

void Director::setOpenGLView(GLView* openGLView) {
    if (!openGLView) {
        log("Director::setOpenGLView: the view is null");
        return;
    }
    if (openGLView == _openGLView) return;

    Configuration::getInstance()->gatherGPUInfo();

    openGLView->retain();
    _frameSurface = nullptr;
    releaseAndForget(_openGLView);
    _openGLView = openGLView;
    _frameSurface = openGLView;

    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    createStatsLabel();
    setGLDefaultValues();
    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);
}

void Director::designResolutionChanged(const Size& size) {
    _winSizeInPoints = size;
    createStatsLabel();
    setGLDefaultValues();
}

// Without GL entry points (a view without a surface) only the projection is set.
void Director::setGLDefaultValues() {
    const bool hasGL = glFunctionsLoaded();
    if (hasGL) {
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl().Disable(GL_DEPTH_TEST);
    }
    setProjection(_projection);
    if (hasGL) gl().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void Director::setViewport() {
    if (_openGLView) {
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
    }
}

// ---- caches --------------------------------------------------------------

void Director::purgeCachedData() {
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    if (_openGLView && _textureCache) {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        _textureCache->removeUnusedTextures();
        log("%s\n", _textureCache->getCachedTextureInfo().c_str());
    }
    if (FileUtils* files = FileUtils::getInstance()) files->purgeCachedEntries();
    // What the caches freed goes back to the system.
    returnFreeMemoryToSystem();
}

void Director::initTextureCache() {
    if (!_textureCache) _textureCache = new TextureCache();
}

void Director::destroyTextureCache() {
    if (_textureCache) {
        _textureCache->waitForQuit();
        releaseAndForget(_textureCache);
    }
}

// ---- projection ----------------------------------------------------------

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    setViewport();

    switch (projection) {
        case Projection::_2D: {
            loadIdentityMatrix(MatrixStackType::PROJECTION);
            Mat4 orthographic;
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthographic);
            multiplyMatrix(MatrixStackType::PROJECTION, orthographic);
            loadIdentityMatrix(MatrixStackType::MODELVIEW);
            break;
        }
        case Projection::_3D: {
            const float zeye = getZEye();
            loadIdentityMatrix(MatrixStackType::PROJECTION);
            Mat4 perspective;
            Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2,
                                    &perspective);
            multiplyMatrix(MatrixStackType::PROJECTION, perspective);
            Mat4 lookAt;
            Mat4::createLookAt(Vec3(size.width / 2, size.height / 2, zeye),
                               Vec3(size.width / 2, size.height / 2, 0), Vec3(0, 1, 0), &lookAt);
            multiplyMatrix(MatrixStackType::PROJECTION, lookAt);
            loadIdentityMatrix(MatrixStackType::MODELVIEW);
            break;
        }
        case Projection::CUSTOM:
            break;
    }

    _projection = projection;
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

Vec2 Director::convertToGL(const Vec2& point) const {
    if (!_openGLView) {
        log("Director::convertToGL: no GL view; the point is left as it is");
        return point;
    }
    Mat4 transform;
    getGLToClipTransform(&transform);
    const Mat4 inverse = transform.getInversed();
    // The clip-space z of the scene origin.
    const float zClip = transform.m[14] / transform.m[15];

    const Size glSize = _openGLView->getDesignResolutionSize();
    const Vec4 clipCoord(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height,
                         zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clipCoord, &glCoord);
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// ---- statistics ----------------------------------------------------------

void Director::createStatsLabel() {
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";
    if (_FPSLabel) {
        fpsText = _FPSLabel->getString();
        batchesText = _drawnBatchesLabel->getString();
        verticesText = _drawnVerticesLabel->getString();
        releaseAndForget(_FPSLabel);
        releaseAndForget(_drawnBatchesLabel);
        releaseAndForget(_drawnVerticesLabel);
        if (_textureCache) _textureCache->removeTextureForKey(kFPSImagesKey);
        if (FileUtils* files = FileUtils::getInstance()) files->purgeCachedEntries();
    }
    // A view without a surface has no GL to draw the labels with.
    if (!_textureCache || !glFunctionsLoaded()) return;

    const Texture2D::DefaultAlphaPixelFormatScope digits(Texture2D::PixelFormat::RGBA4444);
    auto* image = new Image();
    if (!image->initWithImageData(ge_fps_images_png(), static_cast<ssize_t>(ge_fps_images_len()))) {
        image->release();
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, kFPSImagesKey);
    image->release();
    if (!texture || texture->getName() == 0) {
        // Nothing was uploaded (no GL context is current).
        if (texture) _textureCache->removeTextureForKey(kFPSImagesKey);
        return;
    }

    auto makeLabel = [&](const std::string& text) {
        LabelAtlas* label = LabelAtlas::create();
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        label->initWithString(text, texture, 12, 32, '.');
        label->setScale(1.0f / _contentScaleFactor);
        return label;
    };
    _FPSLabel = makeLabel(fpsText);
    _drawnBatchesLabel = makeLabel(batchesText);
    _drawnVerticesLabel = makeLabel(verticesText);

    const int spacing = static_cast<int>(22.0f / _contentScaleFactor);
    const Vec2 origin = _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
    _drawnVerticesLabel->setPosition(Vec2(0, static_cast<float>(2 * spacing)) + origin);
    _drawnBatchesLabel->setPosition(Vec2(0, static_cast<float>(spacing)) + origin);
    _FPSLabel->setPosition(origin);
}

void Director::showStats() {
    _accumDt += _deltaTime;
    if (!_displayStats || !_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) return;

    _smoothedDeltaTime = _deltaTime * 0.1f + _smoothedDeltaTime * 0.9f;
    _frameRate = 1.0f / _smoothedDeltaTime;
    char text[64];
    if (_accumDt > 0.1f) {
        std::snprintf(text, sizeof(text), "%.1f / %.3f", _frameRate, _secondsPerFrame);
        _FPSLabel->setString(text);
        _accumDt = 0.0f;
    }
    // The scene's calls in the frame before, drawn when that frame ended.
    const auto drawCalls = static_cast<unsigned long>(_renderer->getSceneBatches());
    const auto vertices = static_cast<unsigned long>(_renderer->getSceneVertices());
    if (drawCalls != _shownDrawCalls) {
        std::snprintf(text, sizeof(text), "GL calls:%6lu", drawCalls);
        _drawnBatchesLabel->setString(text);
        _shownDrawCalls = drawCalls;
    }
    if (vertices != _shownVertices) {
        std::snprintf(text, sizeof(text), "GL verts:%6lu", vertices);
        _drawnVerticesLabel->setString(text);
        _shownVertices = vertices;
    }
    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::calculateMPF() {
    // Smoothed over frames, for the whole process.
    static float prevSecondsPerFrame = 0.0f;
    ClockTime now;
    if (!Clock::now(now)) return;
    _secondsPerFrame = secondsBetween(*_lastUpdate, now);
    _secondsPerFrame = _secondsPerFrame * 0.1f + prevSecondsPerFrame * 0.9f;
    prevSecondsPerFrame = _secondsPerFrame;
}

}  // namespace ge
