// Our five model files in system/: their sizes, which way they face, and
// that every face is a convex, planar polygon the renderer draws when it
// is seen from outside the model.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "../lwo_support.h"

namespace {

using namespace lwotest;

struct ModelFacts {
  const char *file;
  float bx, by, bz;   // the collision box the entities get: +-bx, +-by, +-bz
  const char *nose;   // the surface at the very front (largest z once loaded)
};
const ModelFacts kModels[] = {
    {"mainship.lwo", 8, 4, 8, "Hull"}, {"enemy1.lwo", 10, 10, 10, "Shell"}, {"tank.lwo", 10, 10, 10, "Barrel"},
    {"laser2.lwo", 5, 5, 5, "Core"},   {"laser1.lwo", 1, 1, 1, "Core"},
};

void PrintTo(const ModelFacts &m, std::ostream *os) { *os << m.file; }

struct D3 {
  double x, y, z;
};
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 Unit(D3 a) {
  const double l = std::sqrt(Dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

struct Model : ::testing::TestWithParam<ModelFacts> {
  entity_t e;
  void SetUp() override {
    std::ifstream in(std::string(SKYVEX_SOURCE_DIR) + "/system/" + GetParam().file, std::ios::binary);
    const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LwoRead r = Load(e, b);
    ASSERT_EQ(r.form, 1);
    ASSERT_EQ(r.dropped, 0);
    ASSERT_GT(e.NumTris, 0);
    ExpectConsistent(e);
  }
  D3 P(int i) const { return {e.Verts[i].x, e.Verts[i].y, e.Verts[i].z}; }
  // Newell's normal: along the side from which the corners run
  // anticlockwise, whatever the polygon's size.
  D3 Normal(const faces_t &f) const {
    D3 n{0, 0, 0};
    for (int j = 0; j < f.NumSides; j++) {
      const D3 a = P(f.ndx[j]), b = P(f.ndx[(j + 1) % f.NumSides]);
      n.x += (a.y - b.y) * (a.z + b.z), n.y += (a.z - b.z) * (a.x + b.x), n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
  }
};

TEST_P(Model, FillsItsBoxWithTheNoseAlongPlusZ) {
  const ModelFacts &m = GetParam();
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  int front = 0;
  for (int i = 0; i < e.NumVerts; i++) {
    const double v[3] = {P(i).x, P(i).y, P(i).z};
    for (int k = 0; k < 3; k++) lo[k] = std::fmin(lo[k], v[k]), hi[k] = std::fmax(hi[k], v[k]);
    if (v[2] > P(front).z) front = i;
  }
  const double box[3] = {m.bx, m.by, m.bz};
  for (int k = 0; k < 3; k++) {
    EXPECT_GE(lo[k], -box[k] - 1e-5) << k;
    EXPECT_LE(hi[k], box[k] + 1e-5) << k;
  }
  // Its length reaches the box: a model much smaller than its box would
  // be hit where nothing is drawn.
  EXPECT_GT(std::fmax(hi[2], -lo[2]), 0.95 * m.bz);
  EXPECT_GT(hi[2] - lo[2], 1.6 * m.bz);
  // The foremost point belongs to the nose (barrel, bolt tip) alone.
  for (int t = 0; t < e.NumTris; t++)
    for (int j = 0; j < e.Tris[t].NumSides; j++)
      if (std::fabs(P(e.Tris[t].ndx[j]).z - P(front).z) < 1e-4) {
        EXPECT_STREQ(e.Surfs[e.Tris[t].Surf].Name, m.nose) << "polygon " << t;
      }
}

TEST_P(Model, SeveralSurfacesOfTheirOwnColour) {
  EXPECT_GE(e.NumSurfs, 3);
  std::set<int> used, colours;
  for (int t = 0; t < e.NumTris; t++) used.insert(e.Tris[t].Surf);
  for (int s = 0; s < e.NumSurfs; s++) {
    EXPECT_TRUE(used.count(s)) << e.Surfs[s].Name << " is on no polygon";
    EXPECT_EQ(e.Surfs[s].a, 255) << e.Surfs[s].Name;
    colours.insert(e.Surfs[s].r << 16 | e.Surfs[s].g << 8 | e.Surfs[s].b);
  }
  EXPECT_EQ(int(colours.size()), e.NumSurfs);
}

TEST_P(Model, FacesAreConvexPlanarAndDrawnFromOutside) {
  // Closed and consistently wound: every edge a -> b is met once as b -> a
  // by another face.
  std::map<std::pair<int, int>, int> edges;
  for (int t = 0; t < e.NumTris; t++) {
    const faces_t &f = e.Tris[t];
    for (int j = 0; j < f.NumSides; j++) edges[{f.ndx[j], f.ndx[(j + 1) % f.NumSides]}]++;
  }
  for (const auto &[edge, n] : edges) {
    EXPECT_EQ(n, 1) << edge.first << "->" << edge.second;
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "->" << edge.second;
  }
  // Closed pieces wound with their normals outward enclose a positive
  // volume; a piece turned inside out counts negative.
  double volume = 0;
  for (int t = 0; t < e.NumTris; t++) {
    const faces_t &f = e.Tris[t];
    for (int j = 1; j + 1 < f.NumSides; j++)
      volume += Dot(P(f.ndx[0]), Cross(P(f.ndx[j]), P(f.ndx[j + 1]))) / 6;
  }
  EXPECT_GT(volume, 0);

  for (int t = 0; t < e.NumTris; t++) {
    const faces_t &f = e.Tris[t];
    ASSERT_GE(f.NumSides, 3) << t;
    const D3 n = Unit(Normal(f));
    D3 c{0, 0, 0};
    for (int j = 0; j < f.NumSides; j++) c = {c.x + P(f.ndx[j]).x, c.y + P(f.ndx[j]).y, c.z + P(f.ndx[j]).z};
    c = {c.x / f.NumSides, c.y / f.NumSides, c.z / f.NumSides};
    for (int j = 0; j < f.NumSides; j++) {
      EXPECT_NEAR(Dot(Sub(P(f.ndx[j]), c), n), 0, 1e-4) << "polygon " << t << " is not planar";
      const D3 a = P(f.ndx[j]), b = P(f.ndx[(j + 1) % f.NumSides]), d = P(f.ndx[(j + 2) % f.NumSides]);
      EXPECT_GT(Dot(Cross(Sub(b, a), Sub(d, b)), n), 1e-6) << "polygon " << t << " is not convex at " << j;
    }
    // The eye 50 units out along the normal, looking back at the face,
    // with the renderer's projection (x right, y up on the screen).
    const D3 eye = {c.x + 50 * n.x, c.y + 50 * n.y, c.z + 50 * n.z}, ahead = {-n.x, -n.y, -n.z};
    const D3 helper = std::fabs(n.y) < 0.9 ? D3{0, 1, 0} : D3{1, 0, 0};
    const D3 right = Unit(Cross(helper, ahead)), up = Cross(ahead, right);
    auto screen = [&](int i, double *x, double *y) {
      const D3 d = Sub(P(i), eye);
      *x = 320 + 772 * Dot(d, right) / Dot(d, ahead);
      *y = 240 + 772 * Dot(d, up) / Dot(d, ahead);
    };
    double xi, yi;
    screen(f.ndx[0], &xi, &yi);
    for (int l = 1, m = 2; m < f.NumSides; l++, m++) {
      double xj, yj, xk, yk;
      screen(f.ndx[l], &xj, &yj);
      screen(f.ndx[m], &xk, &yk);
      EXPECT_LT((xj - xi) * (yk - yi) - (yj - yi) * (xk - xi), 0) << "polygon " << t << " fan " << l;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(System, Model, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelFacts> &i) {
                           std::string n = i.param.file;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
