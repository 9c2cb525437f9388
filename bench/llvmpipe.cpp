// The llvmpipe side of the benchmarks: OSMesa with fixed-function GL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <vector>

#include "bench.h"

namespace {
// Interleaved as three floats, four colour bytes and a float, 20 bytes a vertex; llvmpipeDraw
// hands GL these offsets, so a change of layout carries through offsetof and the stride.
struct GlVertex {
  float x, y, z;
  uint8_t rgba[4];
  float fog;
};
OSMesaContext g_ctx = nullptr;
// OSMesa renders straight into this storage, so it must stay allocated while the context is
// current.
std::vector<uint32_t> g_buffer;
}  // namespace

bool llvmpipeOpen(std::string *renderer, std::string *why) {
  g_ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
  if (!g_ctx) {
    *why = "OSMesaCreateContextExt failed";
    return false;
  }
  g_buffer.assign(640 * 480, 0);
  if (!OSMesaMakeCurrent(g_ctx, g_buffer.data(), GL_UNSIGNED_BYTE, 640, 480)) {
    *why = "OSMesaMakeCurrent failed";
    return false;
  }
  const char *r = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
  *renderer = r ? r : "?";
  // With both matrices identity, the positions llvmpipeLoad computes reach clipping unchanged.
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glShadeModel(GL_SMOOTH);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, 1.0f / 2000.0f);
  // Fog reads the per-vertex coordinate; the eye depth here would only be the normalised z.
  glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
  const GLfloat fogColor[4] = {32 / 255.0f, 32 / 255.0f, 64 / 255.0f, 0};
  glFogfv(GL_FOG_COLOR, fogColor);
  glClearColor(32 / 255.0f, 32 / 255.0f, 64 / 255.0f, 0);
  glClearDepth(1.0);
  return true;
}

void llvmpipeSize(int width, int height) {
  // Starts at the size llvmpipeOpen sets, so a first call with 640 x 480 does nothing.
  static int w = 640, h = 480;
  if (w == width && h == height) return;
  g_buffer.assign(size_t(width) * size_t(height), 0);
  // The assign may have moved the storage, so the context needs the new pointer.
  OSMesaMakeCurrent(g_ctx, g_buffer.data(), GL_UNSIGNED_BYTE, width, height);
  glViewport(0, 0, width, height);
  w = width;
  h = height;
}

unsigned llvmpipeLoad(const Stream &s) {
  // Screen pixels to normalised coordinates (origin lower left in both);
  // depth 1 - 2/w orders as w does, fog coordinate w.
  std::vector<GlVertex> v;
  v.reserve(s.verts.size());
  for (const RasterVertex &g : s.verts) {
    // Clamps before converting, since an out-of-range float to uint8_t is undefined; fractions are
    // cut, 254.9 giving 254.
    auto byte = [](float c) { return uint8_t(c < 0 ? 0 : c > 255 ? 255 : c); };
    // For x 480, y 120 and w 1000 this gives 0.5, -0.5, 0.998 and fog 1000. A w below 1 would fall
    // in front of the near plane at -1.
    v.push_back(GlVertex{g.x / 320.0f - 1.0f, g.y / 240.0f - 1.0f, 1.0f - 2.0f * g.oow,
                         {byte(g.r), byte(g.g), byte(g.b), byte(g.a)}, 1.0f / g.oow});
  }
  GLuint buf = 0;
  glGenBuffers(1, &buf);
  glBindBuffer(GL_ARRAY_BUFFER, buf);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(GlVertex)), v.data(), GL_STATIC_DRAW);
  return buf;
}

void llvmpipeClear() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Otherwise the untimed clear could run on into the timed draw.
  glFinish();
}

void llvmpipeDraw(unsigned handle, size_t vertices) {
  glBindBuffer(GL_ARRAY_BUFFER, handle);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_FOG_COORD_ARRAY);
  const GLsizei stride = sizeof(GlVertex);
  // With a buffer bound, these pointers are byte offsets into it, so the bind must come first.
  glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(GlVertex, x)));
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void *>(offsetof(GlVertex, rgba)));
  glFogCoordPointer(GL_FLOAT, stride, reinterpret_cast<const void *>(offsetof(GlVertex, fog)));
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices));
  glFinish();
}
