#pragma once
// What changed on screen from one frame to the next, in tiles of 32 x 32
// pixels. Each frame the renderer lists what it draws, in drawing order, as
// records: a key (a hash of everything that decides the record's pixels:
// geometry, colours, texture and its content, program, uniforms, blend
// function) and the pixel bounds it can touch. A pixel keeps its colour when
// the records that cover it are the same, in the same order, in both frames.
// So the tracker pairs the two lists in order (same key and bounds, the
// pairs rising in both lists) and marks the tiles under the old and new
// bounds of every record left without a pair.
//
// A back buffer that holds the frame of `age` swaps ago needs the tiles that
// changed in each of those frames redrawn; endFrame answers with rectangles
// that cover those tiles, or with a full frame where every tile is to be
// redrawn or nothing is known. Whether drawing the rectangles costs more
// than drawing the frame whole is the renderer's to weigh. A frame with
// nothing to redraw is taken as not shown (no swap): it leaves the buffers'
// ages as they were.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gl/GLFunctions.h"
#include "renderer/PixelRect.h"
#include "renderer/TileCover.h"

namespace ge {

class DamageTracker {
public:
    // A textured parallelogram on screen, for a record whose pixels change
    // only where its texture is not clear: screen = origin + s * side1 + t *
    // side2 and texel = texOrigin + s * texSide1 + t * texSide2 for s, t in
    // [0, 1]. A changed record then marks only the tiles where it can draw.
    struct Shape {
        float origin[2], side1[2], side2[2];           // pixels
        float texOrigin[2], texSide1[2], texSide2[2];  // texels
        GLuint texture;
        uint64_t generation;  // the texture's content when listed
    };

    static constexpr int kTile = 32;
    // Frames of history: a buffer older than that is redrawn in full.
    static constexpr int kHistory = 4;

    // Why a frame is full.
    enum class Whole {
        NOT,              // rectangles (or nothing) to redraw
        NO_FRAME_BEFORE,  // the first frame, a new size, after reset
        MARKED,           // markAll
        BUFFER_AGE,       // the back buffer's content unknown, or older than the history
        EVERY_TILE,       // every tile to redraw
    };

    struct Damage {
        bool full = true;
        Whole why = Whole::NO_FRAME_BEFORE;
        std::vector<PixelRect> rects;  // to redraw when not full; clipped to the surface
        // The same tiles joined only as the rectangles allowed ask, none
        // for a rectangle's weight (setRectWeight); empty when no different.
        std::vector<PixelRect> tighterRects;
        int changedTiles = 0;          // tiles that changed since the frame before
        int redrawnTiles = 0;          // tiles to redraw (all when full)
        long long redrawnArea = 0;     // their pixels, inside the surface
        int totalTiles = 0;
        // Back to a full frame with nothing known; the rectangles' vectors
        // keep their room.
        void clear();
    };

    // At most this many rectangles; more are joined. Before the joining
    // (which weighs every pair), tiles are taken in cells of 2 x 2, 4 x 4,
    // ... tiles until the exact boxes of changed cells are at most
    // kExactBoxes.
    void setMaxRects(int rects) { _maxRects = std::clamp(rects, 1, kExactBoxes); }
    static constexpr int kExactBoxes = TileCover::kExactBoxes;
    // What a rectangle costs beyond its pixels, in pixels: two boxes are
    // joined, at least, while joining them adds no more pixels than that.
    void setRectWeight(long long pixels) { _rectWeight = pixels; }

    // Starts listing a frame on a surface of that size in pixels. A new size
    // makes the frame a full one.
    void beginFrame(int width, int height);
    // One record in drawing order; its bounds are clipped to the surface, and
    // a record outside it is left out (it draws nothing).
    void add(uint64_t key, const PixelRect& bounds, const Shape* shape = nullptr);
    // Every pixel may have changed (something was drawn whose pixels cannot
    // be told, the projection changed, ...).
    void markAll() { _allChanged = _marked = true; }
    // Pixels that change whatever the records say (drawn over the frame by
    // someone else).
    void markChanged(const PixelRect& box);
    // Compares with the frame before and answers what to redraw into a back
    // buffer that holds the frame of `bufferAge` swaps ago (0: unknown).
    Damage endFrame(int bufferAge);
    // The same into `damage`, whose vectors are used again (no allocation
    // once they have grown).
    void endFrame(int bufferAge, Damage& damage);
    // Forgets the frames before: the next one is full.
    void reset();
    // After endFrame: the records added from beginRelist to endRelist
    // stand for the frame just ended, in place of those it was listed with
    // (its changed tiles stay as they were found). For a frame listed again
    // another way, so that the next frame is compared with records of its
    // own kind.
    void beginRelist();
    void endRelist();

    int width() const { return _width; }
    int height() const { return _height; }

private:
    struct Record {
        uint64_t key;
        PixelRect bounds;
        int shape;  // index in the frame's shapes, or -1
    };
    void markRect(const PixelRect& r);
    // Once every tile changed, nothing more is worth marking.
    bool everyTileChanged() const { return _changedCount == _changed.size(); }
    void markRecord(const Record& record, const std::vector<Shape>& shapes);
    void matchRecords();
    void rectsOf(const std::vector<uint8_t>& mask, long long rectWeight, std::vector<PixelRect>& out,
                 std::vector<PixelRect>* tighter);

    int _width = 0;
    int _height = 0;
    int _tilesX = 0;
    int _tilesY = 0;
    bool _allChanged = true;
    bool _marked = false;  // markAll this frame
    bool _hasPrevious = false;
    int _maxRects = 16;
    long long _rectWeight = 0;
    std::vector<Record> _previous;
    std::vector<Record> _current;
    std::vector<Shape> _previousShapes;
    std::vector<Shape> _currentShapes;
    std::vector<uint8_t> _changed;                // this frame's changed tiles
    std::size_t _changedCount = 0;                // of them, marked
    std::vector<uint8_t> _redraw;                 // this frame's tiles to redraw
    std::vector<std::vector<uint8_t>> _history;   // changed tiles of the frames before, newest first
    TileCover _cover;
    std::vector<uint32_t> _table;                 // open addressing: key slot -> first previous index + 1
    std::vector<uint32_t> _cursor;                // per slot: the first entry that may still pair
    std::vector<uint32_t> _next;                  // previous index -> next previous index + 1 with that key
    std::vector<uint8_t> _used;
};

}  // namespace ge
