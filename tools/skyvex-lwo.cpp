// skyvex-lwo: shows what the game's model loader makes of LightWave object
// files, one JSON line per file:
//
//   build/skyvex-lwo system/*.lwo
//   build/skyvex-lwo --picture ship.png --size 256 system/mainship.lwo
//
// Exit code 0 when every file was read, 1 when one could not be opened or
// has no LWOB header (its line says so), 2 on bad usage.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/Things.h"
#include "backend/headless.h"
#include "lwo_picture.h"
#include "support/png_write.h"
#include "support/regular_file.h"
#include "game/trigs.h"
#include "game/winstuff.h"

static int Usage() {
  std::fprintf(stderr,
               "usage: skyvex-lwo [--picture OUT.png [--size N|WxH] [--view quarter|chase]] FILE...\n"
               "  One JSON line per FILE with what the model loader read from it.\n"
               "  --picture draws the (single) FILE through the game's rasteriser:\n"
               "  --view quarter (default) from ahead and above, framed to fit;\n"
               "  --view chase from 168 units behind, as the game's chase camera.\n"
               "  --size is the picture's size in pixels (default 256, or 640x480 for chase).\n");
  return 2;
}

// The length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when
// the bytes there are none: a stray continuation byte, an overlong form,
// a surrogate (ED A0..BF), a code point above U+10FFFF, or F5..FF.
static int Utf8Length(const unsigned char *p) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  int len;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (int i = 2; i < len; i++)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return len;
}

// A JSON string: quote, backslash and control bytes escaped; a byte that
// is not part of well-formed UTF-8 is taken as Latin-1 (model files
// predate UTF-8) and written as \u00XX, so the line is always UTF-8.
static std::string JsonString(const char *s) {
  std::string out = "\"";
  const unsigned char *p = (const unsigned char *)s;
  while (*p) {
    const unsigned char c = *p;
    const int len = Utf8Length(p);  // stops at the terminator: it is no continuation byte
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || len == 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.append((const char *)p, size_t(len));
    }
    p += len ? len : 1;
  }
  return out + "\"";
}

// A JSON number; JSON has none for NaN and the infinities: null.
static std::string Num(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

// Reads a regular file whole. A FIFO or a device is refused without
// waiting on it or reading it without end.
static bool ReadFile(const char *path, std::vector<unsigned char> &data, std::string &error) {
  long long size = 0;
  FileProblem problem;
  FILE *f = OpenRegularFile(path, &size, &problem);
  if (!f) {
    error = (problem.missing ? "cannot open: " : "cannot read: ") + problem.reason;
    return false;
  }
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  const bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) error = "cannot read: it is not a readable file";
  return !bad;
}

// The JSON line for one file; false when it could not be read as a model.
static bool Report(const char *path, entity_t &e) {
  std::vector<unsigned char> data;
  std::string error;
  LwoRead r{};
  if (ReadFile(path, data, error)) {
    r = LoadLWOData(&e, data.data(), data.size());
    if (!r.form) error = "no LWOB header";
  }
  std::string line = "{\"file\": " + JsonString(path);
  if (!error.empty()) {
    std::printf("%s, \"error\": %s}\n", line.c_str(), JsonString(error.c_str()).c_str());
    return false;
  }
  long long corners = 0, sum = 0;
  for (int i = 0; i < e.NumTris; i++)
    for (int j = 0; j < e.Tris[i].NumSides; j++) corners++, sum += e.Tris[i].ndx[j];
  line += ", \"points\": " + std::to_string(e.NumVerts) + ", \"polygons\": " + std::to_string(e.NumTris) +
          ", \"dropped\": " + std::to_string(r.dropped) + ", \"corners\": " + std::to_string(corners) +
          ", \"index_sum\": " + std::to_string(sum) + ", \"bbox\": ";
  if (e.NumVerts == 0) {
    line += "null";
  } else {
    float lo[3] = {e.Verts[0].x, e.Verts[0].y, e.Verts[0].z}, hi[3] = {lo[0], lo[1], lo[2]};
    for (int i = 1; i < e.NumVerts; i++) {
      const float v[3] = {e.Verts[i].x, e.Verts[i].y, e.Verts[i].z};
      for (int k = 0; k < 3; k++) lo[k] = v[k] < lo[k] ? v[k] : lo[k], hi[k] = v[k] > hi[k] ? v[k] : hi[k];
    }
    line += "{\"min\": [" + Num(lo[0]) + ", " + Num(lo[1]) + ", " + Num(lo[2]) + "], \"max\": [" + Num(hi[0]) +
            ", " + Num(hi[1]) + ", " + Num(hi[2]) + "]}";
  }
  line += ", \"surfaces\": [";
  for (int i = 0; i < e.NumSurfs; i++) {
    const SURFS &s = e.Surfs[i];
    line += (i ? ", " : "") + std::string("{\"name\": ") + JsonString(s.Name) + ", \"r\": " + std::to_string(s.r) +
            ", \"g\": " + std::to_string(s.g) + ", \"b\": " + std::to_string(s.b) + ", \"a\": " + std::to_string(s.a) +
            "}";
  }
  std::printf("%s]}\n", line.c_str());
  return true;
}

static bool ParseSize(const char *s, int *w, int *h) {
  char *end;
  const long a = std::strtol(s, &end, 10);
  long b = a;
  if (*end == 'x') b = std::strtol(end + 1, &end, 10);
  if (*end || a < 16 || b < 16 || a > 4096 || b > 4096) return false;
  *w = int(a), *h = int(b);
  return true;
}

int main(int argc, char **argv) {
  const char *picture = nullptr;
  LwoView view = LwoView::quarter;
  int w = 0, h = 0;
  std::vector<const char *> files;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--picture" && i + 1 < argc) {
      picture = argv[++i];
    } else if (a == "--size" && i + 1 < argc) {
      if (!ParseSize(argv[++i], &w, &h)) return Usage();
    } else if (a == "--view" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v == "quarter") view = LwoView::quarter;
      else if (v == "chase") view = LwoView::chase;
      else return Usage();
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a.size() > 1 && a[0] == '-' && a != "--") {
      return Usage();
    } else {
      if (a == "--") i++;
      for (; i < argc; i++) files.push_back(argv[i]);
    }
  }
  if (files.empty() || (picture && files.size() != 1) || (w && !picture)) return Usage();
  if (!w) {
    w = view == LwoView::chase ? 640 : 256;
    h = view == LwoView::chase ? 480 : 256;
  }

  headless::config().echoConsole = false;
  initTrigs();
  StartWindow(nullptr, SW_SHOWNORMAL);
  int rc = 0;
  for (const char *f : files) {
    entity_t e;
    if (!Report(f, e)) {
      rc = 1;
      continue;
    }
    if (picture) {
      RasterSurface s;
      DrawModelPicture(e, view, w, h, s);
      if (!writePng(picture, s.color.data(), s.width, s.height)) {
        std::fprintf(stderr, "skyvex-lwo: cannot write %s\n", picture);
        rc = 1;
      }
    }
  }
  return rc;
}
