// libFuzzer target over the model loader: any bytes as a model file. The
// model it leaves must be one the renderer can walk, and a copy of it (the
// shared-model path) must match it; the sanitizers catch reads past the
// data, leaks and undefined behaviour.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/Things.h"
#include "backend/headless.h"
#include "game/trigs.h"
#include "game/winstuff.h"

static void Require(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "lwo_fuzz: %s\n", what);
  std::abort();
}

static void RequireConsistent(const entity_t &e) {
  Require(e.NumVerts >= 0 && e.NumTris >= 0 && e.NumSurfs >= 0, "negative count");
  Require((e.NumVerts > 0) == (e.Verts != nullptr) && (e.NumVerts > 0) == (e.lit != nullptr), "points");
  Require((e.NumTris > 0) == (e.Tris != nullptr), "polygons");
  Require((e.NumSurfs > 0) == (e.Surfs != nullptr), "surfaces");
  for (int i = 0; i < e.NumTris; i++) {
    const faces_t &f = e.Tris[i];
    Require(f.NumSides > 0 && f.ndx, "polygon without corners");
    Require(f.Surf >= 0 && f.Surf < e.NumSurfs, "surface past the list");
    for (int j = 0; j < f.NumSides; j++) Require(f.ndx[j] >= 0 && f.ndx[j] < e.NumVerts, "corner past the points");
  }
  for (int i = 0; i < e.NumSurfs; i++) Require(e.Surfs[i].Name && std::strlen(e.Surfs[i].Name) <= 1023, "name");
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  headless::config().echoConsole = false;
  initTrigs();
  StartWindow(nullptr, SW_SHOWNORMAL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  entity_t e;
  LwoRead r = LoadLWOData(&e, data, size);
  RequireConsistent(e);
  Require(r.dropped >= 0 && (r.form || e.NumVerts + e.NumTris + e.NumSurfs == 0), "model without a header");

  entity_t copy;
  CopyModel(&copy, &e);
  RequireConsistent(copy);
  Require(copy.NumVerts == e.NumVerts && copy.NumTris == e.NumTris && copy.NumSurfs == e.NumSurfs, "copy counts");
  for (int i = 0; i < e.NumTris; i++)
    Require(copy.Tris[i].ndx != e.Tris[i].ndx &&
                std::memcmp(copy.Tris[i].ndx, e.Tris[i].ndx, sizeof(int) * size_t(e.Tris[i].NumSides)) == 0,
            "copied corners");
  for (int i = 0; i < e.NumSurfs; i++)
    Require(copy.Surfs[i].Name != e.Surfs[i].Name && std::strcmp(copy.Surfs[i].Name, e.Surfs[i].Name) == 0,
            "copied names");
  return 0;
}
