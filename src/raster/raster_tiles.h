// Drawing on every core. The picture is cut into tiles. The triangles
// handed over are kept in submission order, in shares of a few hundred;
// each full share is set up by a worker while more triangles arrive, and
// sorted into the tiles. When the picture is needed, each tile is drawn
// by one worker, in a block of its own that stays in the cache, from
// every share's triangles in submission order. Each pixel therefore sees
// its triangles in submission order from a single thread, so the picture
// is the one the single-thread path draws, byte for byte.
//
// While triangles still arrive, the workers may draw ahead (drawAhead):
// a tile reached by the shares set up so far (every share before them set
// up too) is drawn from those shares into the surface, colour and depth,
// and later drawn on from the next share it has not had. One thread at a
// time draws a tile, each share's triangles after the share before, so
// the order of every pixel's triangles stays the submission order.
//
// A clear is a state of the tiles, not a pass over memory: a tile drawn
// after it starts from the clear's values. Its colour is written out
// once, when it is drawn; its depth stays in the block and is lost,
// unless a later drawing before the next clear reaches the tile again,
// which then draws the tile's first triangles again to rebuild it and
// from then on keeps the tile's colour and depth in the surface. The
// drawings are kept for that until every tile is in the surface, and at
// most kRasterKeptDrawings of them: then every tile is put there.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/raster.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif
// The most threads a drawing uses.
constexpr int kRasterMaxThreads = 64;

// Tile size in pixels: small enough that a tile's colour and depth stay
// in a core's cache and that a frame has several tiles per thread to
// balance with, large enough that few triangles cross tiles.
constexpr int kRasterTileWidth = 128, kRasterTileHeight = 64;
// Triangles in a share: enough that a worker's set-up of them outweighs
// handing it over, few enough that the set-up keeps up with their arrival.
constexpr int kRasterShareTriangles = 512;
// With several threads, fewer: the first share is set up and its tiles
// drawn ahead sooner, and the caller's set-up of the last is shorter.
constexpr int kRasterAheadShareTriangles = 128;
// A tile is drawn ahead (its colour and depth then written to the surface,
// and read back there if more triangles reach it) only when this many of
// its triangles wait, or when the latest share set up does not reach it:
// the triangles have moved on from it, as the game's do over the ground.
constexpr uint32_t kRasterAheadEntries = 64;
// Shares of a drawing that may be drawn ahead, at most (a task each, well
// within the pool's room for a batch); the tiles wait for draw() for the
// rest.
constexpr int kRasterAheadShares = 1024;
// Drawings kept since a clear, at most.
constexpr size_t kRasterKeptDrawings = 16;

// A buffer the display shows, of the picture's size: rows from the top,
// `pitch` pixels from one row's start to the next's; the picture goes in
// in the board's look (rasterBoardLook) when boardLook.
struct RasterShown {
  uint32_t *pixels = nullptr;
  int pitch = 0;
  bool boardLook = false;
};

struct RasterShare;

// The tiles of one picture, whose colour and depth live in a surface of
// its size, and the triangles waiting to be drawn into it.
class RasterTiles {
 public:
  RasterTiles();
  ~RasterTiles();
  // Covers a width x height picture whose surface holds its colour and
  // depth; forgets every triangle and clear.
  void reset(int width, int height);
  // The pipeline and the thread count for the triangles added from now on
  // and for their drawing. Nothing may be waiting.
  void use(std::shared_ptr<const RasterPipeline> p, int threads);
  // A clear of the whole picture to these colour and depth words (as
  // rasterClear writes them). Nothing may be waiting.
  void clear(uint32_t color, int32_t depth);
  // While triangles arrive, the workers may draw tiles into s (the
  // surface later given to draw and resolve, of this picture's size); null
  // (the default) leaves every tile to draw. Nothing may be waiting.
  void drawAhead(RasterSurface *s);
  void add(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
    if (!fill_ || filled_ == shareTriangles_) nextShare();
    RasterVertex *q = fill_ + 3 * filled_++;
    if (threads_ > 1) {
      stream(q, a);
      stream(q + 1, b);
      stream(q + 2, c);
    } else {  // this thread sets the share up too: its lines are here
      q[0] = a;
      q[1] = b;
      q[2] = c;
    }
  }
  bool waiting() const { return fill_ != nullptr; }
  // True when the surface holds the whole picture, colour and depth, and
  // nothing waits: it may then be drawn into directly.
  bool inSurface() const { return allStored_ && !waiting(); }
  // Tiles drawn ahead in the open batch, else in the one drawn last (a
  // tile counts each time a worker draws it ahead): for the tests.
  int tilesDrawnAhead() const;
  // Draws the waiting triangles. Then the picture's colour is complete in
  // `shown` when given (every tile is written there), else in the
  // surface s.
  void draw(RasterSurface &s, const RasterShown &shown = RasterShown());
  // Makes the surface hold the whole picture, depth included. Nothing may
  // be waiting.
  void resolve(RasterSurface &s);

 private:
  // What a tile's pixels are: stored, the surface's; else the clear's with
  // the triangles of log_[batch] on it (none when batch < 0), the colour
  // also in the surface when colorInSurface.
  struct Tile {
    bool stored = true;
    bool colorInSurface = true;
    int batch = -1;
  };
  struct Batch;  // the triangles of one drawing, in shares (raster_bins.h)
  // A vertex into a share that a worker sets up. Streaming stores: the
  // share's lines were last read by a worker, and an ordinary store would
  // first fetch each line back from that core (measured: small-mt 1.5
  // times as fast). aim orders them before the share is handed on. The
  // stores need 16-byte alignment: a share's vertices are a vector's
  // storage, which the allocator aligns so, and each is 48 bytes.
  static void stream(RasterVertex *to, const RasterVertex &v) {
#ifdef __SSE2__
    static_assert(sizeof(RasterVertex) == 48, "three 16-byte stores");
    const __m128i *from = reinterpret_cast<const __m128i *>(&v);
    __m128i *into = reinterpret_cast<__m128i *>(to);
    _mm_stream_si128(into, _mm_loadu_si128(from));
    _mm_stream_si128(into + 1, _mm_loadu_si128(from + 1));
    _mm_stream_si128(into + 2, _mm_loadu_si128(from + 2));
#else
    *to = v;
#endif
  }
  struct Ahead;  // the open batch's shares as the workers draw ahead from them
  struct AheadShare;
  void aim(RasterShare &sh) const;
  void nextShare();
  void openAhead();
  void stopAhead();
  static void setUpAndDrawAhead(void *aheadShare);
  void drawTilesAhead();
  bool drawTileAhead(int tile, int ready, RasterSurface &block);
  int drawnAhead(int tile) const;
  void loadBlock(int tile, RasterSurface &block, const RasterSurface &s) const;
  void drawTile(int tile, RasterSurface &block, const Batch *fresh, int freshIndex, RasterSurface &s,
                const RasterShown &shown);
  void startBlock(int tile, RasterSurface &block, const RasterSurface &s) const;
  void drawBatch(int tile, RasterSurface &block, const Batch &b, int fromShare) const;
  void writeOut(int tile, const RasterSurface &block, uint32_t *color, int pitch, int32_t *depth) const;
  void fillColor(int tile, uint32_t *color, int pitch) const;
  void writeShown(int tile, const RasterSurface &block, const RasterShown &shown) const;
  void fillShown(int tile, const RasterShown &shown) const;
  void copyColor(int tile, const RasterSurface &s, const RasterShown &shown) const;
  void ensureBlocks();
  void dropLog();

  int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
  std::shared_ptr<const RasterPipeline> pipeline_;
  int threads_ = 1;
  uint32_t clearColor_ = 0;
  int32_t clearDepth_ = 0;
  std::vector<Tile> tiles_;
  bool allStored_ = true;
  std::unique_ptr<Batch> open_;  // the triangles waiting
  RasterVertex *fill_ = nullptr;     // the open share's vertices (null: none), filled_ triangles of them
  int filled_ = 0;
  int shareTriangles_ = kRasterShareTriangles;  // in each share of the open batch
  int posted_ = 0;               // the open batch's shares handed to the workers
  std::vector<std::unique_ptr<Batch>> log_, spare_;  // drawn since the clear; kept for reuse
  std::vector<RasterSurface> blocks_;                 // one tile's pixels per worker
  RasterSurface *aheadSurface_ = nullptr;  // where tiles are drawn ahead (null: none are)
  std::unique_ptr<Ahead> ahead_;           // set while the open batch is drawn ahead
  bool aheadOpen_ = false;
};
