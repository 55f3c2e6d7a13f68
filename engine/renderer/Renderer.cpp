#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

namespace ge {

namespace {

constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
constexpr std::size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);

// The fixed attribute locations of every program.
enum : GLuint { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2 };

// Attribute pointers of the renderer vertex format into the bound buffer.
void setVertexFormatPointers() {
    gl().VertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, kStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    gl().VertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    gl().VertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, kStride,
                             reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

// Orphans the bound array buffer at `bytes` and writes `data` into it,
// through a mapped pointer when the driver offers one.
void uploadOrphaned(const void* data, std::size_t bytes) {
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
    if (useVAO) {
        GL::bindVAO(0);
    } else {
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Positions of the vertices transformed in place as points (w = 1).
void transformPositions(V3F_C4B_T2F* vertices, std::ptrdiff_t count, const Mat4& mv) {
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        Vec3& p = vertices[i].vertices;
        mv.transformVector(p.x, p.y, p.z, 1.0f, &p);
    }
}

}  // namespace

Renderer::Renderer()
    : _verts(VBO_SIZE),
      _indices(INDEX_VBO_SIZE),
      _quadVerts(VBO_SIZE),
      _quadIndices(INDEX_VBO_SIZE) {
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _batchedCommands.reserve(64);
    _groupCommandManager = new GroupCommandManager(this);
}

Renderer::~Renderer() {
    _renderGroups.clear();
    // Group commands that outlive the renderer hold the manager.
    _groupCommandManager->forgetRenderer();
    _groupCommandManager->release();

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
    fillQuadIndices(_quadIndices.data(), MAX_QUADS);
    if (glFunctionsLoaded()) {
        setupBuffer();
    } else {
        log("Renderer: GL is not loaded; no GL buffers were made");
    }
    _glViewAssigned = true;
}

void Renderer::setupBuffer() {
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
    for (const Pair& pair : pairs) {
        gl().GenVertexArraysOES(1, pair.vao);
        GL::bindVAO(*pair.vao);
        gl().GenBuffers(2, pair.buffers);
        gl().BindBuffer(GL_ARRAY_BUFFER, pair.buffers[0]);
        gl().BufferData(GL_ARRAY_BUFFER, kStride * VBO_SIZE, pair.vertices, GL_DYNAMIC_DRAW);
        gl().EnableVertexAttribArray(kAttribPosition);
        gl().EnableVertexAttribArray(kAttribColor);
        gl().EnableVertexAttribArray(kAttribTexCoord);
        setVertexFormatPointers();
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, pair.buffers[1]);
        gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, pair.indices,
                        GL_STATIC_DRAW);
        GL::bindVAO(0);
        gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::setupBuffersWithoutVAO() {
    GL::bindVAO(0);
    const GLuint vertexBuffers[2] = {_buffersVBO[0], _quadbuffersVBO[0]};
    const void* vertices[2] = {_verts.data(), _quadVerts.data()};
    const GLuint indexBuffers[2] = {_buffersVBO[1], _quadbuffersVBO[1]};
    const void* indices[2] = {_indices.data(), _quadIndices.data()};
    for (int i = 0; i < 2; ++i) {
        gl().BindBuffer(GL_ARRAY_BUFFER, vertexBuffers[i]);
        gl().BufferData(GL_ARRAY_BUFFER, kStride * VBO_SIZE, vertices[i], GL_DYNAMIC_DRAW);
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

void Renderer::pushGroup(int renderQueueID) { _commandGroupStack.push_back(renderQueueID); }

void Renderer::popGroup() {
    if (_commandGroupStack.size() > 1) _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

// ---- rendering -------------------------------------------------------------

void Renderer::render() {
    ++_renderPasses;
    if (_glViewAssigned) {
        for (RenderQueue& queue : _renderGroups) queue.sort();
        visitRenderQueue(_renderGroups[0]);
        flush();

        if (!_transparentRenderGroups.empty()) {
            std::sort(_transparentRenderGroups.begin(), _transparentRenderGroups.end(),
                      [](const RenderCommand* a, const RenderCommand* b) {
                          return a->getGlobalOrder() > b->getGlobalOrder();
                      });
            gl().Enable(GL_DEPTH_TEST);
            visitTransparentRenderQueue(_transparentRenderGroups);
            gl().Disable(GL_DEPTH_TEST);
        }
    }
    clean();
}

void Renderer::clean() {
    for (RenderQueue& queue : _renderGroups) queue.clear();
    _batchedCommands.clear();
    _batchQuadCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _numberQuads = 0;
    _lastMaterialID = 0;
    _lastBatchedMeshCommand = nullptr;
    _transparentRenderGroups.clear();
}

void Renderer::visitRenderQueue(const RenderQueue& queue) {
    const std::ptrdiff_t size = queue.size();
    for (std::ptrdiff_t i = 0; i < size; ++i) {
        RenderCommand* command = queue.at(i);
        switch (command->getType()) {
            case RenderCommand::Type::QUAD:
                processQuadCommand(static_cast<QuadCommand*>(command), false);
                break;
            case RenderCommand::Type::TRIANGLES:
                processTrianglesCommand(static_cast<TrianglesCommand*>(command), false);
                break;
            case RenderCommand::Type::CUSTOM:
                flush();
                static_cast<CustomCommand*>(command)->execute();
                break;
            case RenderCommand::Type::BATCH:
                flush();
                static_cast<BatchCommand*>(command)->execute();
                break;
            case RenderCommand::Type::PRIMITIVE:
                flush();
                static_cast<PrimitiveCommand*>(command)->execute();
                break;
            case RenderCommand::Type::GROUP:
                flush();
                visitGroup(static_cast<GroupCommand*>(command)->getRenderQueueID());
                break;
            case RenderCommand::Type::MESH:
                processMeshCommand(static_cast<MeshCommand*>(command));
                break;
            default:
                break;
        }
    }
}

// A group never stands for the default queue, which holds it.
void Renderer::visitGroup(int renderQueueID) {
    if (renderQueueID <= 0 || static_cast<std::size_t>(renderQueueID) >= _renderGroups.size()) {
        log("Renderer: a group command names no render queue (%d)", renderQueueID);
        return;
    }
    visitRenderQueue(_renderGroups[static_cast<std::size_t>(renderQueueID)]);
}

void Renderer::visitTransparentRenderQueue(const std::vector<RenderCommand*>& commands) {
    _batchedCommands.clear();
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
    }
}

// A command with more quads than the quad array holds waits in several runs,
// each drawn when the array is full, so that nothing is dropped or overrun.
void Renderer::processQuadCommand(QuadCommand* command, bool drawAtOnce) {
    if (!drawAtOnce) {
        endMeshBatch();
        if (_filledIndex > 0) {
            drawBatchedTriangles();
            _lastMaterialID = 0;
        }
    }
    const std::ptrdiff_t total = command->getQuads() ? command->getQuadCount() : 0;
    std::ptrdiff_t offset = 0;
    while (offset < total) {
        const std::ptrdiff_t remaining = total - offset;
        if (_numberQuads + remaining > MAX_QUADS) drawBatchedQuads();
        const std::ptrdiff_t count = std::min<std::ptrdiff_t>(remaining, MAX_QUADS - _numberQuads);
        _batchQuadCommands.push_back({command, count});
        fillQuads(command, offset, count);
        offset += count;
    }
    if (drawAtOnce) drawBatchedQuads();
}

void Renderer::processTrianglesCommand(TrianglesCommand* command, bool drawAtOnce) {
    const std::ptrdiff_t vertexCount = command->getVertexCount();
    const std::ptrdiff_t indexCount = command->getIndexCount();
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
    if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE) {
        drawBatchedTriangles();
    }
    _batchedCommands.push_back(command);
    fillVerticesAndIndices(command);
    if (drawAtOnce) drawBatchedTriangles();
}

void Renderer::processMeshCommand(MeshCommand* command) {
    drawBatchedQuads();
    _lastMaterialID = 0;
    drawBatchedTriangles();
    _lastMaterialID = 0;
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

void Renderer::flush() {
    drawBatchedQuads();
    _lastMaterialID = 0;
    drawBatchedTriangles();
    _lastMaterialID = 0;
    endMeshBatch();
}

void Renderer::fillQuads(const QuadCommand* command, std::ptrdiff_t first, std::ptrdiff_t count) {
    V3F_C4B_T2F* dst = &_quadVerts[static_cast<std::size_t>(_numberQuads) * 4];
    std::memcpy(static_cast<void*>(dst), command->getQuads() + first, static_cast<std::size_t>(count) * kQuadBytes);
    transformPositions(dst, count * 4, command->getModelView());
    _numberQuads += static_cast<int>(count);
}

void Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
    const std::ptrdiff_t vertexCount = command->getVertexCount();
    const std::ptrdiff_t indexCount = command->getIndexCount();
    V3F_C4B_T2F* dst = &_verts[static_cast<std::size_t>(_filledVertex)];
    std::memcpy(static_cast<void*>(dst), command->getVertices(), static_cast<std::size_t>(vertexCount) * kStride);
    transformPositions(dst, vertexCount, command->getModelView());

    const unsigned short* indices = command->getIndices();
    for (std::ptrdiff_t i = 0; i < indexCount; ++i) {
        _indices[static_cast<std::size_t>(_filledIndex + i)] =
            static_cast<GLushort>(_filledVertex + indices[i]);
    }
    _filledVertex += static_cast<int>(vertexCount);
    _filledIndex += static_cast<int>(indexCount);
}

void Renderer::drawElements(std::ptrdiff_t indexCount, std::ptrdiff_t startIndex) {
    gl().DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(startIndex * sizeof(GLushort)));
    _drawnBatches += 1;
    _drawnVertices += indexCount;
}

void Renderer::drawBatchedQuads() {
    if (_numberQuads <= 0 || _batchQuadCommands.empty()) return;

    const std::size_t bytes = static_cast<std::size_t>(_numberQuads) * kQuadBytes;
    bindBatchVertices(_useVAO, _quadVAO, _quadbuffersVBO[0], _quadVerts.data(), bytes);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadbuffersVBO[1]);

    std::ptrdiff_t indexToDraw = 0;
    std::ptrdiff_t startIndex = 0;
    for (const QuadRun& run : _batchQuadCommands) {
        const uint32_t materialID = run.command->getMaterialID();
        if (materialID != _lastMaterialID || materialID == 0) {
            if (indexToDraw > 0) {
                drawElements(indexToDraw, startIndex);
                startIndex += indexToDraw;
                indexToDraw = 0;
            }
            run.command->useMaterial();
            _lastMaterialID = materialID;
        }
        indexToDraw += run.count * 6;
    }
    if (indexToDraw > 0) drawElements(indexToDraw, startIndex);

    unbindBatchBuffers(_useVAO);
    _batchQuadCommands.clear();
    _numberQuads = 0;
}

void Renderer::drawBatchedTriangles() {
    if (_filledVertex <= 0 || _filledIndex <= 0 || _batchedCommands.empty()) return;

    const std::size_t vertexBytes = static_cast<std::size_t>(_filledVertex) * kStride;
    const auto indexBytes = static_cast<GLsizeiptr>(static_cast<std::size_t>(_filledIndex) * sizeof(GLushort));
    bindBatchVertices(_useVAO, _buffersVAO, _buffersVBO[0], _verts.data(), vertexBytes);
    gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    gl().BufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, _indices.data(), GL_STATIC_DRAW);

    std::ptrdiff_t indexToDraw = 0;
    std::ptrdiff_t startIndex = 0;
    for (TrianglesCommand* command : _batchedCommands) {
        const uint32_t materialID = command->getMaterialID();
        if (materialID != _lastMaterialID || materialID == 0) {
            if (indexToDraw > 0) {
                drawElements(indexToDraw, startIndex);
                startIndex += indexToDraw;
                indexToDraw = 0;
            }
            command->useMaterial();
            _lastMaterialID = materialID;
        }
        indexToDraw += command->getIndexCount();
    }
    if (indexToDraw > 0) drawElements(indexToDraw, startIndex);

    unbindBatchBuffers(_useVAO);
    _batchedCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

// ---- visibility ------------------------------------------------------------

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (scene && scene->getDefaultCamera() != Camera::visitingCamera) return true;

    const Size screen = director->getWinSize();
    const float halfScreenWidth = screen.width * 0.5f;
    const float halfScreenHeight = screen.height * 0.5f;
    const float hw = size.width * 0.5f;
    const float hh = size.height * 0.5f;

    Vec3 centre;
    transform.transformVector(hw, hh, 0.0f, 1.0f, &centre);
    centre.x -= halfScreenWidth;
    centre.y -= halfScreenHeight;

    const float* m = transform.m;
    const float extentX = std::max(std::fabs(hw * m[0] + hh * m[4]), std::fabs(hw * m[0] - hh * m[4]));
    const float extentY = std::max(std::fabs(hw * m[1] + hh * m[5]), std::fabs(hw * m[1] - hh * m[5]));
    return std::fabs(centre.x) - extentX < halfScreenWidth &&
           std::fabs(centre.y) - extentY < halfScreenHeight;
}

}  // namespace ge
