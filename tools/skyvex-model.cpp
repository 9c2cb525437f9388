// skyvex-model: builds one of our model files from its source.
//
//   skyvex-model tools/models/mainship.model system/mainship.lwo
//
// A model is made of convex pieces. Each piece is given as a cloud of
// points; the tool takes their convex hull, so every face comes out
// planar, convex and wound the way the renderer draws it from outside.
// Source lines ('#' starts a comment):
//
//   box X Y Z              every point must lie within +-X, +-Y, +-Z
//   surface NAME R G B     a surface and its colour, in file order
//   hull NAME              starts a piece on surface NAME; its points follow,
//   X Y Z                  one a line
//   paint NAME DX DY DZ    faces of the last piece whose outward normal lies
//                          within about 25 degrees of (DX, DY, DZ) take NAME
//   mirror                 adds the last piece again, mirrored in x
//
// The file holds SRFS, PNTS, POLS and one SURF (COLR) per surface. The
// output depends only on the source: the same source gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lwob_writer.h"

namespace {

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) { return a * (1 / std::sqrt(Dot(a, a))); }

struct Paint {
  int surf;
  Vec dir;
};
struct Piece {
  int surf;
  std::vector<Vec> points;
  std::vector<Paint> paints;
  int line;
};
struct Face {
  std::vector<int> ndx;  // into the model's points
  int surf;
};
struct Surface {
  std::string name;
  int r, g, b;
};

struct Model {
  Vec box{0, 0, 0};
  std::vector<Surface> surfaces;
  std::vector<Piece> pieces;
  std::vector<Vec> points;
  std::vector<Face> faces;
};

bool Fail(const std::string &where, const std::string &what) {
  std::fprintf(stderr, "skyvex-model: %s: %s\n", where.c_str(), what.c_str());
  return false;
}

int SurfaceIndex(const Model &m, const std::string &name) {
  for (size_t i = 0; i < m.surfaces.size(); i++)
    if (m.surfaces[i].name == name) return int(i);
  return -1;
}

bool ReadSource(const std::string &path, Model &m) {
  std::ifstream in(path);
  if (!in) return Fail(path, "cannot read");
  std::string line;
  for (int n = 1; std::getline(in, line); n++) {
    const std::string at = path + ":" + std::to_string(n);
    line = line.substr(0, line.find('#'));
    std::istringstream ss(line);
    std::string word;
    if (!(ss >> word)) continue;
    if (word == "box") {
      if (!(ss >> m.box.x >> m.box.y >> m.box.z)) return Fail(at, "box X Y Z");
    } else if (word == "surface") {
      Surface s;
      if (!(ss >> s.name >> s.r >> s.g >> s.b)) return Fail(at, "surface NAME R G B");
      if (SurfaceIndex(m, s.name) >= 0) return Fail(at, "surface " + s.name + " given twice");
      m.surfaces.push_back(s);
    } else if (word == "hull" || word == "paint") {
      std::string name;
      ss >> name;
      const int surf = SurfaceIndex(m, name);
      if (surf < 0) return Fail(at, "no surface named '" + name + "'");
      if (word == "hull") {
        m.pieces.push_back({surf, {}, {}, n});
      } else {
        Vec d;
        if (!(ss >> d.x >> d.y >> d.z) || m.pieces.empty()) return Fail(at, "paint NAME DX DY DZ after a hull");
        m.pieces.back().paints.push_back({surf, Unit(d)});
      }
    } else if (word == "mirror") {
      if (m.pieces.empty()) return Fail(at, "mirror after a hull");
      Piece p = m.pieces.back();
      for (Vec &v : p.points) v.x = -v.x;
      for (Paint &q : p.paints) q.dir.x = -q.dir.x;
      m.pieces.push_back(p);
    } else {
      Vec v;
      std::istringstream nums(line);
      if (!(nums >> v.x >> v.y >> v.z) || m.pieces.empty()) return Fail(at, "unknown line: " + line);
      m.pieces.back().points.push_back(v);
    }
  }
  if (m.surfaces.empty() || m.pieces.empty()) return Fail(path, "no surfaces or no pieces");
  return true;
}

// Faces of the convex hull of one piece, appended to the model. Every
// triple of points that has all the others on one side spans a face plane;
// the face is the points on that plane in order around it, wound so that
// (p1 - p0) x (p2 - p0) points out of the piece.
bool BuildPiece(const Piece &piece, Model &m, const std::string &where) {
  std::vector<Vec> pts;
  for (const Vec &v : piece.points) {
    bool seen = false;
    for (const Vec &u : pts) seen = seen || Dot(u - v, u - v) < 1e-12;
    if (!seen) pts.push_back(v);
  }
  const size_t n = pts.size();
  const double eps = 1e-7;
  struct Plane {
    Vec n;
    double d;
  };
  std::vector<Plane> planes;
  std::vector<int> used(n, -1);
  int faces = 0;
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 1; j < n; j++)
      for (size_t k = j + 1; k < n; k++) {
        Vec nrm = Cross(pts[j] - pts[i], pts[k] - pts[i]);
        if (Dot(nrm, nrm) < 1e-12) continue;
        nrm = Unit(nrm);
        int above = 0, below = 0;
        for (size_t q = 0; q < n; q++) {
          const double s = Dot(nrm, pts[q] - pts[i]);
          above += s > eps, below += s < -eps;
        }
        if (above && below) continue;
        if (above) nrm = nrm * -1;
        const double d = Dot(nrm, pts[i]);
        bool known = false;
        for (const Plane &p : planes) known = known || (Dot(p.n, nrm) > 1 - 1e-9 && std::fabs(p.d - d) < eps);
        if (known) continue;
        planes.push_back({nrm, d});

        // The points on the plane, ordered by angle about its centre.
        std::vector<size_t> on;
        Vec c{0, 0, 0};
        for (size_t q = 0; q < n; q++)
          if (std::fabs(Dot(nrm, pts[q]) - d) < eps) on.push_back(q), c = c + pts[q];
        c = c * (1.0 / double(on.size()));
        const Vec u = Unit(pts[on[0]] - c), w = Cross(nrm, u);
        std::vector<std::pair<double, size_t>> order;
        for (size_t q : on) order.push_back({std::atan2(Dot(pts[q] - c, w), Dot(pts[q] - c, u)), q});
        std::sort(order.begin(), order.end());
        // Points on an edge between two corners are no corners.
        std::vector<size_t> ring;
        for (size_t a = 0; a < order.size(); a++) {
          const Vec prev = pts[order[(a + order.size() - 1) % order.size()].second];
          const Vec here = pts[order[a].second], next = pts[order[(a + 1) % order.size()].second];
          if (Dot(Cross(here - prev, next - here), nrm) > 1e-9) ring.push_back(order[a].second);
        }
        if (ring.size() < 3) continue;
        Face f{{}, piece.surf};
        for (const Paint &p : piece.paints)
          if (Dot(p.dir, nrm) > 0.9) f.surf = p.surf;
        for (size_t q : ring) {
          if (used[q] < 0) used[q] = int(m.points.size()), m.points.push_back(pts[q]);
          f.ndx.push_back(used[q]);
        }
        m.faces.push_back(f);
        faces++;
      }
  if (faces < 4) return Fail(where, "piece is flat: no solid hull");
  for (const Paint &p : piece.paints) {
    bool hit = false;
    for (size_t f = m.faces.size() - size_t(faces); f < m.faces.size(); f++) hit = hit || m.faces[f].surf == p.surf;
    if (!hit) return Fail(where, "paint " + m.surfaces[size_t(p.surf)].name + " matches no face");
  }
  return true;
}

std::vector<uint8_t> Encode(const Model &m) {
  using namespace lwob;
  Lwob file;
  Bytes d;
  for (const Surface &s : m.surfaces) PutName(d, s.name);
  file.chunk("SRFS", d);
  d.clear();
  for (const Vec &v : m.points)
    for (double c : {v.x, v.y, v.z}) PutFloat(d, float(c));
  file.chunk("PNTS", d);
  d.clear();
  for (const Face &f : m.faces) {
    Put16(d, int(f.ndx.size()));
    for (int i : f.ndx) Put16(d, i);
    Put16(d, f.surf + 1);
  }
  file.chunk("POLS", d);
  for (const Surface &s : m.surfaces) {
    d.clear();
    PutName(d, s.name);
    PutTag(d, "COLR");
    Put16(d, 4);
    d.insert(d.end(), {uint8_t(s.r), uint8_t(s.g), uint8_t(s.b), 0});
    file.chunk("SURF", d);
  }
  return file.bytes();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: skyvex-model SOURCE.model OUT.lwo\n");
    return 2;
  }
  Model m;
  if (!ReadSource(argv[1], m)) return 1;
  for (const Piece &p : m.pieces)
    if (!BuildPiece(p, m, std::string(argv[1]) + ":" + std::to_string(p.line))) return 1;
  for (const Vec &v : m.points)
    if (std::fabs(v.x) > m.box.x || std::fabs(v.y) > m.box.y || std::fabs(v.z) > m.box.z) {
      Fail(argv[1], "a point lies outside the box");
      return 1;
    }
  if (m.points.size() > 65535) return Fail(argv[1], "more than 65535 points"), 1;
  const std::vector<uint8_t> bytes = Encode(m);
  FILE *f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "skyvex-model: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
