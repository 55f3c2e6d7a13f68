/*
 * Collects the commands of a pass in queues, then walks them in order and turns them into as few
 * GL draws as it can. Quads and triangles are transformed on the CPU into two separate vertex
 * arrays and wait there while neighbours share a material; a command of another kind first has the
 * waiting ones drawn, so the order on screen is the order of the queue. Material, mesh batch and
 * array fill levels are state shared by all these steps, and flush brings them back to empty.
 * Buffers must have been made by initGLView before anything is drawn, and clean ends each pass.
 */
#include "renderer/Renderer.h"

#include <algorithm>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Services.h"
#include "gl/Configuration.h"
#include "renderer/BatchCommand.h"
#include "renderer/BatchInPieces.h"
#include "renderer/CustomCommand.h"
#include "renderer/DamageGeometry.h"
#include "renderer/FrameSurface.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Occluders.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/QuadPieces.h"
#include "renderer/TextureContent.h"
#include "renderer/TrianglesCommand.h"

namespace ge {

namespace {

// The fixed attribute locations of every program.
enum : GLuint { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2 };

// Attribute pointers of the renderer vertex format into the bound buffer.
void setVertexFormatPointers() {
    // The offsets are into the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the
    // vertex buffer has to be bound first. Colour bytes are normalised: 255 reaches the program as
    // 1.0.
    gl().VertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    gl().VertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    gl().VertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

// Orphans the bound array buffer at `bytes` and writes `data` into it,
// through a mapped pointer when the driver offers one.
void uploadOrphaned(const void* data, std::size_t bytes) {
    // New storage of the same name lets the driver go on reading the old storage for draws still
    // under way instead of waiting for them. Attribute pointers kept in a VAO name the buffer, not
    // its storage, and stay good.
    gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    void* mapped = gl().MapBufferOES ? gl().MapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
    if (mapped) {
        std::memcpy(mapped, data, bytes);
        gl().UnmapBufferOES(GL_ARRAY_BUFFER);
    } else {
        gl().BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

// Makes the batch's vertex data current in vbo: with a VAO, through it (its
// attribute state is set up once); without one, also enabling and pointing
// the attributes. Leaves the element buffer to the caller.
void bindBatchVertices(bool useVAO, GLuint vao, GLuint vbo, const void* data, std::size_t bytes) {
    // The array buffer binding is not part of a VAO's state, so it can go back to 0 as soon as the
    // data is in. Without a VAO the buffer has to be bound while the pointers are set, and
    // unbindBatchBuffers releases it after the draw.
    if (useVAO) {
        GL::bindVAO(vao);
        gl().BindBuffer(GL_ARRAY_BUFFER, vbo);
        uploadOrphaned(data, bytes);
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        gl().BindBuffer(GL_ARRAY_BUFFER, vbo);
        gl().BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setVertexFormatPointers();
    }
}

// Undoes bindBatchVertices and the caller's element buffer binding.
void unbindBatchBuffers(bool useVAO) {
    // Unbinding the VAO is enough here: the element buffer binding belongs to it and goes with it.
    // Binding element buffer 0 while the VAO is still bound would take the indices out of the VAO.
    if (useVAO) {
        GL::bindVAO(0);
    } else {
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Copies `count` vertices with their positions transformed as points (w =
// 1) in one pass. Each coordinate is ((m[r] x + m[4 + r] y) + m[8 + r] z) +
// m[12 + r], the sums in the order Mat4::transformVector forms them, so the
// results are the same to the bit on both paths.
void copyTransformed(V3F_C4B_T2F* dst, const V3F_C4B_T2F* src, std::ptrdiff_t count, const Mat4& mv) {
#if defined(__SSE__)
    // The columns of the matrix; a vertex's x, y, z are spread over all
    // lanes, so that one pass of four lanes gives the three coordinates.
    const __m128 c0 = _mm_loadu_ps(mv.m), c1 = _mm_loadu_ps(mv.m + 4);
    const __m128 c2 = _mm_loadu_ps(mv.m + 8), c3 = _mm_loadu_ps(mv.m + 12);
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        // Reads 16 bytes, 12 of position and 4 of colour. The colour lane is not used in the sums,
        // since each shuffle picks only x, y or z.
        const __m128 p = _mm_loadu_ps(&src[i].vertices.x);  // x, y, z and the colour's bits
        __m128 acc = _mm_mul_ps(c0, _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0)));
        acc = _mm_add_ps(acc, _mm_mul_ps(c1, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1))));
        acc = _mm_add_ps(acc, _mm_mul_ps(c2, _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2))));
        acc = _mm_add_ps(acc, c3);
        // x, y, z, then the colour over the fourth lane, then the coordinates.
        _mm_storeu_ps(&dst[i].vertices.x, acc);
        // Has to follow the four-lane store, which has just written over this colour. For the same
        // reason src and dst must not overlap: in place, the colour would be lost before it is
        // copied.
        dst[i].colors = src[i].colors;
        dst[i].texCoords = src[i].texCoords;
    }
#else
    // The products are added from left to right as the lanes above do; regrouping them could
    // change the last bits of a result.
    const float m0 = mv.m[0], m1 = mv.m[1], m2 = mv.m[2], m4 = mv.m[4], m5 = mv.m[5], m6 = mv.m[6];
    const float m8 = mv.m[8], m9 = mv.m[9], m10 = mv.m[10], m12 = mv.m[12], m13 = mv.m[13], m14 = mv.m[14];
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const float x = src[i].vertices.x, y = src[i].vertices.y, z = src[i].vertices.z;
        dst[i].vertices.x = m0 * x + m4 * y + m8 * z + m12;
        dst[i].vertices.y = m1 * x + m5 * y + m9 * z + m13;
        dst[i].vertices.z = m2 * x + m6 * y + m10 * z + m14;
        dst[i].colors = src[i].colors;
        dst[i].texCoords = src[i].texCoords;
    }
#endif
}

// How far ahead the queue walk fetches commands, and the quads of commands.
constexpr std::size_t kPrefetchCommands = 16;
// Smaller than kPrefetchCommands on purpose: prefetchQuads reads the command to find its quads,
// and by then that command was itself asked for 8 steps earlier.
constexpr std::size_t kPrefetchQuads = 8;

// One request for every 64 bytes from the given address. A prefetch is only a hint and does not
// fault, so the range may run past the end of an object.
void prefetchLines(const void* address, std::size_t bytes) {
    const char* p = static_cast<const char*>(address);
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(p + offset);
}

// Uses the size of a QuadCommand whatever the command's kind, so that finding the size does not
// touch the command.
void prefetchCommand(const RenderCommand* command) { prefetchLines(command, sizeof(QuadCommand)); }

// Asks only for the quads of single-quad commands, which lie scattered one by one.
void prefetchQuads(const RenderCommand* command) {
    if (command->getType() != RenderCommand::Type::QUAD) return;
    const auto* quadCommand = static_cast<const QuadCommand*>(command);
    if (quadCommand->getQuadCount() == 1) prefetchLines(quadCommand->getQuads(), kQuadBytes);
}

}  // namespace

Renderer::Renderer()
    : _verts(VBO_SIZE),
      _indices(INDEX_VBO_SIZE),
      _quadVerts(VBO_SIZE),
      _quadIndices(INDEX_VBO_SIZE) {
    // Queue 0 is the default queue and the bottom of the group stack. popGroup keeps that last
    // entry, so addCommand can read the top of the stack without a check.
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _batchedCommands.reserve(64);
    _batchedCommandRects.reserve(64);
    _groupCommandManager = new GroupCommandManager(this);
    _batchInPieces = new BatchInPieces();
    _occluders = new Occluders();
}

Renderer::~Renderer() {
    delete _batchInPieces;
    delete _occluders;
    // The queues hold bare pointers, so this drops references to commands and deletes none of
    // them.
    _renderGroups.clear();
    // Group commands that outlive the renderer hold the manager.
    _groupCommandManager->forgetRenderer();
    _groupCommandManager->release();

    // Without a view or without GL functions there are no GL objects to delete and nothing to
    // call.
    if (_glViewAssigned && glFunctionsLoaded()) {
        gl().DeleteBuffers(2, _buffersVBO);
        gl().DeleteBuffers(2, _quadbuffersVBO);
        if (_useVAO) {
            gl().DeleteVertexArraysOES(1, &_buffersVAO);
            gl().DeleteVertexArraysOES(1, &_quadVAO);
            GL::bindVAO(0);
        }
    }
}

// ---- GL buffers ------------------------------------------------------------

// A second view keeps the buffers made for the first.
void Renderer::initGLView() {
    if (_glViewAssigned) return;
    // GE_PARTIAL_REDRAW=0 draws every frame in full.
    if (const char* partial = std::getenv("GE_PARTIAL_REDRAW")) _partialRedraw = std::strcmp(partial, "0") != 0;
    if (FrameSurface* view = Services::getInstance()->getFrameSurface()) {
        const std::string how = view->preparePartialRedraw(_partialRedraw);
        if (!how.empty()) log("partial redraw: %s", how.c_str());
    }
    // Has to come before setupBuffer, which uploads these indices once for good; drawing quads
    // later sends vertices only. The pattern covers MAX_QUADS quads, the most one draw may hold.
    fillQuadIndices(_quadIndices.data(), MAX_QUADS);
    if (glFunctionsLoaded()) {
        // Where a frame is drawn in part is weighed by the renderer's own
        // weights, and sprite batches are cut only where fill is the cost.
        const char* glRenderer = reinterpret_cast<const char*>(gl().GetString(GL_RENDERER));
        _costModel = DrawCostModel(DrawCostModel::weightsOf(glRenderer));
        _batchInPieces->setEnabled(DrawCostModel::isFillBound(glRenderer));
        _occluders->setEnabled(DrawCostModel::isFillBound(glRenderer));
        setupBuffer();
    } else {
        log("Renderer: GL is not loaded; no GL buffers were made");
    }
    // Set also when GL is not loaded, so a later call returns at once and makes no buffers.
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
    // VAOs are used only when the configuration allows them and all three entry points are there.
    // The answer is kept, because each later bind, unbind and delete has to take the same path as
    // the setup.
    _useVAO = Configuration::getInstance()->supportsShareableVAO() && gl().GenVertexArraysOES &&
              gl().BindVertexArrayOES && gl().DeleteVertexArraysOES;
    if (_useVAO) {
        setupBuffersWithVAO();
    } else {
        gl().GenBuffers(2, _buffersVBO);
        gl().GenBuffers(2, _quadbuffersVBO);
        setupBuffersWithoutVAO();
    }
}

void Renderer::setupBuffersWithVAO() {
    struct Pair {
        GLuint* vao;
        GLuint* buffers;
        const void* vertices;
        const void* indices;
    };
    const Pair pairs[2] = {{&_buffersVAO, _buffersVBO, _verts.data(), _indices.data()},
                           {&_quadVAO, _quadbuffersVBO, _quadVerts.data(), _quadIndices.data()}};
    // Both pairs get the same layout: the first serves triangles, the second quads. Everything
    // between binding the VAO and unbinding it is recorded in it: the enabled attributes, their
    // pointers and the element buffer.
    for (const Pair& pair : pairs) {
        gl().GenVertexArraysOES(1, pair.vao);
        GL::bindVAO(*pair.vao);
        gl().GenBuffers(2, pair.buffers);
        gl().BindBuffer(GL_ARRAY_BUFFER, pair.buffers[0]);
        gl().BufferData(GL_ARRAY_BUFFER, kVertexStride * VBO_SIZE, pair.vertices, GL_DYNAMIC_DRAW);
        gl().EnableVertexAttribArray(kAttribPosition);
        gl().EnableVertexAttribArray(kAttribColor);
        gl().EnableVertexAttribArray(kAttribTexCoord);
        setVertexFormatPointers();
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, pair.buffers[1]);
        gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, pair.indices,
                        GL_STATIC_DRAW);
        // The VAO is released before the element buffer is unbound, or the VAO would record
        // element buffer 0 and later draws through it would have no indices.
        GL::bindVAO(0);
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::setupBuffersWithoutVAO() {
    // With a VAO still bound, the element buffer bindings below would be written into it.
    GL::bindVAO(0);
    const GLuint vertexBuffers[2] = {_buffersVBO[0], _quadbuffersVBO[0]};
    const void* vertices[2] = {_verts.data(), _quadVerts.data()};
    const GLuint indexBuffers[2] = {_buffersVBO[1], _quadbuffersVBO[1]};
    const void* indices[2] = {_indices.data(), _quadIndices.data()};
    // Only the storage is made here. Attributes are enabled and pointed anew by bindBatchVertices
    // for each batch, as no VAO remembers them.
    for (int i = 0; i < 2; ++i) {
        gl().BindBuffer(GL_ARRAY_BUFFER, vertexBuffers[i]);
        gl().BufferData(GL_ARRAY_BUFFER, kVertexStride * VBO_SIZE, vertices[i], GL_DYNAMIC_DRAW);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffers[i]);
        gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, indices[i],
                        GL_STATIC_DRAW);
    }
    gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// ---- queues ----------------------------------------------------------------

void Renderer::addCommand(RenderCommand* command) {
    addCommand(command, _commandGroupStack.back());
}

void Renderer::addCommand(RenderCommand* command, int renderQueue) {
    if (!command) return;
    // Tested before the queue number: transparent commands share one list across all queues, and
    // for them the number is ignored.
    if (command->isTransparent()) {
        _transparentRenderGroups.push_back(command);
        return;
    }
    if (renderQueue < 0 || static_cast<std::size_t>(renderQueue) >= _renderGroups.size()) {
        log("Renderer::addCommand: no render queue %d; the command is dropped", renderQueue);
        return;
    }
    _renderGroups[static_cast<std::size_t>(renderQueue)].push_back(command);
}

// The ID is not checked here; addCommand logs and drops commands sent to a queue that does not
// exist.
void Renderer::pushGroup(int renderQueueID) { _commandGroupStack.push_back(renderQueueID); }

void Renderer::popGroup() {
    if (_commandGroupStack.size() > 1) _commandGroupStack.pop_back();
}

// The ID is the queue's index. Queue 0 exists from the start, so the first call answers 1. IDs
// stay good as queues are added, while references to queues may not, since the vector can move
// them.
int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

// ---- rendering -------------------------------------------------------------

void Renderer::render() {
    // There are three ways through: inside a frame the pass is handed to keepPass, and drawn here
    // only if each pass is to be drawn at once; outside a frame it is sorted and drawn directly;
    // with neither a frame nor a view it is only cleaned up.
    ++_renderPasses;
    if (_inFrame) {
        keepPass();
        if (_eachPassAtOnce) drawKeptPassAtOnce();
    } else if (_glViewAssigned) {
        // Goes before drawing, since drawTraits compares each command's program with the ones
        // noted here.
        notePlainPrograms();
        for (RenderQueue& queue : _renderGroups) queue.sort();
        drawQueues(_renderGroups, _transparentRenderGroups);
        // Drawn outside the director's frame, perhaps over the frame the
        // damage tracker knows: the next frame is drawn in full.
        _damage.reset();
    }
    clean();
}

void Renderer::drawQueues(const std::vector<RenderQueue>& queues, const std::vector<RenderCommand*>& transparent) {
    // Group commands name queues by index, so visitGroup has to look them up in the set being
    // drawn, which need not be _renderGroups. The pointer goes back to _renderGroups at the end.
    _drawQueues = &queues;
    visitRenderQueue(queues[0]);
    // Draws what still waits before the depth test is turned on for the transparent commands.
    flush();
    if (!transparent.empty()) {
        // Sorted in a copy, as the caller's list is const. Orders 1, 5 and 3 are drawn as 5, 3, 1,
        // the reverse of a queue's order.
        std::vector<RenderCommand*> sorted = transparent;
        std::sort(sorted.begin(), sorted.end(), [](const RenderCommand* a, const RenderCommand* b) {
            return a->getGlobalOrder() > b->getGlobalOrder();
        });
        gl().Enable(GL_DEPTH_TEST);
        visitTransparentRenderQueue(sorted);
        gl().Disable(GL_DEPTH_TEST);
    }
    _drawQueues = &_renderGroups;
}

// Forgets the pass but keeps the queues themselves, so IDs from createRenderQueue stay good.
// Commands belong to their nodes, and no pointer to one should stay in these lists after the pass.
void Renderer::clean() {
    for (RenderQueue& queue : _renderGroups) queue.clear();
    _batchedCommands.clear();
    _batchedCommandRects.clear();
    _batchQuadCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _numberQuads = 0;
    // An ID of 0 means that no material is known to be in effect, so the next batch applies its
    // own.
    _lastMaterialID = 0;
    _lastBatchedMeshCommand = nullptr;
    _transparentRenderGroups.clear();
}

void Renderer::visitRenderQueue(const RenderQueue& queue) {
    // The commands that are in the queue when the walk starts are drawn; a
    // command that adds others while it runs does not get them drawn now.
    std::size_t counts[RenderQueue::LIST_COUNT];
    for (int list = 0; list < RenderQueue::LIST_COUNT; ++list) counts[list] = queue.getList(list).size();
    for (int list = 0; list < RenderQueue::LIST_COUNT; ++list) {
        const std::vector<RenderCommand*>& commands = queue.getList(list);
        const std::size_t count = counts[list];
        // The count keeps out commands added during the walk, and the size check stops the walk if
        // a command makes the list shorter. The element is read afresh by index each time, because
        // an addition can move the list's storage.
        for (std::size_t i = 0; i < count && i < commands.size(); ++i) {
            // The commands live in the nodes, all over memory: ask for the
            // ones a few steps ahead (and their quads) while this one is
            // worked on.
            if (i + kPrefetchCommands < commands.size()) prefetchCommand(commands[i + kPrefetchCommands]);
            if (i + kPrefetchQuads < commands.size()) prefetchQuads(commands[i + kPrefetchQuads]);
            visitCommand(commands[i]);
        }
    }
}

// Runs the draw once when the frame is drawn whole. In a partial frame it runs once for each area
// the rectangles give, so `draw` may be called several times or not at all and must bear being
// repeated.
template <class Draw>
void Renderer::executeIn(RectSet rects, Draw&& draw) {
    if (!_partRects) {
        draw();
        return;
    }
    // May be null; the areas are then walked without a limit on the command's own scissor.
    FrameSurface* view = Services::getInstance()->getFrameSurface();
    forEachScissor(rects, [&](const PixelRect& area) {
        // The command's own scissor boxes stay inside the area.
        if (view) view->setScissorLimit(toRect(area));
        draw();
    });
    if (view) view->clearScissorLimit();
    // It may have set a scissor of its own, or ended the scissor test.
    gl().Enable(GL_SCISSOR_TEST);
    // The draw may have changed the scissor box, so no rectangle can be taken as the one now set.
    _scissorRect = -1;
}

void Renderer::visitCommand(RenderCommand* command) {
    switch (command->getType()) {
        case RenderCommand::Type::QUAD:
            processQuadCommand(static_cast<QuadCommand*>(command), false);
            break;
        case RenderCommand::Type::TRIANGLES:
            processTrianglesCommand(static_cast<TrianglesCommand*>(command), false);
            break;
        case RenderCommand::Type::CUSTOM:
            // What waits came earlier in the queue and has to be on screen before the command's
            // own GL calls. Afterwards the kept traits are dropped, since that code may have
            // changed a texture's content.
            flush();
            executeIn(_drawRects, [command] { static_cast<CustomCommand*>(command)->execute(); });
            _drawTraits.valid = false;
            break;
        case RenderCommand::Type::BATCH: {
            flush();
            auto* batch = static_cast<BatchCommand*>(command);
            const RectSet rects = _drawRects;
            // A true answer means the batch was drawn through drawQuads in runs of at most
            // MAX_QUADS; otherwise the batch draws itself whole. The flush above matters for both,
            // since drawQuads writes into the same vertex buffer as the waiting quads do.
            const bool inPieces = _batchInPieces->draw(
                *batch, Services::getInstance()->getMatrix(Services::MatrixStackType::PROJECTION),
                clearDrawsNothing(batch->getGLProgram(), batch->getBlendType()), static_cast<std::size_t>(MAX_QUADS),
                [this, rects](const V3F_C4B_T2F_Quad* quads, std::size_t count) { drawQuads(quads, count, rects); });
            if (!inPieces) executeIn(rects, [batch] { batch->execute(); });
            _drawTraits.valid = false;
            break;
        }
        case RenderCommand::Type::PRIMITIVE:
            flush();
            executeIn(_drawRects, [command] { static_cast<PrimitiveCommand*>(command)->execute(); });
            _drawTraits.valid = false;
            break;
        case RenderCommand::Type::GROUP:
            // Nothing is flushed after the group, so its last quads can share a draw with the
            // commands that follow it.
            flush();
            visitGroup(static_cast<GroupCommand*>(command)->getRenderQueueID());
            break;
        case RenderCommand::Type::MESH:
            // There is no flush here, as it would end the open mesh batch; processMeshCommand
            // draws the waiting quads and triangles itself.
            processMeshCommand(static_cast<MeshCommand*>(command));
            _drawTraits.valid = false;
            break;
        default:
            break;
    }
}

// Draws the caller's quads straight from their array, past _quadVerts and the waiting runs. It
// applies no material, and `count` may not exceed MAX_QUADS, because the static index buffer
// reaches no further.
void Renderer::drawQuads(const V3F_C4B_T2F_Quad* quads, std::size_t count, RectSet rects) {
    bindBatchVertices(_useVAO, _quadVAO, _quadbuffersVBO[0], quads, count * kQuadBytes);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);
    drawElementsIn(rects, static_cast<std::ptrdiff_t>(count) * 6, 0);
    unbindBatchBuffers(_useVAO);
}

// A group never stands for the default queue, which holds it.
void Renderer::visitGroup(int renderQueueID) {
    // ID 0 inside the default queue would make that queue walk itself without end.
    if (renderQueueID <= 0 || static_cast<std::size_t>(renderQueueID) >= _drawQueues->size()) {
        log("Renderer: a group command names no render queue (%d)", renderQueueID);
        return;
    }
    visitRenderQueue((*_drawQueues)[static_cast<std::size_t>(renderQueueID)]);
}

void Renderer::visitTransparentRenderQueue(const std::vector<RenderCommand*>& commands) {
    // Each command is drawn on its own from here on, with no waiting for neighbours, so that the
    // descending order holds between kinds as well.
    _batchedCommands.clear();
    _batchedCommandRects.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    for (RenderCommand* command : commands) {
        switch (command->getType()) {
            case RenderCommand::Type::QUAD:
                processQuadCommand(static_cast<QuadCommand*>(command), true);
                break;
            case RenderCommand::Type::TRIANGLES:
                processTrianglesCommand(static_cast<TrianglesCommand*>(command), true);
                break;
            case RenderCommand::Type::MESH:
                // Uses the mesh's complete draw rather than the shared batch of
                // processMeshCommand, so no mesh batch is left open.
                static_cast<MeshCommand*>(command)->execute();
                break;
            case RenderCommand::Type::CUSTOM:
                static_cast<CustomCommand*>(command)->execute();
                break;
            case RenderCommand::Type::BATCH:
                static_cast<BatchCommand*>(command)->execute();
                break;
            case RenderCommand::Type::PRIMITIVE:
                static_cast<PrimitiveCommand*>(command)->execute();
                break;
            case RenderCommand::Type::GROUP:
                // The group's batches are drawn here, not left to the cleanup.
                visitGroup(static_cast<GroupCommand*>(command)->getRenderQueueID());
                flush();
                break;
            default:
                break;
        }
        // Code of its own may have changed a texture.
        if (command->getType() != RenderCommand::Type::QUAD) _drawTraits.valid = false;
    }
}

// A command with more quads than the quad array holds waits in several runs,
// each drawn when the array is full, so that nothing is dropped or overrun.
void Renderer::processQuadCommand(QuadCommand* command, bool drawAtOnce, std::ptrdiff_t first, std::ptrdiff_t count) {
    // Quads and triangles wait in different arrays, and a mesh batch may be open, so whichever
    // came before has to be finished first. This keeps at most one of the three pending.
    if (!drawAtOnce) {
        endMeshBatch();
        if (_filledIndex > 0) {
            drawBatchedTriangles();
            _lastMaterialID = 0;
        }
    }
    // Missing quads count as none. The range is then cut to what exists: with 10 quads, first 7
    // and count 5 give a total of 3, first 12 becomes 10 and gives 0, and a negative count means
    // all from `first` on.
    const std::ptrdiff_t all = command->getQuads() ? command->getQuadCount() : 0;
    first = std::clamp<std::ptrdiff_t>(first, 0, all);
    const std::ptrdiff_t total = count < 0 ? all - first : std::min(count, all - first);
    const DrawTraits& traits = drawTraits(command);
    // Opaque quads are settled first: they are drawn with blending replaced and are not cut, since
    // a texture without transparency has no clear part to leave out.
    const bool opaque = traits.opaqueSource && coloursOpaque(command);
    if (!opaque && traits.mayCut && addQuadsInPieces(command, first, total)) {
        if (drawAtOnce) drawBatchedQuads();
        return;
    }
    if (total > 0 && _numberQuads + total <= MAX_QUADS) {
        // The common case: all of it fits behind the quads waiting.
        _batchQuadCommands.push_back({command, total, opaque, _drawRects});
        fillQuads(command, first, total);
        if (drawAtOnce) drawBatchedQuads();
        return;
    }
    std::ptrdiff_t offset = 0;
    while (offset < total) {
        const std::ptrdiff_t remaining = total - offset;
        // With 5 quads waiting and MAX_QUADS + 10 to add, the 5 are drawn first, then a full
        // array, and the last 10 are left waiting. The array is empty after each draw, so every
        // run holds at least one quad and the loop ends.
        if (_numberQuads + remaining > MAX_QUADS) drawBatchedQuads();
        const std::ptrdiff_t run = std::min<std::ptrdiff_t>(remaining, MAX_QUADS - _numberQuads);
        _batchQuadCommands.push_back({command, run, opaque, _drawRects});
        fillQuads(command, first + offset, run);
        offset += run;
    }
    if (drawAtOnce) drawBatchedQuads();
}

void Renderer::processTrianglesCommand(TrianglesCommand* command, bool drawAtOnce) {
    const std::ptrdiff_t vertexCount = command->getVertexCount();
    const std::ptrdiff_t indexCount = command->getIndexCount();
    // Such a command is refused rather than split, because its indices may join any of its
    // vertices. It is logged only the first time, as it would otherwise fill the log every frame.
    if (vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
        if (!_warnedOversizedTriangles) {
            log("Renderer: a triangles command of %td vertices and %td indices exceeds the "
                "renderer's arrays (%d, %d); it is not drawn",
                vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
            _warnedOversizedTriangles = true;
        }
        return;
    }
    if (!drawAtOnce) {
        endMeshBatch();
        if (_numberQuads > 0) {
            drawBatchedQuads();
            _lastMaterialID = 0;
        }
    }
    if (vertexCount <= 0 || indexCount <= 0 || !command->getVertices() || !command->getIndices()) {
        return;
    }
    // Either array can be the one that is full. The draw empties both, and the size check above
    // ensures that the command then fits.
    if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
    }
    // The two lists are read by the same index in drawBatchedTriangles, so they must grow and be
    // cleared together.
    _batchedCommands.push_back(command);
    _batchedCommandRects.push_back(_drawRects);
    fillVerticesAndIndices(command);
    if (drawAtOnce) drawBatchedTriangles();
}

void Renderer::processMeshCommand(MeshCommand* command) {
    drawBatchedQuads();
    _lastMaterialID = 0;
    drawBatchedTriangles();
    _lastMaterialID = 0;
    // Meshes of one material share a setup: materials A, A, B give pre, draw, draw, post, pre,
    // draw, and the last post comes from endMeshBatch. The command remembered is the one whose
    // preBatchDraw ran, so that its own postBatchDraw closes the batch.
    if (!_lastBatchedMeshCommand) {
        command->preBatchDraw();
        command->batchDraw();
        _lastBatchedMeshCommand = command;
    } else if (_lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
    } else {
        _lastBatchedMeshCommand->postBatchDraw();
        command->preBatchDraw();
        command->batchDraw();
        _lastBatchedMeshCommand = command;
    }
}

void Renderer::endMeshBatch() {
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

// Leaves nothing waiting and no material taken as current. The order of the three steps is free,
// since at most one of them has work to do. Call it before GL state is changed outside the
// batches.
void Renderer::flush() {
    drawBatchedQuads();
    _lastMaterialID = 0;
    drawBatchedTriangles();
    _lastMaterialID = 0;
    endMeshBatch();
}

// A sprite's quads cut where its texture is clear (BatchInPieces), on a
// renderer where fill is the cost: a few large quads of the plain program
// whose clear texels draw nothing, through a transformation without
// rotation. False, with nothing added, where none is cut.
bool Renderer::addQuadsInPieces(QuadCommand* command, std::ptrdiff_t first, std::ptrdiff_t count) {
    constexpr std::ptrdiff_t kMaxCutQuads = 8;
    if (!_batchInPieces->isEnabled() || count <= 0 || count > kMaxCutQuads) return false;
    // A command with uniforms of its own may colour its texels in a way the coverage does not
    // tell.
    if (command->carriesUniforms()) return false;
    const GLuint texture = command->getTextureID();
    const TextureCoverage* coverage = textureCoverage(texture);
    if (!coverage) return false;
    const V3F_C4B_T2F_Quad* quads = command->getQuads();
    // A sprite drawn whole before, with the same texture coordinates, is
    // drawn whole again; small sprites, by the thousand, are never cut.
    QuadCommand::WholeHint& hint = command->wholeHint();
    const Tex2F corners[4] = {quads[first].tl.texCoords, quads[first].tr.texCoords, quads[first].bl.texCoords,
                              quads[first].br.texCoords};
    // The hint describes a command's only quad. For a part of a command or several quads it is
    // neither read nor written.
    const bool one = count == 1 && first == 0 && command->getQuadCount() == 1;
    // The generation changes the key when the texture's content does, so an earlier verdict is not
    // kept for new texels. The coordinates are compared bit by bit.
    if (one && hint.valid && hint.texture == texture && hint.generation == textureContentGeneration(texture) &&
        std::memcmp(hint.corners, corners, sizeof corners) == 0) {
        return false;
    }
    const auto rememberWhole = [&](bool whole) {
        if (!one) return;
        hint.valid = whole;
        hint.texture = texture;
        hint.generation = textureContentGeneration(texture);
        std::memcpy(hint.corners, corners, sizeof corners);
    };
    // The cheap test goes first, so that quads too small to cut cost no matrix product and no
    // measuring.
    if (std::none_of(quads + first, quads + first + count,
                     [&](const V3F_C4B_T2F_Quad& q) { return mayHavePieces(q, *coverage); })) {
        rememberWhole(true);
        return false;
    }
    const Mat4 mvp =
        Services::getInstance()->getMatrix(Services::MatrixStackType::PROJECTION) * command->getModelView();
    // These four terms are rotation or skew (1 and 4) and perspective (3 and 7). With any of them,
    // edges shared by two pieces may not stay straight along the pixel rows and columns. The hint
    // is left alone here, as it speaks of texture coordinates and the transformation may differ
    // next time.
    if (mvp.m[1] != 0 || mvp.m[4] != 0 || mvp.m[3] != 0 || mvp.m[7] != 0) return false;
    _cutQuads.clear();
    bool cut = false;
    for (std::ptrdiff_t i = first; i < first + count; ++i) {
        cut |= _batchInPieces->cutQuad(quads[i], texture, *coverage, _cutQuads);
    }
    rememberWhole(!cut);
    const auto pieces = static_cast<std::ptrdiff_t>(_cutQuads.size());
    if (!cut || pieces > MAX_QUADS) return false;
    // Room is made before the run is recorded: drawing clears the list of runs, and one pushed
    // earlier would be lost with it.
    if (_numberQuads + pieces > MAX_QUADS) drawBatchedQuads();
    // The run counts pieces, not the command's own quads, and is not opaque, because only blended
    // quads get this far.
    _batchQuadCommands.push_back({command, pieces, false, _drawRects});
    copyTransformed(&_quadVerts[static_cast<std::size_t>(_numberQuads) * 4], &_cutQuads.data()->tl, pieces * 4,
                    command->getModelView());
    _numberQuads += static_cast<int>(pieces);
    return true;
}

// The caller has made sure of the room. Quads are treated as a flat row of four vertices each, so
// with 3 quads waiting the copy starts at vertex 12.
void Renderer::fillQuads(const QuadCommand* command, std::ptrdiff_t first, std::ptrdiff_t count) {
    V3F_C4B_T2F* dst = &_quadVerts[static_cast<std::size_t>(_numberQuads) * 4];
    copyTransformed(dst, &command->getQuads()[first].tl, count * 4, command->getModelView());
    _numberQuads += static_cast<int>(count);
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
    const std::ptrdiff_t vertexCount = command->getVertexCount();
    const std::ptrdiff_t indexCount = command->getIndexCount();
    V3F_C4B_T2F* dst = &_verts[static_cast<std::size_t>(_filledVertex)];
    copyTransformed(dst, command->getVertices(), vertexCount, command->getModelView());

    const unsigned short* indices = command->getIndices();
    for (std::ptrdiff_t i = 0; i < indexCount; ++i) {
        // All waiting commands share one vertex array, so indices move up by the vertices already
        // there: with 100 filled, index 2 becomes 102. The sum has to fit 16 bits, which ties
        // VBO_SIZE to the index type. _filledVertex may only grow after this loop.
        _indices[static_cast<std::size_t>(_filledIndex + i)] =
            static_cast<GLushort>(_filledVertex + indices[i]);
    }
    _filledVertex += static_cast<int>(vertexCount);
    _filledIndex += static_cast<int>(indexCount);
}

void Renderer::drawElements(std::ptrdiff_t indexCount, std::ptrdiff_t startIndex) {
    // `startIndex` counts indices and GL wants bytes: index 12 is byte 24 of the bound element
    // buffer.
    gl().DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(startIndex * sizeof(GLushort)));
    _drawnBatches += 1;
    // Counts indices rather than distinct vertices: a quad adds 6.
    _drawnVertices += indexCount;
}

void Renderer::notePlainPrograms() {
    // Without a cache both programs are null, and drawTraits then finds nothing opaque and nothing
    // to cut.
    GLProgramCache* programs = GLProgramCache::getInstance();
    // Only built ones: no command draws with a program not built yet.
    _plainProgram = programs ? programs->findGLProgram("ShaderPositionTextureColor") : nullptr;
    _plainProgramNoMVP = programs ? programs->findGLProgram("ShaderPositionTextureColor_noMVP") : nullptr;
    _drawTraits.valid = false;
}

const Renderer::DrawTraits& Renderer::drawTraits(const QuadCommand* command) {
    DrawTraits& t = _drawTraits;
    const GLProgramState* state = command->getGLProgramState();
    const GLProgram* program = state ? state->getGLProgram() : nullptr;
    const BlendFunc& blend = command->getBlendType();
    // Only the last combination is kept, which serves runs of sprites with one texture. The
    // content generation is not compared, so whoever may have changed a texture has to set `valid`
    // to false.
    if (t.valid && t.texture == command->getTextureID() && t.program == program && t.blend == blend) return t;
    t = DrawTraits{true, command->getTextureID(), program, blend};
    // What another program makes of a texel is not known here. The early returns leave a valid
    // entry that allows neither shortcut.
    if (!program || (program != _plainProgram && program != _plainProgramNoMVP)) return t;
    const TextureCoverage* coverage = textureCoverage(t.texture);
    if (!coverage) return t;
    // With a source alpha of 1, both source factors are 1 and the destination factor is 0, so
    // blending gives the source itself. This is what allows drawBatchedQuads to replace the blend
    // for such quads.
    t.opaqueSource = coverage->opaque && (blend.src == GL_ONE || blend.src == GL_SRC_ALPHA) &&
                     blend.dst == GL_ONE_MINUS_SRC_ALPHA;
    t.mayCut = _batchInPieces->isEnabled() && clearDrawsNothing(program, blend) && mayHavePieces(*coverage);
    return t;
}

bool Renderer::drawsOpaque(const QuadCommand* command) {
    return drawTraits(command).opaqueSource && coloursOpaque(command);
}

bool Renderer::coloursOpaque(const QuadCommand* command) {
    // Vertex colours tell the final alpha only when no uniforms of the command's own take part.
    if (command->carriesUniforms()) return false;
    const V3F_C4B_T2F_Quad* quads = command->getQuads();
    for (std::ptrdiff_t i = 0, n = quads ? command->getQuadCount() : 0; i < n; ++i) {
        const V3F_C4B_T2F_Quad& q = quads[i];
        // The bitwise and is 255 only if all four alphas are: 255 & 255 & 254 & 255 gives 254. One
        // lower corner is enough, since alpha is interpolated across the quad.
        if ((q.tl.colors.a & q.bl.colors.a & q.tr.colors.a & q.br.colors.a) != 255) return false;
    }
    return true;
}

void Renderer::drawBatchedQuads() {
    if (_numberQuads <= 0 || _batchQuadCommands.empty()) return;

    const std::size_t bytes = static_cast<std::size_t>(_numberQuads) * kQuadBytes;
    // One upload serves all the runs; the draws below only step through its indices, which were
    // made once in setup.
    bindBatchVertices(_useVAO, _quadVAO, _quadbuffersVBO[0], _quadVerts.data(), bytes);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);

    std::ptrdiff_t indexToDraw = 0;
    std::ptrdiff_t startIndex = 0;
    RectSet rects = 0;
    // A material applied without blending is not the material its ID names.
    bool opaque = false;
    // Neighbouring runs of one material and opacity become one draw. Runs of 2 and 3 quads with
    // material 7 and then 1 quad with material 9 give a draw of 30 indices from 0 and one of 6
    // from 30.
    for (const QuadRun& run : _batchQuadCommands) {
        const uint32_t materialID = run.command->getMaterialID();
        // ID 0 does not identify a material, so two such runs are not joined even when they are
        // neighbours.
        if (materialID != _lastMaterialID || materialID == 0 || run.opaque != opaque) {
            if (indexToDraw > 0) {
                // The quads gathered so far belong to the previous material and must be drawn
                // before useMaterial replaces it.
                drawElementsIn(rects, indexToDraw, startIndex);
                startIndex += indexToDraw;
                indexToDraw = 0;
                rects = 0;
            }
            run.command->useMaterial();
            // Comes after useMaterial, so that this blend function is the one in effect. The
            // result is the same picture without blending.
            if (run.opaque) GL::blendFunc(GL_ONE, GL_ZERO);
            _lastMaterialID = materialID;
            opaque = run.opaque;
        }
        indexToDraw += run.count * 6;
        // The joined draw has to reach every rectangle that one of its runs touches.
        rects |= run.rects;
    }
    if (indexToDraw > 0) drawElementsIn(rects, indexToDraw, startIndex);
    // The material named by the ID was left with its blend function replaced; the next batch must
    // not take it as already applied.
    if (opaque) _lastMaterialID = 0;

    unbindBatchBuffers(_useVAO);
    _batchQuadCommands.clear();
    _numberQuads = 0;
}

void Renderer::drawBatchedTriangles() {
    if (_filledVertex <= 0 || _filledIndex <= 0 || _batchedCommands.empty()) return;

    const std::size_t vertexBytes = static_cast<std::size_t>(_filledVertex) * kVertexStride;
    const auto indexBytes = static_cast<GLsizeiptr>(static_cast<std::size_t>(_filledIndex) * sizeof(GLushort));
    bindBatchVertices(_useVAO, _buffersVAO, _buffersVBO[0], _verts.data(), vertexBytes);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    // Unlike the quads' fixed pattern, these indices differ from batch to batch and are sent each
    // time. With a VAO, the element buffer is bound while the VAO is, so the draw finds it there.
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, _indices.data(), GL_STATIC_DRAW);

    std::ptrdiff_t indexToDraw = 0;
    std::ptrdiff_t startIndex = 0;
    RectSet rects = 0;
    for (std::size_t i = 0; i < _batchedCommands.size(); ++i) {
        TrianglesCommand* command = _batchedCommands[i];
        const uint32_t materialID = command->getMaterialID();
        // Works as in drawBatchedQuads, but without the opaque case: a changed or zero ID draws
        // what is gathered, then applies the new material.
        if (materialID != _lastMaterialID || materialID == 0) {
            if (indexToDraw > 0) {
                drawElementsIn(rects, indexToDraw, startIndex);
                startIndex += indexToDraw;
                indexToDraw = 0;
                rects = 0;
            }
            command->useMaterial();
            _lastMaterialID = materialID;
        }
        indexToDraw += command->getIndexCount();
        rects |= _batchedCommandRects[i];
    }
    if (indexToDraw > 0) drawElementsIn(rects, indexToDraw, startIndex);

    unbindBatchBuffers(_useVAO);
    _batchedCommands.clear();
    _batchedCommandRects.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

// ---- visibility ------------------------------------------------------------

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const {
    Services* services = Services::getInstance();
    // The test below is in window coordinates and holds for the default camera alone; under
    // another one, everything counts as visible.
    if (!services->isDefaultCameraVisiting()) return true;

    const Size screen = services->getWinSize();
    const float halfScreenWidth = screen.width * 0.5f;
    const float halfScreenHeight = screen.height * 0.5f;
    const float hw = size.width * 0.5f;
    const float hh = size.height * 0.5f;

    // The centre as Mat4::transformVector gives it, without the call.
    const float* m = transform.m;
    // The box runs from (0, 0) to `size` in its own space, so its centre is at half the size.
    // Taking the window's centre away then makes the test the same on opposite sides.
    Vec3 centre(m[0] * hw + m[4] * hh + m[8] * 0.0f + m[12], m[1] * hw + m[5] * hh + m[9] * 0.0f + m[13], 0.0f);
    centre.x -= halfScreenWidth;
    centre.y -= halfScreenHeight;

    // Half the width of the transformed box along the axis: the larger of |a + b| and |a - b|
    // equals |a| + |b|, so rotation, scale and mirroring are covered.
    const float extentX = std::max(std::fabs(hw * m[0] + hh * m[4]), std::fabs(hw * m[0] - hh * m[4]));
    const float extentY = std::max(std::fabs(hw * m[1] + hh * m[5]), std::fabs(hw * m[1] - hh * m[5]));
    // In a window 960 wide, an unrotated box 100 wide at x = 950 has its centre at 520 from the
    // middle, and 520 - 50 = 470 is under 480: visible. At x = 960 it gives 480 and is not, so a
    // box that only touches the edge is left out.
    return std::fabs(centre.x) - extentX < halfScreenWidth &&
           std::fabs(centre.y) - extentY < halfScreenHeight;
}

}  // namespace ge
