// Helpers for the landscape, clipping and camera tests: a 640 x 480
// projection, a fresh frame, a camera pose, a footprint and a recorder on
// the triangle calls. The landscape itself is the shared world's
// (shared_world.cpp).
#pragma once
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/3dmain_clock.h"
#include "game/3dmain_stats.h"
#include "game/3dmain_view.h"
#include "backend/headless.h"
#include "game/land.h"
#include "game/trigs.h"
#include "game/winstuff.h"

namespace landtest {

// The 640 x 480 screen of start-up and the camera projection for it.
inline void Screen640() {
  wWidth = 640, wHeight = 480, wHWidth = 320, wHHeight = 240;
  aspect = wWidth / wHeight;
  Camera.fov();
}

// A fresh frame state: no vertex stamped or transformed, no entities,
// counters at 0, the clock at t.
inline void FreshFrame(double t) {
  for (int v = 0; v < NUMVERTS; v++) {
    Start[v].oow = 0;
    float a = Trans[v].a;
    std::memset(&Trans[v], 0, sizeof Trans[v]);
    Trans[v].a = a;
  }
  Head = Tail = nullptr;
  AttCount = TryCount = 0;
  GameTime = t;
}

// Sets the camera pose, as the runner's --camera does, and builds the
// view and footprint without drawing any patch.
inline void Pose(float x, float y, float z, float yaw, float pitch, float roll = 0) {
  Camera.x = Camx = x;
  Camera.y = Camy = y;
  Camera.z = Camz = z;
  Camera.yaw = yaw, Camera.pitch = pitch, Camera.roll = roll;
  int keep = NumLand;
  NumLand = 0;
  Camera.CameraRender();
  NumLand = keep;
}

// A footprint triangle with corners (x, z) in the camera's corner order.
inline void Footprint(float x0, float z0, float x1, float z1, float x2, float z2) {
  const float px[3] = {x0, x1, x2}, pz[3] = {z0, z1, z2};
  for (int e = 0; e < 3; e++) {
    int f = (e + 1) % 3;
    Tridx[e] = px[f] - px[e];
    Tridz[e] = pz[e] - pz[f];
    Trib[e] = Tridx[e] * pz[e] + Tridz[e] * px[e];
  }
}

struct Tri {
  GrVertex v[3];
};

inline bool Same(const GrVertex &a, const GrVertex &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Records every triangle handed to the draw calls while it lives.
struct Recorder {
  std::vector<Tri> tris;
  std::vector<int> clipped;  // per triangle: 1 when sent through the clipping call
  Recorder() { grSetTriangleListener(&Recorder::On, this); }
  ~Recorder() { grSetTriangleListener(nullptr, nullptr); }
  Recorder(const Recorder &) = delete;
  Recorder &operator=(const Recorder &) = delete;
  static void On(const GrVertex *a, const GrVertex *b, const GrVertex *c, int clip, void *user) {
    static_cast<Recorder *>(user)->tris.push_back(Tri{{*a, *b, *c}});
    static_cast<Recorder *>(user)->clipped.push_back(clip);
  }
  // Whether exactly these three records were drawn as one triangle.
  bool Has(const GrVertex &a, const GrVertex &b, const GrVertex &c) const {
    for (const Tri &t : tris)
      if (Same(t.v[0], a) && Same(t.v[1], b) && Same(t.v[2], c)) return true;
    return false;
  }
};

}  // namespace landtest
