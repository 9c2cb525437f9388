// The model loader: LightWave object files (the LWOB form of IFF,
// big-endian) into an entity's Verts, lit, Tris and Surfs.
//
// The whole file is read into memory and parsed from there, every read
// checked against the end of its chunk, so that a damaged file can cost
// us its content but never a read past the data. Every array is made with
// new (std::nothrow)[] and released with delete[]; when an allocation
// fails the model keeps whatever stays consistent (every polygon's
// corners below NumVerts, its Surf below NumSurfs), down to nothing.
#include <dirent.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "game/Things.h"
#include "game/math3d.h"
#include "support/regular_file.h"
#include "game/winstuff.h"

// Colour of a surface that the file names but gives no colour (no SURF
// chunk, or one without COLR): light grey, opaque.
const unsigned char kLwoDefaultColour[4] = {200, 200, 200, 255};

short BigShort(short l) {
  unsigned short u = (unsigned short)l;
  return (short)(unsigned short)((u >> 8) | (u << 8));
}

float BigFloat(float l) {
  unsigned char in[4], out[4];
  std::memcpy(in, &l, 4);
  out[0] = in[3], out[1] = in[2], out[2] = in[1], out[3] = in[0];
  float r;
  std::memcpy(&r, out, 4);
  return r;
}

std::vector<std::string> &ModelFolders() {
  static std::vector<std::string> folders = {"", "../system/"};
  return folders;
}

namespace {

// A bounded reader over [p, end): every read first checks that the bytes
// are there.
struct Cursor {
  const unsigned char *p, *end;
  size_t left() const { return size_t(end - p); }
  bool has(size_t n) const { return left() >= n; }
  unsigned short u16() {
    short s;
    std::memcpy(&s, p, 2);
    p += 2;
    return (unsigned short)BigShort(s);
  }
  unsigned u32() {
    unsigned v = unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
    p += 4;
    return v;
  }
  float f32() {
    float f;
    std::memcpy(&f, p, 4);
    p += 4;
    return BigFloat(f);
  }
  void skip(size_t n) { p += n < left() ? n : left(); }
};

// Letter case is ignored for tags and names; only ASCII letters fold, so a
// byte above 127 (a Latin-1 letter, say) compares as itself.
unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool SameText(const char *a, const char *b) {
  for (;; a++, b++) {
    if (Fold((unsigned char)*a) != Fold((unsigned char)*b)) return false;
    if (!*a) return true;
  }
}

bool IsTag(const unsigned char *p, const char *tag) {
  for (int i = 0; i < 4; i++)
    if (Fold(p[i]) != Fold((unsigned char)tag[i])) return false;
  return true;
}

// A name stored two bytes at a time: the bytes of each pair before its
// first zero are the name's, and a pair holding a zero ends it. At most
// 1023 bytes are kept; the rest of a longer name is read and dropped.
// Returns false when the data ends before the name does.
bool ReadName(Cursor &c, char (&name)[1024]) {
  size_t len = 0;
  while (c.has(2)) {
    const unsigned char a = c.p[0], b = c.p[1];
    c.p += 2;
    if (a && len < 1023) name[len++] = char(a);
    if (a && b && len < 1023) name[len++] = char(b);
    if (!a || !b) {
      name[len] = 0;
      return true;
    }
  }
  name[len] = 0;
  return false;
}

char *CopyText(const char *s) {
  const size_t n = std::strlen(s) + 1;
  char *t = new (std::nothrow) char[n];
  if (t) std::memcpy(t, s, n);
  return t;
}

void FreeVerts(entity_t *e) {
  delete[] e->Verts;
  delete[] e->lit;
  e->Verts = nullptr;
  e->lit = nullptr;
  e->NumVerts = 0;
}

void FreeTris(entity_t *e) {
  for (int i = 0; i < e->NumTris; i++) delete[] e->Tris[i].ndx;
  delete[] e->Tris;
  e->Tris = nullptr;
  e->NumTris = 0;
}

void FreeSurfs(entity_t *e) {
  for (int i = 0; i < e->NumSurfs; i++) delete[] e->Surfs[i].Name;
  delete[] e->Surfs;
  e->Surfs = nullptr;
  e->NumSurfs = 0;
}

void FreeModel(entity_t *e) {
  FreeVerts(e);
  FreeTris(e);
  FreeSurfs(e);
}

// Room for n vertices and their light multipliers, or nothing.
bool AllocVerts(entity_t *e, int n) {
  e->Verts = new (std::nothrow) GrVertex[n]();
  e->lit = new (std::nothrow) light_t[n]();
  if (e->Verts && e->lit) {
    e->NumVerts = n;
    return true;
  }
  FreeVerts(e);
  return false;
}

void ReadPoints(entity_t *e, Cursor c) {
  FreeVerts(e);
  const int n = int(c.left() / 12);
  if (n == 0 || !AllocVerts(e, n)) return;
  // Files face -z; the game's models face +z: turn every point half a
  // turn about y.
  Matrix half;
  MatMakeYRot(half, 16384);
  for (int i = 0; i < n; i++) {
    GrVertex &v = e->Verts[i];
    v.x = c.f32();
    v.y = c.f32();
    v.z = c.f32();
    PointMatMult(&v, &v, half);
  }
}

// Polygon records: a corner count, that many vertex indices (both
// unsigned 16-bit), a signed surface number; a negative one marks detail
// polygons and is followed by their count, which is read and ignored (the
// detail polygons themselves are read as ordinary ones). A record cut off
// by the chunk's end is not read. Polygons without corners are dropped
// here, counted in *dropped; indices and surfaces are checked once the
// whole file is read.
void ReadPolygons(entity_t *e, Cursor c, int *dropped) {
  FreeTris(e);
  int count = 0;
  for (Cursor k = c; k.has(2);) {
    const unsigned n = k.u16();
    if (!k.has(2 * size_t(n) + 2)) break;
    k.skip(2 * size_t(n));
    const short s = short(k.u16());
    if (s < 0) k.skip(2);
    count++;
  }
  if (count == 0) return;
  e->Tris = new (std::nothrow) faces_t[count]();
  if (!e->Tris) return;
  for (int i = 0; i < count; i++) {
    const unsigned n = c.u16();
    int *ndx = n ? new (std::nothrow) int[n] : nullptr;
    for (unsigned j = 0; j < n; j++) {
      const unsigned short v = c.u16();
      if (ndx) ndx[j] = v;
    }
    const short s = short(c.u16());
    if (s < 0) c.skip(2);
    if (!ndx) {  // no corners, or no room for them
      (*dropped)++;
      continue;
    }
    faces_t &f = e->Tris[e->NumTris++];
    f.ndx = ndx;
    f.NumSides = int(n);
    f.surfclr = 0;
    f.Surf = (s < 0 ? -int(s) : int(s)) - 1;
  }
}

// Surface names, one after another. A trailing name without its zero is
// not a name.
void ReadSurfaceNames(entity_t *e, Cursor c) {
  FreeSurfs(e);
  char name[1024];
  int count = 0;
  for (Cursor k = c; ReadName(k, name);) count++;
  if (count == 0) return;
  e->Surfs = new (std::nothrow) SURFS[count]();
  if (!e->Surfs) return;
  for (int i = 0; i < count; i++) {
    ReadName(c, name);
    char *copy = CopyText(name);
    if (!copy) break;  // the surfaces from here on are left out, with their polygons
    SURFS &s = e->Surfs[e->NumSurfs++];
    s.Name = copy;
    s.r = kLwoDefaultColour[0];
    s.g = kLwoDefaultColour[1];
    s.b = kLwoDefaultColour[2];
    s.a = kLwoDefaultColour[3];
  }
}

// A surface's parameters: the sub-chunks COLR, FLAG, LUMI, SPEC (the
// highlight level), DIFF, REFL, TRAN and GLOS are read by their fixed
// sizes, TIMG and CTEX as a name, any other is skipped by its (unsigned
// 16-bit) length.
void ReadSurface(entity_t *e, Cursor c) {
  char name[1024];
  if (!ReadName(c, name)) return;
  SURFS *s = nullptr;
  for (int i = 0; i < e->NumSurfs && !s; i++)
    if (SameText(e->Surfs[i].Name, name)) s = &e->Surfs[i];
  if (!s) return;
  struct {
    const char *tag;
    short SURFS::*field;
  } const shorts[] = {{"FLAG", &SURFS::Flags}, {"LUMI", &SURFS::Lumi}, {"SPEC", &SURFS::Spec},
                      {"DIFF", &SURFS::Diff},  {"REFL", &SURFS::Refl}, {"TRAN", &SURFS::Tran},
                      {"GLOS", &SURFS::Glos}};
  while (c.has(6)) {
    const unsigned char *tag = c.p;
    c.skip(4);
    const unsigned len = c.u16();
    if (IsTag(tag, "COLR")) {
      if (!c.has(4)) return;
      s->r = c.p[0], s->g = c.p[1], s->b = c.p[2];
      s->a = c.p[3] ? c.p[3] : 255;
      c.skip(4);
      continue;
    }
    if (IsTag(tag, "TIMG") || IsTag(tag, "CTEX")) {
      if (!ReadName(c, name)) return;
      continue;
    }
    bool known = false;
    for (const auto &k : shorts)
      if (IsTag(tag, k.tag)) {
        if (!c.has(2)) return;
        s->*k.field = short(c.u16());
        if (k.field == &SURFS::Tran) s->a = (unsigned char)(s->Tran & 0xFF);
        known = true;
      }
    if (!known) c.skip(len);
  }
}

// Drops the polygons that name a vertex past the points or a surface that
// is not listed; the renderer takes both on trust.
void DropBadPolygons(entity_t *e, int *dropped) {
  int kept = 0;
  for (int i = 0; i < e->NumTris; i++) {
    faces_t &f = e->Tris[i];
    bool ok = f.Surf >= 0 && f.Surf < e->NumSurfs;
    for (int j = 0; ok && j < f.NumSides; j++) ok = f.ndx[j] < e->NumVerts;
    if (ok) {
      e->Tris[kept++] = f;
    } else {
      delete[] f.ndx;
      (*dropped)++;
    }
  }
  e->NumTris = kept;
}

}  // namespace

LwoRead LoadLWOData(entity_t *e, const unsigned char *data, size_t size) {
  LwoRead r{};
  FreeModel(e);
  Cursor c{data, data + size};
  if (!c.has(12) || !IsTag(c.p, "FORM") || c.p[4] != 0 || !IsTag(c.p + 8, "LWOB")) return r;
  r.form = 1;
  c.skip(12);
  while (c.has(8)) {
    const unsigned char *tag = c.p;
    c.skip(4);
    const unsigned len = c.u32();
    // A chunk that claims more than the file holds ends with the file.
    Cursor chunk{c.p, c.p + (len < c.left() ? len : c.left())};
    if (IsTag(tag, "PNTS"))
      ReadPoints(e, chunk);
    else if (IsTag(tag, "POLS"))
      ReadPolygons(e, chunk, &r.dropped);
    else if (IsTag(tag, "SRFS"))
      ReadSurfaceNames(e, chunk);
    else if (IsTag(tag, "SURF"))
      ReadSurface(e, chunk);
    c.p = chunk.end;
    if (len & 1) c.skip(1);  // the pad byte after odd-length data
  }
  DropBadPolygons(e, &r.dropped);
  // Arrays whose every entry was left out go too: a count of 0 comes
  // with no array.
  if (e->NumTris == 0) FreeTris(e);
  if (e->NumSurfs == 0) FreeSurfs(e);
  return r;
}

void CopyModel(entity_t *to, const entity_t *from) {
  FreeModel(to);
  if (from->NumVerts > 0) {
    to->Verts = new (std::nothrow) GrVertex[from->NumVerts];
    if (!to->Verts) {
      Print("NoVerts!");
      return;
    }
    to->lit = new (std::nothrow) light_t[from->NumVerts]();
    if (!to->lit) {
      Print("NoLit!");
      FreeModel(to);
      return;
    }
    to->NumVerts = from->NumVerts;
    std::memcpy(to->Verts, from->Verts, sizeof(GrVertex) * size_t(from->NumVerts));
  }
  if (from->NumTris > 0) {
    to->Tris = new (std::nothrow) faces_t[from->NumTris]();
    if (!to->Tris) {
      Print("NoTris!");
      FreeModel(to);
      return;
    }
    for (int i = 0; i < from->NumTris; i++) {
      const faces_t &f = from->Tris[i];
      int *ndx = new (std::nothrow) int[f.NumSides];
      if (!ndx) {
        Print("No index!");
        FreeModel(to);
        return;
      }
      std::memcpy(ndx, f.ndx, sizeof(int) * size_t(f.NumSides));
      to->Tris[i] = f;
      to->Tris[i].ndx = ndx;
      to->NumTris = i + 1;
    }
  }
  if (from->NumSurfs > 0) {
    to->Surfs = new (std::nothrow) SURFS[from->NumSurfs]();
    if (!to->Surfs) {
      Print("NoSurfs!");
      FreeModel(to);
      return;
    }
    for (int i = 0; i < from->NumSurfs; i++) {
      char *name = CopyText(from->Surfs[i].Name);
      if (!name) {
        Print("NoSurfs!");
        FreeModel(to);
        return;
      }
      to->Surfs[i] = from->Surfs[i];
      to->Surfs[i].Name = name;
      to->NumSurfs = i + 1;
    }
  }
}

// The folder's entry that matches path's last part ignoring letter case
// ("" when none does): the model names come from a system whose file names
// ignore it.
static std::string FindIgnoringCase(const std::string &path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string leaf = path.substr(folder.size());
  DIR *d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return "";
  std::string found;
  while (dirent *ent = readdir(d))
    if (SameText(ent->d_name, leaf.c_str())) {
      found = folder + ent->d_name;
      break;
    }
  closedir(d);
  return found;
}

// Opens the first of ModelFolders()/name that is a readable regular file:
// the name as written in every folder first, then ignoring letter case.
// When none is, *unreadable tells of the first that is there but cannot
// be read ("" when there is none).
static FILE *OpenModel(const char *name, long long *size, std::string *unreadable) {
  for (int pass = 0; pass < 2; pass++)
    for (const std::string &folder : ModelFolders()) {
      const std::string path = pass == 0 ? folder + name : FindIgnoringCase(folder + name);
      if (path.empty()) continue;
      FileProblem problem;
      if (FILE *f = OpenRegularFile(path.c_str(), size, &problem)) return f;
      if (!problem.missing && unreadable->empty())
        *unreadable = (folder.empty() ? "./" : "") + path + ": " + problem.reason;
    }
  return nullptr;
}

// Model names (letter case ignored, as the lookup does) that no folder
// holds a readable file of. Each is searched for once: its entities are
// left without a shape, and the console and standard error say so once,
// with the folders searched or the file that cannot be read, so that a
// broken installation shows without a line, or a search, for every shot
// fired.
static std::set<std::string> &ModelsNotFound() {
  static std::set<std::string> names;
  return names;
}

static std::string LowerCase(const char *name) {
  std::string key = name;
  for (char &c : key) c = char(std::tolower((unsigned char)c));
  return key;
}

static void SayModelMissing(const char *name, const std::string &unreadable) {
  std::string line;
  if (!unreadable.empty()) {
    line = "Cannot read model file " + unreadable;
  } else {
    line = std::string("No model file ") + name + " in";
    for (const std::string &folder : ModelFolders()) line += " " + (folder.empty() ? std::string("./") : folder);
  }
  Print(line.c_str());
  // The console cuts a long line at its edge and may not be seen at all.
  std::fprintf(stderr, "skyvex: %s\n", line.c_str());
}

void ForgetModelsNotFound() { ModelsNotFound().clear(); }

bool ModelFileBytes(const char *name, std::vector<unsigned char> *bytes) {
  bytes->clear();
  long long size = 0;
  std::string unreadable;
  FILE *f = OpenModel(name, &size, &unreadable);
  if (!f) return false;
  bytes->resize(size_t(size));
  const size_t got = size > 0 ? std::fread(bytes->data(), 1, bytes->size(), f) : 0;
  std::fclose(f);
  bytes->resize(got);
  return true;
}

void entity_t::LoadLWO(const char *mlwo) {
  const std::string key = LowerCase(mlwo);
  if (ModelsNotFound().count(key)) return;
  long long size = 0;
  std::string unreadable;
  FILE *f = OpenModel(mlwo, &size, &unreadable);
  if (!f) {
    ModelsNotFound().insert(key);
    SayModelMissing(mlwo, unreadable);
    return;
  }
  delete[] lwon;
  lwon = CopyText(mlwo);

  // Shots and debris come and go all the time: take the model of an
  // entity that already has it rather than parse the file again.
  for (entity_t *e = Head; e; e = e->next) {
    if (e == this || !e->lwon || !SameText(e->lwon, mlwo)) continue;
    CopyModel(this, e);
    std::fclose(f);
    return;
  }

  unsigned char *data = size > 0 ? new (std::nothrow) unsigned char[size_t(size)] : nullptr;
  const size_t got = data ? std::fread(data, 1, size_t(size), f) : 0;
  std::fclose(f);
  LoadLWOData(this, data, got);
  delete[] data;
}
