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
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "math/Geometry.h"
#include "math/Mat4.h"
#include "platform/GLFunctions.h"
#include "renderer/RenderQueue.h"
#include "renderer/VertexFormat.h"

namespace ge {

class GroupCommandManager;
class MeshCommand;
class QuadCommand;
class RenderCommand;
class TrianglesCommand;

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
    bool isGLViewAssigned() const { return _glViewAssigned; }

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

    // Whether a node of that content size drawn with that model-view matrix
    // can touch the screen (only the default camera culls).
    bool checkVisibility(const Mat4& transform, const Size& size) const;

    // Number of render passes since creation (each call of render counts).
    std::size_t getRenderPasses() const { return _renderPasses; }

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

private:
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A run of quads of one command waiting in the quad array (a command
    // larger than the array waits in several runs).
    struct QuadRun {
        QuadCommand* command;
        std::ptrdiff_t count;
    };

    void setupBuffer();
    void setupBuffersWithVAO();
    void setupBuffersWithoutVAO();

    void visitRenderQueue(const RenderQueue& queue);
    void visitCommand(RenderCommand* command);
    void visitTransparentRenderQueue(const std::vector<RenderCommand*>& commands);
    void visitGroup(int renderQueueID);
    void processQuadCommand(QuadCommand* command, bool drawAtOnce);
    void processTrianglesCommand(TrianglesCommand* command, bool drawAtOnce);
    void processMeshCommand(MeshCommand* command);
    void endMeshBatch();

    // Draws the pending quads, triangles and mesh run.
    void flush();
    void drawBatchedQuads();
    void drawBatchedTriangles();
    void fillQuads(const QuadCommand* command, std::ptrdiff_t first, std::ptrdiff_t count);
    void fillVerticesAndIndices(const TrianglesCommand* command);
    void drawElements(std::ptrdiff_t indexCount, std::ptrdiff_t startIndex);

    std::deque<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    std::vector<RenderCommand*> _transparentRenderGroups;

    uint32_t _lastMaterialID = 0;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _batchedCommands;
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

    bool _glViewAssigned = false;
    bool _useVAO = false;
    bool _warnedOversizedTriangles = false;
    std::size_t _renderPasses = 0;
    int64_t _drawnBatches = 0;
    int64_t _drawnVertices = 0;

    GroupCommandManager* _groupCommandManager;
};

}  // namespace ge
