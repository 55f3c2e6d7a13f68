#pragma once
// The command renderer: during the scene visit nodes hand render commands to
// it; render then sorts them by global order, walks them once and draws
// consecutive quad commands (and consecutive triangles commands) of equal
// material id with one glDrawElements from a large shared vertex buffer. Every
// other kind runs its own GL code after the pending batches are drawn.
//
// Render queues give nested drawing scopes: a node pushes a group command's
// queue id, its children add into that queue, and the renderer draws the whole
// queue where the group command stands.
//
// The director's frame is drawn once, at its end: between beginFrame and
// endFrame, render keeps each queue it is given (with the projection, the
// model-view and the viewport of the moment) in place of drawing it. Then
// endFrame lists everything the frame draws for the damage tracker and
// draws the frame where it changed since the frame the back buffer holds
// (tile-snapped rectangles: each command drawn once, its draw calls under
// the scissor of each rectangle they touch), or in full where that is
// unknown, cheaper or not safe (something drawn whose pixels cannot be told,
// a resize, a new projection). A buffer is cleared only where something
// tests it, and the colour not where the first command drawn covers the
// area opaquely.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/Types.h"
#include "gl/GLFunctions.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/DamageTracker.h"
#include "renderer/DrawCostModel.h"
#include "renderer/OverlayBox.h"
#include "renderer/RectTiles.h"
#include "renderer/RenderQueue.h"
#include "renderer/VertexFormat.h"

namespace ge {

class BatchInPieces;
class GLProgram;
class GLProgramState;
class GroupCommandManager;
class Occluders;
class MeshCommand;
class QuadCommand;
class RenderCommand;
class TrianglesCommand;
struct TextureCoverage;

class Renderer {
public:
    // Capacity of each shared vertex array (16384 quads of 4 vertices).
    static constexpr int VBO_SIZE = 65536;
    // Capacity of each index array (6 per quad).
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int MAX_QUADS = VBO_SIZE / 4;

    Renderer();
    ~Renderer();

    // Called once by the director when it receives its GL view: builds the
    // quad index pattern and the GL buffers. render draws nothing before.
    void initGLView();

    // To the queue on top of the group stack.
    void addCommand(RenderCommand* command);
    // A transparent command goes to the transparent list whatever the queue.
    void addCommand(RenderCommand* command, int renderQueue);
    void pushGroup(int renderQueueID);
    // The default queue (0) is never popped.
    void popGroup();
    // Appends an empty queue; its index is the new id. For the group command
    // manager.
    int createRenderQueue();
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Draws everything added since the last call, then cleans up.
    void render();
    // Empties the queues and the batches; the queue ids stay valid and the
    // draw statistics are kept.
    void clean();

    // ---- the director's frame ----
    // From here render keeps what it is given; endFrame clears with `clearMask`
    // and draws it all. Outside a frame render draws at once.
    void beginFrame(GLbitfield clearMask);
    void endFrame();
    bool isInFrame() const { return _inFrame; }
    // The frame visits the scene once per camera: a node's one command serves
    // each pass in turn, re-initialised by the next pass's visit. From here to
    // the frame's end each render draws its pass at once, so that passes
    // never share commands, and the frame is drawn in full.
    void drawEachPassAtOnce();
    // The back buffer's pixels are lost (a window shown anew): the next
    // frame is drawn in full.
    void redrawNextFrameInFull() { _damage.reset(); }
    // Whether the last frame changed nothing on screen: it drew nothing, and
    // there is nothing new to show (the director does not swap).
    bool isLastFrameUnchanged() const { return _unchanged; }

    // Why a frame was drawn whole.
    enum class Whole {
        NOT,              // drawn in part, or not at all (nothing changed)
        NO_FRAME_BEFORE,  // the first frame, a new size, the back buffer's pixels lost
        BUFFER_AGE,       // what the back buffer holds is unknown
        VIEW,             // a new projection, viewport or clear colour
        OWN_CODE,         // a command drawn by its own code, whose pixels cannot be told
        PASSES,           // several camera passes, each drawn at its own render
        EVERY_TILE,       // every tile changed
        CHEAPER,          // drawing it whole costs less than drawing it in part
        ASKED,            // partial redraw off (GE_PARTIAL_REDRAW=0)
    };
    static const char* wholeName(Whole whole);

    // What a frame wrote, for the benchmarks; the areas are counted only
    // while asked for (it costs a little). Areas in pixels: a quad counts its
    // bounding box, inside what was redrawn.
    struct FrameStats {
        double surfacePixels = 0;   // the framebuffer
        double redrawnPixels = 0;   // drawn over (the rectangles, or all)
        double drawnPixels = 0;     // of quads and triangles drawn
        double blendedPixels = 0;   // of those, drawn with blending
        int uncountedCommands = 0;  // drawn by their own code, area unknown
        int rects = 0;              // scissored rectangles; 0 for a full frame
        bool full = true;
        Whole whole = Whole::NO_FRAME_BEFORE;
        int changedTiles = 0;
        int totalTiles = 0;
        double changedPixels = 0;   // of the tiles to redraw, in a frame drawn in part
        double coverPixels = 0;     // of the rectangles that cover them
        int drawCalls = 0;          // of the whole frame
        int clears = 0;             // glClear calls
        double trackingMs = 0;      // CPU time of listing the frame and finding what changed
        double hiddenPixels = 0;    // left out of a frame drawn in part: covered later (Occluders)
    };
    // Whether a node of that content size drawn with that model-view matrix
    // can touch the screen (only the default camera culls).
    bool checkVisibility(const Mat4& transform, const Size& size) const;
    // Whether this frame is listed by runs, where a quad command that says
    // it moved (QuadCommand::setMoved) spares the listing its comparison.
    bool listsByRuns() const { return _partialRedraw && _listByRuns; }

    // Draw statistics: every GL draw call adds one batch and the vertices (or
    // indices) it sent. The director zeroes them before each frame's scene.
    int64_t getDrawnBatches() const { return _drawnBatches; }
    int64_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(int64_t number) { _drawnBatches += number; }
    void addDrawnVertices(int64_t number) { _drawnVertices += number; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }
    // The calls the last frame made for the passes kept before markSceneEnd
    // (what the director's statistics draw over the scene comes after): all
    // of them when the frame is drawn in full, fewer where it changed in part.
    void markSceneEnd() { _scenePassEnd = _passCount; }
    int64_t getSceneBatches() const { return _sceneCalls.batches; }
    int64_t getSceneVertices() const { return _sceneCalls.vertices; }

private:
    friend struct RendererTestAccess;

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The rectangles of a frame drawn in part, as bits (at most 64).
    using RectSet = RectTiles::Set;

    // A run of quads of one command waiting in the quad array (a command
    // larger than the array waits in several runs).
    struct QuadRun {
        QuadCommand* command;
        std::ptrdiff_t count;
        bool opaque;    // drawn without blending (drawsOpaque)
        RectSet rects;  // where a frame drawn in part draws it
    };

    // A render call's worth of the frame, kept for endFrame.
    struct Pass {
        std::vector<RenderQueue> queues;
        std::vector<RenderCommand*> transparent;
        Mat4 projection;
        Mat4 modelView;
        PixelRect viewport;
    };
    // A command of the frame in drawing order with the pixels it can touch.
    struct DrawItem {
        RenderCommand* command;
        PixelRect bounds;
        int pass;
        int quads;          // quads (or triangle pairs) it draws
        uint32_t material;  // a quad command's material id (batched with its like); 0: a draw call of its own
        int firstQuad = -1;  // a quad command of several quads: where its quads' boxes start in _quadBoxes
        PixelRect covers;    // pixels one quad of it, drawn without blending, sets whatever was there
    };
    // A quad's (or a triangle run's) box, for the pixel counters.
    struct CountedBox {
        PixelRect box;
        int item;
        bool blended;
    };

    void keepPass();
    void drawQueues(const std::vector<RenderQueue>& queues, const std::vector<RenderCommand*>& transparent);
    // Draws the pass kept last, in full, at once (drawEachPassAtOnce).
    void drawKeptPassAtOnce();
    void drawFrameInFull();
    void drawFrameIn(const std::vector<PixelRect>& rects);
    // The buffers to clear in the area before the frame is drawn there: the
    // depth and stencil only where a command may test them, the colour not
    // where the first command that touches the area covers it opaquely.
    GLbitfield clearBitsIn(const PixelRect& area) const;
    // The rectangles of the frame drawn in part that the area touches.
    RectSet rectsTouching(const PixelRect& area) const { return _drawTiles.touching(area); }
    // Runs a draw call once: in a frame drawn in part, once in each of the
    // rectangles, under its scissor.
    void drawElementsIn(RectSet rects, std::ptrdiff_t indexCount, std::ptrdiff_t startIndex);
    void useRect(int rect);
    // Runs `draw` under the scissor of each of the rectangles, or of each
    // of the parts of them the command being drawn is left to (Occluders).
    template <class Draw>
    void forEachScissor(RectSet rects, Draw&& draw) {
        if (_inParts) {
            for (const PixelRect& part : _parts) {
                gl().Scissor(part.x, part.y, part.width, part.height);
                _scissorRect = -1;
                draw(part);
            }
            return;
        }
        for (int i = 0; rects != 0; ++i, rects >>= 1) {
            if (!(rects & 1)) continue;
            useRect(i);
            draw((*_partRects)[static_cast<std::size_t>(i)]);
        }
    }
    // A command drawn by its own code, in a frame drawn in part, once per
    // rectangle it touches.
    template <class Draw>
    void executeIn(RectSet rects, Draw&& draw);
    // What drawing the frame in each plan's rectangles costs by the cost
    // model, and drawing it whole (the last cost): the pixels cleared and
    // covered there, and the draw calls its commands make, batched as they
    // are drawn, each sending its quads once in every rectangle it
    // touches. All in one pass over the frame's commands.
    static constexpr int kMaxPlans = 3;
    void weighPlans(const std::vector<PixelRect>* const* plans, int count, double* costs);
    // A plan's cost as it is added up in drawing order: the pixels, the
    // draw calls and the quads they send, a run of commands of one material
    // being one draw call in each rectangle any of them touches.
    struct Tally {
        double pixels = 0, calls = 0, quads = 0;
        uint32_t material = 0;
        int pass = -1;
        double runQuads = 0;
        RectSet runRects = 0;

        void add(uint32_t itemMaterial, int itemPass, RectSet touched, double sent) {
            if (!touched) return;
            if (itemMaterial == 0 || itemMaterial != material || itemPass != pass) endRun();
            material = itemMaterial;
            pass = itemPass;
            runQuads += sent;
            runRects |= touched;
        }
        void endRun() {
            const auto passes = static_cast<double>(__builtin_popcountll(runRects));
            calls += passes;
            quads += passes * runQuads;
            runQuads = 0;
            runRects = 0;
        }
    };
    // The whole frame's, added up as the frame is listed.
    Tally _wholeTally;
    void tallyWhole(double pixels, double quads) {
        const DrawItem& item = _items.back();
        _wholeTally.pixels += pixels;
        _wholeTally.add(item.material, item.pass, 1, quads);
    }
    // Leaves the damage's rectangles, or one box around them, or the whole
    // frame (full), whichever costs least.
    void choosePlan(DamageTracker::Damage& damage);
    // The renderer's weights (DrawCostModel::weightsOf).
    DrawCostModel _costModel;
    void usePass(const Pass& pass, bool push);
    void collectFrame();
    // Lists the frame's commands (by quads or by runs, as _listByRuns says).
    void listCommands();
    // Lists the frame again the other way, in place of how it was listed:
    // the next frame is compared with a list of its own kind.
    void relist(bool byRuns);
    // After a frame drawn whole, the next is listed by runs of commands
    // drawn in one draw call, each run a record, which costs far less than
    // a record per quad and is all a frame drawn whole again needs; after a
    // frame drawn in part or unchanged, by quads, so that a frame drawn in
    // part redraws what changed and little else. A frame listed by runs
    // that changed in part, or not at all, is listed again by quads before
    // it is weighed and drawn (see endFrame), and so is every
    // _framesByRunsLimit-th frame drawn whole in a row: a change in part of
    // a run that covers the surface (one large batch) is then told by
    // quads. Each such frame that is drawn whole all the same doubles the
    // limit, up to kMaxFramesByRuns.
    bool _listByRuns = false;
    static constexpr int kFramesByRuns = 8;
    static constexpr int kMaxFramesByRuns = 32;
    int _framesByRuns = 0;
    int _framesByRunsLimit = kFramesByRuns;
    // The run being listed: its key (every quad, transformation and
    // material in it) and where it lies: the box around its quads in the
    // eye's space (commands moved by an affine transformation), projected
    // once when the run ends, with the pixel bounds of any other command.
    struct Run {
        bool open = false;
        uint32_t material = 0;
        int pass = -1;
        uint64_t key = 0;
        bool moved = false;  // a command of it moved: it changed whatever its key
        // x, y, z; the fourth lane is not used.
        alignas(16) float low[4];
        alignas(16) float high[4];
        PixelRect bounds;
    } _run;
    // Numbers the runs that moved, so that each key of one is new.
    uint64_t _movedRuns = 0;
    // Whether a command of that material in that pass is drawn in the same
    // call as the open run.
    bool continuesRun(uint32_t material, int pass) const {
        return _run.open && material != 0 && material == _run.material && pass == _run.pass;
    }
    void collectQuadIntoRun(int pass, QuadCommand* quad);
    // Of a frame listed by runs, only the first command on the surface is
    // an item (it tells whether the surface needs clearing, clearBitsIn).
    void collectIntoRun(int pass, RenderCommand* command, const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count,
                        const Mat4& modelView, uint64_t materialKey, bool blended, bool opaque);
    // low and high: the quads' box in their own space (x, y, z, and a
    // fourth float), 16-byte aligned.
    PixelRect runCommandBounds(int pass, RenderCommand* command, const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count,
                               const float* low, const float* high, const Mat4& modelView, bool blended, bool opaque);
    void addToRunBox(const float* low, const float* high, const float* m);
    void endRun();
    void collectQueue(int pass, const std::vector<RenderQueue>& queues, int queueID, int depth);
    // `opaque`: drawn without blending; `over`: drawn over what is there
    // (source over) by the plain program.
    void collectQuads(int pass, RenderCommand* command, const V3F_C4B_T2F_Quad* quads, std::ptrdiff_t count,
                      const Mat4& modelView, uint64_t materialKey, bool blended, GLuint texture,
                      const TextureCoverage* coverage, bool opaque, bool over);
    void collectTriangles(int pass, TrianglesCommand* command);
    void collectUnknown(int pass, RenderCommand* command);
    uint64_t materialKey(GLuint texture, GLProgramState* state, const BlendFunc& blend) const;
    // What a quad command's texture, program state and blend function give
    // the damage tracker: the key of the material and the texture's coverage
    // where its clear texels draw nothing (else null).
    struct QuadMaterial {
        bool valid = false;
        GLuint texture = 0;
        GLProgramState* state = nullptr;
        BlendFunc blend;
        uint64_t key = 0;
        const TextureCoverage* coverage = nullptr;
    };
    const QuadMaterial& quadMaterial(const QuadCommand* quad);
    QuadMaterial _lastQuadMaterial;
    // The material's key with the uniforms the command carries.
    uint64_t quadKey(const QuadCommand* quad, const QuadMaterial& material) const;
    PixelRect surfaceRect() const { return {0, 0, _damage.width(), _damage.height()}; }
    void countPixels(const PixelRect& rect);
    static double threadCpuMs();
    void markOverlays(const std::vector<OverlayBox>& overlays);
    void noteFrameStats(const DamageTracker::Damage& damage);

    void setupBuffer();
    void setupBuffersWithVAO();
    void setupBuffersWithoutVAO();

    void visitRenderQueue(const RenderQueue& queue);
    // The queues the walk draws from (the live ones, or a kept pass's).
    const std::vector<RenderQueue>* _drawQueues = &_renderGroups;
    void visitCommand(RenderCommand* command);
    void visitTransparentRenderQueue(const std::vector<RenderCommand*>& commands);
    void visitGroup(int renderQueueID);
    // Its quads from `first`, `count` of them (all: -1).
    void processQuadCommand(QuadCommand* command, bool drawAtOnce, std::ptrdiff_t first = 0,
                            std::ptrdiff_t count = -1);
    // Of a command of several quads, those that touch the frame's rectangles.
    void visitQuadsIn(const DrawItem& item);
    bool canDrawInParts(const DrawItem& item) const;
    // Whether it is drawn in one draw call with the commands beside it.
    bool isBatched(std::size_t index) const;
    void processTrianglesCommand(TrianglesCommand* command, bool drawAtOnce);
    void processMeshCommand(MeshCommand* command);
    void endMeshBatch();

    // Draws the pending quads, triangles and mesh run.
    void flush();
    void drawBatchedQuads();
    void drawBatchedTriangles();
    void fillQuads(const QuadCommand* command, std::ptrdiff_t first, std::ptrdiff_t count);
    bool addQuadsInPieces(QuadCommand* command, std::ptrdiff_t first, std::ptrdiff_t count);
    void fillVerticesAndIndices(const TrianglesCommand* command);
    void drawElements(std::ptrdiff_t indexCount, std::ptrdiff_t startIndex);
    // Looks up the plain texture-and-colour programs in the cache.
    void notePlainPrograms();
    // Whether the command's pixels are the same drawn without blending: the
    // plain program, a blend that gives the source where its alpha is one,
    // every vertex fully opaque and every texel of the texture too.
    bool drawsOpaque(const QuadCommand* command);
    // Every vertex fully opaque, and no uniforms of its own.
    static bool coloursOpaque(const QuadCommand* command);
    // Of quad commands in a row with one texture, program and blend
    // function (sprites of one sheet), what those decide, worked out once
    // for the run; forgotten at each frame and after any command drawn by
    // its own code (which may change a texture). The texture's coverage is
    // looked up again where it is used.
    struct DrawTraits {
        bool valid = false;
        GLuint texture = 0;
        const GLProgram* program = nullptr;
        BlendFunc blend;
        bool opaqueSource = false;  // drawn over what is there by the plain program, its texture opaque
        bool mayCut = false;        // cut where clear (BatchInPieces): the plain program, clear texels
                                    // draw nothing, a texture measured and large enough
    };
    const DrawTraits& drawTraits(const QuadCommand* command);
    DrawTraits _drawTraits;
    // Whether a clear texel drawn with the program and blend leaves the
    // pixel as it was.
    bool clearDrawsNothing(const GLProgram* program, const BlendFunc& blend) const;
    // Draws quads of the frame's space from the quad array's buffer, in the
    // rectangles given (in a frame drawn in part), with the material set.
    void drawQuads(const V3F_C4B_T2F_Quad* quads, std::size_t count, RectSet rects);

    std::deque<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    std::vector<RenderCommand*> _transparentRenderGroups;

    uint32_t _lastMaterialID = 0;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _batchedCommands;
    std::vector<RectSet> _batchedCommandRects;
    std::vector<QuadRun> _batchQuadCommands;

    std::vector<V3F_C4B_T2F> _verts;
    std::vector<GLushort> _indices;
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};  // vertices, indices
    int _filledVertex = 0;
    int _filledIndex = 0;

    std::vector<V3F_C4B_T2F> _quadVerts;
    std::vector<GLushort> _quadIndices;
    GLuint _quadVAO = 0;
    GLuint _quadbuffersVBO[2] = {0, 0};  // vertices, indices
    int _numberQuads = 0;
    // Sprites and sprite batches cut where their texture is clear, on a
    // renderer where fill is the cost (DrawCostModel::isFillBound).
    BatchInPieces* _batchInPieces = nullptr;
    // What later quads cover, left out of a frame drawn in part, on a
    // renderer where fill is the cost.
    Occluders* _occluders = nullptr;
    // Of a frame drawn in part: its rectangles, the scissor set (an index in
    // them; -1: none yet) and where the command being drawn draws: in the
    // rectangles of _drawRects, or in _parts where _inParts.
    const std::vector<PixelRect>* _partRects = nullptr;
    RectTiles _drawTiles;                // _partRects by tiles
    RectTiles _planTiles[kMaxPlans];     // the plans weighed, by tiles
    std::vector<PixelRect> _oneBox;      // the plan of one box around the rectangles
    int _scissorRect = -1;
    RectSet _drawRects = 0;
    std::vector<PixelRect> _parts;
    bool _inParts = false;
    std::vector<V3F_C4B_T2F_Quad> _cutQuads;

    bool _glViewAssigned = false;
    bool _useVAO = false;
    bool _warnedOversizedTriangles = false;
    std::size_t _renderPasses = 0;  // calls of render since creation
    int64_t _drawnBatches = 0;
    int64_t _drawnVertices = 0;
    struct Calls {
        int64_t batches = 0;
        int64_t vertices = 0;
    };
    Calls callsSoFar() const { return {_drawnBatches, _drawnVertices}; }
    Calls _sceneCalls;
    int _scenePassEnd = 0;

    GroupCommandManager* _groupCommandManager;

    bool _inFrame = false;
    bool _listed = false;              // the frame's items are listed
    bool _testsDepthOrStencil = false;  // a command of the listed frame may test depth or stencil
    bool _unchanged = false;
    bool _eachPassAtOnce = false;
    bool _clearedAtOnce = false;  // the frame drawn pass by pass is cleared
    bool _partialRedraw = true;
    bool _countPixels = false;
    GLbitfield _clearMask = 0;
    std::vector<Pass> _passes;
    int _passCount = 0;
    std::vector<DrawItem> _items;
    std::vector<PixelRect> _quadBoxes;  // per quad of the items of several quads; empty: draws nothing
    std::vector<CountedBox> _counted;
    uint64_t _frameNumber = 0;
    uint64_t _lastFrameKey = 0;
    DamageTracker _damage;
    // This frame's answer of the tracker and its rectangles for the view,
    // kept from frame to frame so that their vectors keep their room.
    DamageTracker::Damage _frameDamage;
    std::vector<Rect> _viewRects;
    // The most rectangles of a frame drawn in part, and the draw calls per
    // rectangle of the last one.
    static constexpr int kMaxRects = 32;
    double _callsPerRect = 1;
    bool _viewChanged = false;  // the frame key changed: a new projection, viewport, ...
    FrameStats _stats;
    // The overlays that do not change by themselves, as the last frame drew
    // them: their boxes and the keys of what they draw.
    struct StillOverlay {
        PixelRect box;
        uint64_t content;
        bool operator==(const StillOverlay& o) const { return box == o.box && content == o.content; }
    };
    std::vector<StillOverlay> _stillOverlays;
    // The plain texture-and-colour programs, looked up per frame.
    const GLProgram* _plainProgram = nullptr;
    const GLProgram* _plainProgramNoMVP = nullptr;
};

}  // namespace ge
