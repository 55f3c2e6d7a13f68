#include "app/AppDelegate.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "app/GameContext.h"
#include "app/StartupPhases.h"
#include "platform/GLView.h"
#include "platform/device/GLViewImpl.h"

const char* const AppDelegate::kTitle = "Quorvel: Varn";

namespace {

// Which GL draws the game; a software rasteriser is named as such (the game
// runs on it, with fewer frames on large windows).
void logRenderer() {
    const ge::Configuration* configuration = ge::Configuration::getInstance();
    const std::string renderer = configuration->getValue("gl.renderer").asString();
    if (renderer.empty()) return;
    const bool software = renderer.find("llvmpipe") != std::string::npos ||
                          renderer.find("softpipe") != std::string::npos ||
                          renderer.find("swrast") != std::string::npos;
    ge::log("GL: %s, %s%s", renderer.c_str(), configuration->getValue("gl.version").asString().c_str(),
            software ? " (software rendering)" : "");
}

// After the start: freed memory goes back to the system instead of staying
// in the allocator's pools: blocks of 128 KB and more (decoded pictures, file
// bytes, video pictures) are mapped of their own, and every thread's pool
// gives back its free top beyond 4 MB. Without this the pools grow to the
// largest pictures and keep that memory on every thread that decoded one.
void useReturningAllocator() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
}

// During the start: about 150 MB of pictures are uploaded, and the GL driver
// (llvmpipe) gives each texture fresh storage from this thread's heap. A page
// fault per 4 KB of it was most of the start's time (faults are dear in a
// virtual machine). So the heap grows at once by a free region of
// kStartupHeapBytes, marked for transparent huge pages (a fault per 2 MB),
// from which blocks up to 32 MB are taken instead of mappings of their own.
// A small fence block after it keeps it from the heap's top, which the
// allocator trims. Only the pages touched become resident. Without a heap
// grown by brk (another allocator, such as a sanitizer's) nothing is marked.
constexpr size_t kStartupHeapBytes = 256u << 20;
constexpr size_t kStartupHeapBlock = 16u << 20;

struct StartupHeap {
    uintptr_t hugeFrom = 0, hugeTo = 0;  // the part marked for huge pages
    void* fence = nullptr;
};
StartupHeap s_startupHeap;

void endStartupHeap();

void useStartupHeap() {
    if (s_startupHeap.fence) endStartupHeap();  // a start that never finished
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    std::vector<void*> blocks;
    for (size_t bytes = 0; bytes < kStartupHeapBytes; bytes += kStartupHeapBlock)
        blocks.push_back(malloc(kStartupHeapBlock));
    // Larger than what the thread caches and fast bins keep: its release
    // joins the region to the top.
    s_startupHeap.fence = malloc(4096);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    for (void* block : blocks) free(block);
    constexpr uintptr_t kHugePage = 2u << 20;
    const uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1), to = after & ~(kHugePage - 1);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) {
        s_startupHeap.hugeFrom = from;
        s_startupHeap.hugeTo = to;
    }
}

// The start is over (or ends without finishing): the region takes no new
// huge pages (nor does the kernel fill its freed holes to make some), the
// fence goes, so the region's unused rest is trimmed with the heap's top, and
// the returning settings hold.
void endStartupHeap() {
    StartupHeap& heap = s_startupHeap;
    if (heap.hugeTo > heap.hugeFrom)
        madvise(reinterpret_cast<void*>(heap.hugeFrom), heap.hugeTo - heap.hugeFrom, MADV_NOHUGEPAGE);
    useReturningAllocator();
    free(heap.fence);
    heap = StartupHeap();
}

}  // namespace

AppDelegate::AppDelegate() : _context((useStartupHeap(), std::make_unique<app::GameContext>())) {}

AppDelegate::~AppDelegate() {
    if (s_startupHeap.fence) endStartupHeap();
}

void AppDelegate::initGLContextAttrs() {
    ge::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    ge::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    StartupPhases::get().begin("launch settings");
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* glview = director->getOpenGLView();
    if (!glview) {
        glview = ge::GLViewImpl::create(kTitle);
        if (glview) director->setOpenGLView(glview);
    }
    if (glview) glview->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
    logRenderer();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    _context->init();
    StartupPhases::get().begin("launch image");
    _context->showLaunchImage();
    StartupPhases::get().begin("loading scene");
    // Before the loading screen, whose start trims the heap.
    endStartupHeap();
    _context->runLoadingScene();
    StartupPhases::get().end();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    _context->onEnterBackground();
    ge::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    ge::Director::getInstance()->startAnimation();
    _context->onEnterForeground();
}

void AppDelegate::applicationScreenSizeChanged(int width, int height) {
    ge::GLView* glview = ge::Director::getInstance()->getOpenGLView();
    if (!glview || width <= 0 || height <= 0) return;
    glview->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    glview->setDesignResolutionSize(kDesignWidth, kDesignHeight, ge::ResolutionPolicy::NO_BORDER);
}
