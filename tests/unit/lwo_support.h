// Model files built in memory for the loader tests, and the checks every
// loaded model must pass whatever the file held.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/Things.h"
#include "backend/headless.h"
#include "tools/lwob_writer.h"
#include "game/trigs.h"
#include "game/winstuff.h"

namespace lwotest {

using lwob::Bytes;
using lwob::Lwob;
using lwob::Put16;
using lwob::Put32;
using lwob::PutFloat;
using lwob::PutName;
using lwob::PutTag;

inline Bytes Name(const std::string &name) {
  Bytes b;
  PutName(b, name);
  return b;
}

inline Bytes Points(const std::vector<float> &xyz) {
  Bytes b;
  for (float f : xyz) PutFloat(b, f);
  return b;
}

// Polygon records: each is corner indices then the surface number as
// stored (a negative one takes a detail count after it).
struct Poly {
  std::vector<int> ndx;
  int surf;
};
inline Bytes Polygons(const std::vector<Poly> &polys) {
  Bytes b;
  for (const Poly &p : polys) {
    Put16(b, int(p.ndx.size()));
    for (int i : p.ndx) Put16(b, i);
    Put16(b, p.surf);
    if (p.surf < 0) Put16(b, 0);
  }
  return b;
}

inline Bytes Names(const std::vector<std::string> &names) {
  Bytes b;
  for (const std::string &n : names) PutName(b, n);
  return b;
}

inline Bytes SubChunk(const char *tag, const Bytes &data) {
  Bytes b;
  PutTag(b, tag);
  Put16(b, int(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
inline Bytes Colr(int r, int g, int b, int a) { return SubChunk("COLR", Bytes{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}); }
inline Bytes Short(const char *tag, int v) {
  Bytes d;
  Put16(d, v);
  return SubChunk(tag, d);
}
inline Bytes Surface(const std::string &name, const std::vector<Bytes> &subs) {
  Bytes b = Name(name);
  for (const Bytes &s : subs) b.insert(b.end(), s.begin(), s.end());
  return b;
}

// The unit square in the file's x-y plane, one surface "Skin", red.
inline Lwob Square() {
  Lwob f;
  f.chunk("SRFS", Names({"Skin"}));
  f.chunk("PNTS", Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  f.chunk("POLS", Polygons({{{0, 1, 2, 3}, 1}}));
  f.chunk("SURF", Surface("Skin", {Colr(255, 0, 0, 0)}));
  return f;
}

inline LwoRead Load(entity_t &e, const Bytes &b) { return LoadLWOData(&e, b.data(), b.size()); }

// What the renderer and the destructor rely on: counts that match their
// arrays, every corner below NumVerts, every Surf in Surfs, every name set.
inline void ExpectConsistent(const entity_t &e) {
  ASSERT_GE(e.NumVerts, 0);
  ASSERT_GE(e.NumTris, 0);
  ASSERT_GE(e.NumSurfs, 0);
  ASSERT_EQ(e.NumVerts > 0, e.Verts != nullptr);
  ASSERT_EQ(e.NumVerts > 0, e.lit != nullptr);
  ASSERT_EQ(e.NumTris > 0, e.Tris != nullptr);
  ASSERT_EQ(e.NumSurfs > 0, e.Surfs != nullptr);
  for (int i = 0; i < e.NumTris; i++) {
    const faces_t &f = e.Tris[i];
    ASSERT_GT(f.NumSides, 0);
    ASSERT_NE(f.ndx, nullptr);
    ASSERT_GE(f.Surf, 0);
    ASSERT_LT(f.Surf, e.NumSurfs);
    for (int j = 0; j < f.NumSides; j++) {
      ASSERT_GE(f.ndx[j], 0);
      ASSERT_LT(f.ndx[j], e.NumVerts);
    }
  }
  for (int i = 0; i < e.NumSurfs; i++) ASSERT_NE(e.Surfs[i].Name, nullptr);
}

inline bool WriteFile(const std::string &path, const Bytes &b) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace lwotest
