// The model loader: what it reads from a file, the damaged files it must
// survive, where it finds files, and the copy of a model already loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../lwo_support.h"

namespace {

using namespace lwotest;
namespace fs = std::filesystem;

struct Loader : ::testing::Test {};

TEST(ByteOrder, BigShortAndBigFloatSwapBytes) {
  EXPECT_EQ(BigShort(0x0102), 0x0201);
  EXPECT_EQ(BigShort(short(0x00FF)), short(0xFF00));  // negative after the swap
  EXPECT_EQ(BigShort(short(0xFF7F)), 0x7FFF);
  const unsigned char big[4] = {0x3F, 0x80, 0x00, 0x00};  // 1.0 stored big-endian
  float f;
  std::memcpy(&f, big, 4);
  EXPECT_EQ(BigFloat(f), 1.0f);
}

TEST_F(Loader, PointsAreTurnedHalfATurnAboutY) {
  entity_t e;
  Lwob f;
  f.chunk("PNTS", Points({1, 2, 3, -4, 5, 6, 0, 0, -7}));
  Load(e, f.bytes());
  ASSERT_EQ(e.NumVerts, 3);
  const float want[3][3] = {{-1, 2, -3}, {4, 5, -6}, {0, 0, 7}};
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(e.Verts[i].x, want[i][0], 1e-5) << i;
    EXPECT_EQ(e.Verts[i].y, want[i][1]) << i;
    EXPECT_NEAR(e.Verts[i].z, want[i][2], 1e-5) << i;
  }
  // A length that is not a multiple of 12 keeps the whole points only.
  Lwob g;
  g.chunk("PNTS", Points({1, 2, 3, 4, 5}));
  Load(e, g.bytes());
  EXPECT_EQ(e.NumVerts, 1);
}

TEST_F(Loader, PolygonsKeepFileOrderAndTakeTheirSurface) {
  entity_t e;
  Lwob f;
  f.chunk("SRFS", Names({"One", "Two"}));
  f.chunk("PNTS", Points(std::vector<float>(15, 0)));
  // Surface -2 is a detail marker: its count is read and ignored, and the
  // polygons after it are read as ordinary ones.
  f.chunk("POLS", Polygons({{{0, 1, 2}, 2}, {{4, 3, 2, 1}, -2}, {{1, 2, 3}, 1}}));
  LwoRead r = Load(e, f.bytes());
  EXPECT_EQ(r.form, 1);
  EXPECT_EQ(r.dropped, 0);
  ASSERT_EQ(e.NumTris, 3);
  const int sides[3] = {3, 4, 3}, surf[3] = {1, 1, 0}, first[3] = {0, 4, 1}, last[3] = {2, 1, 3};
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(e.Tris[i].NumSides, sides[i]) << i;
    EXPECT_EQ(e.Tris[i].Surf, surf[i]) << i;
    EXPECT_EQ(e.Tris[i].surfclr, 0) << i;
    EXPECT_EQ(e.Tris[i].ndx[0], first[i]) << i;
    EXPECT_EQ(e.Tris[i].ndx[sides[i] - 1], last[i]) << i;
  }
}

TEST_F(Loader, SurfaceNamesAndParameters) {
  entity_t e;
  Lwob f;
  f.chunk("SRFS", Names({"Hull", "Fin", "Glass", "Nose", "Plain"}));
  f.chunk("SURF", Surface("hull", {Colr(200, 100, 50, 0), Short("FLAG", 4), Short("DIFF", 184),
                                   Short("SPEC", -3), Short("GLOS", 64), Short("REFL", 45),
                                   Short("LUMI", 255)}));
  f.chunk("SURF", Surface("FIN", {Colr(200, 100, 50, 128)}));
  f.chunk("SURF", Surface("Glass", {Colr(10, 20, 30, 0), Short("TRAN", 256)}));
  // Unknown sub-chunks and the two name sub-chunks are passed over.
  f.chunk("SURF", Surface("Nose", {SubChunk("RIMG", Name("env.iff")), SubChunk("CTEX", Name("Planar Image Map")),
                                   Colr(1, 2, 3, 0), SubChunk("TIMG", Name("x.iff")), Short("TRAN", 128)}));
  f.chunk("SURF", Surface("Nowhere", {Colr(9, 9, 9, 0)}));  // names no listed surface
  Load(e, f.bytes());
  ASSERT_EQ(e.NumSurfs, 5);
  const char *names[5] = {"Hull", "Fin", "Glass", "Nose", "Plain"};
  const int rgba[5][4] = {{200, 100, 50, 255}, {200, 100, 50, 128}, {10, 20, 30, 0}, {1, 2, 3, 128},
                          {kLwoDefaultColour[0], kLwoDefaultColour[1], kLwoDefaultColour[2], kLwoDefaultColour[3]}};
  for (int i = 0; i < 5; i++) {
    const SURFS &s = e.Surfs[i];
    EXPECT_STREQ(s.Name, names[i]);
    EXPECT_EQ(s.r, rgba[i][0]) << names[i];
    EXPECT_EQ(s.g, rgba[i][1]) << names[i];
    EXPECT_EQ(s.b, rgba[i][2]) << names[i];
    EXPECT_EQ(s.a, rgba[i][3]) << names[i];
  }
  EXPECT_EQ(e.Surfs[0].Flags, 4);
  EXPECT_EQ(e.Surfs[0].Diff, 184);
  EXPECT_EQ(e.Surfs[0].Spec, -3);
  EXPECT_EQ(e.Surfs[0].Glos, 64);
  EXPECT_EQ(e.Surfs[0].Refl, 45);
  EXPECT_EQ(e.Surfs[0].Lumi, 255);
  EXPECT_EQ(e.Surfs[2].Tran, 256);
  EXPECT_EQ(e.Surfs[3].Tran, 128);
}

TEST_F(Loader, TagsIgnoreCaseAndUnknownChunksAreSkipped) {
  entity_t e;
  Lwob f;
  f.chunk("srfs", Names({"Skin"}));
  f.chunk("ZZZZ", Bytes(7, 0xFF));  // odd length: its pad byte follows
  f.chunk("pnts", Points({0, 0, 0, 1, 0, 0, 1, 1, 0}));
  f.chunk("CRAP", Bytes(40000, 0x41));
  f.chunk("Pols", Polygons({{{0, 1, 2}, 1}}));
  f.chunk("sUrF", Surface("SKIN", {SubChunk("VDIF", Bytes(4, 0)), Colr(1, 2, 3, 0)}));
  Load(e, f.bytes("lwob"));
  EXPECT_EQ(e.NumVerts, 3);
  EXPECT_EQ(e.NumTris, 1);
  ASSERT_EQ(e.NumSurfs, 1);
  EXPECT_EQ(e.Surfs[0].r, 1);
  EXPECT_EQ(e.Surfs[0].b, 3);
}

TEST_F(Loader, ChunksLongerThan32767BytesAreReadWhole) {
  // 6000 points (72000 bytes, over 65535) and polygons naming vertices
  // above 32767; a chunk after them is still found.
  entity_t e;
  std::vector<float> xyz;
  for (int i = 0; i < 6000 * 3; i++) xyz.push_back(float(i));
  std::vector<Poly> polys;
  for (int i = 0; i + 2 < 6000; i += 3) polys.push_back({{i, i + 1, i + 2}, 1});
  Lwob f;
  f.chunk("PNTS", Points(xyz));
  f.chunk("POLS", Polygons(polys));
  f.chunk("SRFS", Names({"Skin"}));
  Load(e, f.bytes());
  ASSERT_EQ(e.NumVerts, 6000);
  EXPECT_EQ(e.NumTris, 2000);
  EXPECT_EQ(e.NumSurfs, 1);
  EXPECT_EQ(e.Verts[5999].y, float(5999 * 3 + 1));
}

TEST_F(Loader, IndicesAndCornerCountsAreUnsigned) {
  entity_t e;
  Lwob f;
  f.chunk("SRFS", Names({"Skin"}));
  f.chunk("PNTS", Points(std::vector<float>(40000 * 3, 1)));
  std::vector<int> many;
  for (int i = 0; i < 33000; i++) many.push_back(39999 - i);
  f.chunk("POLS", Polygons({{{39999, 32768, 0}, 1}, {many, 1}}));
  LwoRead r = Load(e, f.bytes());
  EXPECT_EQ(r.dropped, 0);
  ASSERT_EQ(e.NumTris, 2);
  EXPECT_EQ(e.Tris[0].ndx[0], 39999);
  EXPECT_EQ(e.Tris[0].ndx[1], 32768);
  ASSERT_EQ(e.Tris[1].NumSides, 33000);
  EXPECT_EQ(e.Tris[1].ndx[32999], 39999 - 32999);
}

TEST_F(Loader, PolygonsTheRendererCannotDrawAreDropped) {
  entity_t e;
  Lwob f;
  f.chunk("SRFS", Names({"A", "B"}));
  f.chunk("PNTS", Points(std::vector<float>(4 * 3, 0)));
  f.chunk("POLS", Polygons({
                      {{0, 1, 2}, 1},     // kept
                      {{0, 1, 4}, 1},     // a corner past the points
                      {{0, 1, 2}, 0},     // surface 0
                      {{0, 1, 2}, 3},     // past the listed surfaces
                      {{0, 1, 2}, -3},    // the same as a detail marker
                      {{}, 1},            // no corners
                      {{3}, 2},           // one corner: kept, draws nothing
                      {{3, 2}, -2},       // two corners: kept
                      {{0, 1, 2, 3}, 2},  // kept
                  }));
  LwoRead r = Load(e, f.bytes());
  EXPECT_EQ(r.dropped, 5);
  ASSERT_EQ(e.NumTris, 4);
  const int sides[4] = {3, 1, 2, 4};
  for (int i = 0; i < 4; i++) EXPECT_EQ(e.Tris[i].NumSides, sides[i]) << i;
  ExpectConsistent(e);
}

TEST_F(Loader, ChunksInAnyOrderAndRepeatedOnesReplaceTheFirst) {
  entity_t e;
  Lwob f;
  f.chunk("POLS", Polygons({{{0, 1, 2}, 1}, {{0, 1, 2}, 1}, {{0, 1, 2}, 1}}));
  f.chunk("PNTS", Points(std::vector<float>(2 * 3, 0)));
  f.chunk("SRFS", Names({"Old", "Older"}));
  f.chunk("PNTS", Points(std::vector<float>(4 * 3, 0)));
  f.chunk("POLS", Polygons({{{3, 2, 1}, 1}}));
  f.chunk("SRFS", Names({"New"}));
  f.chunk("SURF", Surface("New", {Colr(7, 8, 9, 0)}));
  Load(e, f.bytes());
  EXPECT_EQ(e.NumVerts, 4);
  ASSERT_EQ(e.NumTris, 1);
  EXPECT_EQ(e.Tris[0].ndx[0], 3);
  ASSERT_EQ(e.NumSurfs, 1);
  EXPECT_STREQ(e.Surfs[0].Name, "New");
  EXPECT_EQ(e.Surfs[0].r, 7);
}

TEST_F(Loader, NamesOfEveryPaddingAndLength) {
  // Four letters (two zero bytes after), three (one zero), and a name past
  // the 1023-byte limit, which is cut there and still matched by its SURF.
  const std::string longName(1500, 'q');
  entity_t e;
  Lwob f;
  f.chunk("SRFS", Names({"SKIN", "red", longName, "end"}));
  f.chunk("SURF", Surface("skin", {Colr(1, 0, 0, 0)}));
  f.chunk("SURF", Surface("RED", {Colr(2, 0, 0, 0)}));
  f.chunk("SURF", Surface(longName, {Colr(3, 0, 0, 0)}));
  f.chunk("SURF", Surface("end", {Colr(4, 0, 0, 0)}));
  Load(e, f.bytes());
  ASSERT_EQ(e.NumSurfs, 4);
  EXPECT_STREQ(e.Surfs[0].Name, "SKIN");
  EXPECT_STREQ(e.Surfs[1].Name, "red");
  EXPECT_EQ(std::string(e.Surfs[2].Name), longName.substr(0, 1023));
  EXPECT_STREQ(e.Surfs[3].Name, "end");
  for (int i = 0; i < 4; i++) EXPECT_EQ(e.Surfs[i].r, i + 1) << i;

  // A last name without its zero is no name.
  Bytes names = Names({"Skin"});
  names.insert(names.end(), {'a', 'b', 'c', 'd'});
  Lwob g;
  g.chunk("SRFS", names);
  Load(e, g.bytes());
  ASSERT_EQ(e.NumSurfs, 1);
  EXPECT_STREQ(e.Surfs[0].Name, "Skin");
}

TEST_F(Loader, HeadersOtherThanLwobLoadNothing) {
  const Bytes good = Square().bytes();
  struct Case {
    const char *what;
    int at;
    const char *bytes;
  } cases[] = {
      {"form type", 8, "LWO2"},
      {"form tag", 0, "FROM"},
      {"form of 16 MB or more", 4, "\x01"},
  };
  for (const Case &c : cases) {
    Bytes b = good;
    std::memcpy(b.data() + c.at, c.bytes, std::strlen(c.bytes));
    entity_t e;
    EXPECT_EQ(Load(e, b).form, 0) << c.what;
    EXPECT_EQ(e.NumVerts + e.NumTris + e.NumSurfs, 0) << c.what;
  }
  entity_t e;
  EXPECT_EQ(Load(e, good).form, 1);
  EXPECT_EQ(e.NumTris, 1);
}

// Every cut of a file, and every byte of it replaced by the extremes, must
// load without reading past the data (the sanitizer build sees that) and
// leave a model the renderer can walk.
TEST_F(Loader, DamagedFilesLeaveAConsistentModel) {
  Lwob f = Square();
  f.chunk("SURF", Surface("Skin", {SubChunk("CTEX", Name("Planar")), Short("TRAN", 3)}));
  f.chunk("POLS", Polygons({{{0, 1, 2}, -1}, {{2, 3, 0}, 1}}));
  const Bytes good = f.bytes();
  for (size_t n = 0; n <= good.size(); n++) {
    Bytes cut(good.begin(), good.begin() + long(n));
    entity_t e;
    Load(e, cut);
    ExpectConsistent(e);
  }
  for (size_t i = 12; i < good.size(); i++)
    for (uint8_t v : {uint8_t(0), uint8_t(1), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
      Bytes b = good;
      b[i] = v;
      entity_t e;
      Load(e, b);
      ExpectConsistent(e);
    }
}

TEST_F(Loader, ChunkLengthsPastTheFileEndWithTheFile) {
  // The last chunk claims more than is there: its data ends with the file.
  Lwob f;
  f.chunk("SRFS", Names({"Skin"}));
  f.chunk("PNTS", Points({0, 0, 0, 1, 0, 0, 1, 1, 0}));
  Bytes b = f.bytes();
  Bytes pols = Polygons({{{0, 1, 2}, 1}});
  PutTag(b, "POLS");
  Put32(b, 0xFFFFFFF0u);
  b.insert(b.end(), pols.begin(), pols.end());
  entity_t e;
  Load(e, b);
  EXPECT_EQ(e.NumVerts, 3);
  EXPECT_EQ(e.NumTris, 1);
}

// Files on disk: the lookup folders, the name kept in lwon, and the copy
// of a model another entity already has.
struct ModelFiles : Loader {
  fs::path root, run, system;
  std::string oldCwd;
  void SetUp() override {
    Loader::SetUp();
    char tmpl[] = "skyvex-lwo-XXXXXX";
    fs::path base = fs::temp_directory_path();
    std::string t = (base / tmpl).string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    root = t;
    run = root / "run";
    system = root / "system";
    fs::create_directories(run);
    fs::create_directories(system);
    oldCwd = fs::current_path().string();
    fs::current_path(run);
    Head = Tail = nullptr;
    ForgetModelsNotFound();  // fresh folders: every name is looked for again
    headless::textCalls().clear();
  }
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const auto &t : headless::textCalls()) lines.push_back(t.text);
    return lines;
  }
  void TearDown() override {
    while (Head) delete Head;
    fs::current_path(oldCwd);
    fs::remove_all(root);
  }
  static Bytes Triangle(int red) {
    Lwob f;
    f.chunk("SRFS", Names({"Skin"}));
    f.chunk("PNTS", Points({0, 0, 0, 1, 0, 0, 1, 1, 0}));
    f.chunk("POLS", Polygons({{{0, 1, 2}, 1}}));
    f.chunk("SURF", Surface("Skin", {Colr(red, 0, 0, 0)}));
    return f.bytes();
  }
};

TEST_F(ModelFiles, WorkingDirectoryFirstThenSystemFolder) {
  ASSERT_TRUE(WriteFile((system / "ship.lwo").string(), Triangle(20)));
  entity_t a("ship.lwo");
  ASSERT_EQ(a.NumSurfs, 1);
  EXPECT_EQ(a.Surfs[0].r, 20);
  EXPECT_STREQ(a.lwon, "ship.lwo");

  ASSERT_TRUE(WriteFile((run / "ship.lwo").string(), Triangle(10)));
  entity_t b("ship.lwo");
  ASSERT_EQ(b.NumSurfs, 1);
  EXPECT_EQ(b.Surfs[0].r, 10);
}

TEST_F(ModelFiles, MissingAndWrongFiles) {
  entity_t missing("none.lwo");
  EXPECT_EQ(missing.lwon, nullptr);
  EXPECT_EQ(missing.NumVerts + missing.NumTris + missing.NumSurfs, 0);

  fs::create_directories(run / "dir.lwo");  // a folder of that name is no file
  ASSERT_TRUE(WriteFile((system / "dir.lwo").string(), Triangle(30)));
  entity_t dir("dir.lwo");
  EXPECT_EQ(dir.NumTris, 1);

  Bytes wrong = Triangle(1);
  std::memcpy(wrong.data() + 8, "LWO2", 4);
  ASSERT_TRUE(WriteFile((run / "wrong.lwo").string(), wrong));
  entity_t w("wrong.lwo");
  EXPECT_STREQ(w.lwon, "wrong.lwo");
  EXPECT_EQ(w.NumVerts + w.NumTris + w.NumSurfs, 0);

  ASSERT_TRUE(WriteFile((run / "empty.lwo").string(), Bytes()));
  entity_t empty("empty.lwo");
  EXPECT_STREQ(empty.lwon, "empty.lwo");
  EXPECT_EQ(empty.NumVerts + empty.NumTris + empty.NumSurfs, 0);
}

// A FIFO or a folder where a model is looked for is passed over at once,
// never waited on; with nothing readable elsewhere the console says which
// file cannot be read rather than that there is none.
TEST_F(ModelFiles, WhatIsNoRegularFileIsPassedOverWithoutWaiting) {
  alarm(10);  // a FIFO opened for reading waits for a writer: fail, do not hang
  ASSERT_EQ(mkfifo((run / "ship.lwo").c_str(), 0600), 0);
  ASSERT_TRUE(WriteFile((system / "ship.lwo").string(), Triangle(30)));
  entity_t found("ship.lwo");
  EXPECT_EQ(found.NumTris, 1);
  EXPECT_TRUE(Lines().empty());

  ASSERT_EQ(mkfifo((run / "pipe.lwo").c_str(), 0600), 0);
  fs::create_directories(system / "PIPE.LWO");
  entity_t pipe("pipe.lwo");
  EXPECT_EQ(pipe.NumVerts + pipe.NumTris + pipe.NumSurfs, 0);
  EXPECT_EQ(pipe.lwon, nullptr);
  fs::create_directories(run / "hall.lwo");
  entity_t hall("hall.lwo");
  EXPECT_EQ(hall.NumVerts + hall.NumTris + hall.NumSurfs, 0);
  alarm(0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Cannot read model file ./pipe.lwo: not a regular file",
                                                "Cannot read model file ./hall.lwo: a folder, not a file"}));
}

// A name found nowhere is looked for once: asked for again it is not
// searched for (a broken installation costs no search per shot) until the
// folders are said to have changed.
TEST_F(ModelFiles, AModelFoundNowhereIsLookedForOnce) {
  entity_t before("late.lwo");
  ASSERT_TRUE(WriteFile((run / "late.lwo").string(), Triangle(60)));
  entity_t again("LATE.lwo");
  EXPECT_EQ(again.NumTris, 0);
  EXPECT_EQ(Lines().size(), 1u);
  ForgetModelsNotFound();
  entity_t after("late.lwo");
  EXPECT_EQ(after.NumTris, 1);
}

TEST_F(ModelFiles, AModelOnTheListIsCopiedNotReadAgain) {
  ASSERT_TRUE(WriteFile((run / "laser1.lwo").string(), Triangle(40)));
  entity_t *first = new entity_t("laser1.lwo");
  AppendEntity(first);
  AppendEntity(new entity_t("other.lwo"));  // not found: no lwon, passed over
  // The file changes on disk: a copy shows the first model, a fresh read
  // would show the new one.
  ASSERT_TRUE(WriteFile((run / "laser1.lwo").string(), Triangle(50)));
  entity_t *copy = new entity_t("LASER1.LWO");
  ASSERT_EQ(copy->NumSurfs, 1);
  EXPECT_EQ(copy->Surfs[0].r, 40);
  EXPECT_STREQ(copy->lwon, "LASER1.LWO");
  ASSERT_EQ(copy->NumVerts, 3);
  ASSERT_EQ(copy->NumTris, 1);
  // Every array is the copy's own.
  EXPECT_NE(copy->Verts, first->Verts);
  EXPECT_NE(copy->lit, first->lit);
  EXPECT_NE(copy->Tris, first->Tris);
  EXPECT_NE(copy->Tris[0].ndx, first->Tris[0].ndx);
  EXPECT_NE(copy->Surfs, first->Surfs);
  EXPECT_NE(copy->Surfs[0].Name, first->Surfs[0].Name);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(copy->Verts[i].x, first->Verts[i].x);
    EXPECT_EQ(copy->Tris[0].ndx[i], first->Tris[0].ndx[i]);
  }
  EXPECT_STREQ(copy->Surfs[0].Name, "Skin");
  delete first;  // the copy lives on without it
  EXPECT_EQ(copy->Tris[0].ndx[2], 2);
  EXPECT_STREQ(copy->Surfs[0].Name, "Skin");
  delete copy;

  // The copy is only taken when the file can still be opened.
  fs::remove(run / "laser1.lwo");
  AppendEntity(new entity_t("laser1.lwo"));
  EXPECT_EQ(Tail->NumTris, 0);
  EXPECT_EQ(Tail->lwon, nullptr);
}

TEST_F(ModelFiles, OurTwinShotCopiedAThousandTimes) {
  // As many shots as a long fight makes, each a copy through the shared
  // path, then all deleted; the sanitizer build fails on any leak.
  ModelFolders().push_back(std::string(SKYVEX_SOURCE_DIR) + "/system/");
  AppendEntity(new entity_t("laser1.lwo"));
  ModelFolders().pop_back();
  ASSERT_GT(Head->NumTris, 0);
  fs::copy_file(fs::path(SKYVEX_SOURCE_DIR) / "system" / "laser1.lwo", run / "laser1.lwo");
  for (int i = 0; i < 1000; i++) AppendEntity(new entity_t("laser1.lwo"));
  int n = 0;
  for (entity_t *e = Head->next; e; e = e->next, n++) {
    ASSERT_EQ(e->NumTris, Head->NumTris);
    ASSERT_EQ(e->NumSurfs, Head->NumSurfs);
    ASSERT_NE(e->Tris, Head->Tris);
  }
  EXPECT_EQ(n, 1000);
  while (Head) delete Head;
}

// The fifteen real files, against the independent readings beside them.
static long long JsonInt(const std::string &json, const std::string &key) {
  size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::atoll(json.c_str() + at + key.size() + 3);
}
static std::vector<double> JsonNumbers(const std::string &json, const std::string &key, int n) {
  std::vector<double> out;
  size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return out;
  at = json.find('[', at);
  for (int i = 0; i < n && at != std::string::npos; i++) {
    char *end;
    out.push_back(std::strtod(json.c_str() + at + 1, &end));
    at = json.find_first_of(",]", size_t(end - json.c_str()));
  }
  return out;
}

TEST_F(Loader, RealFilesAgreeWithTheirReadings) {
  const fs::path dir = SKYVEX_SAMPLES_DIR;
  // The sample files are not part of the project.
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no sample files in " << dir;
  int files = 0;
  for (const auto &entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".lwo") continue;
    files++;
    const std::string name = entry.path().stem().string();
    std::ifstream in(dir / "expected" / (name + ".json"));
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string json = ss.str();
    std::ifstream bin(entry.path(), std::ios::binary);
    const Bytes b((std::istreambuf_iterator<char>(bin)), std::istreambuf_iterator<char>());
    entity_t e;
    LwoRead r = Load(e, b);
    EXPECT_EQ(r.form, 1) << name;
    EXPECT_EQ(r.dropped, 0) << name;
    EXPECT_EQ(e.NumVerts, JsonInt(json, "points")) << name;
    EXPECT_EQ(e.NumTris, JsonInt(json, "polygons")) << name;
    long long corners = 0, sum = 0;
    for (int i = 0; i < e.NumTris; i++)
      for (int j = 0; j < e.Tris[i].NumSides; j++) corners++, sum += e.Tris[i].ndx[j];
    EXPECT_EQ(corners, JsonInt(json, "corner_total")) << name;
    EXPECT_EQ(sum, JsonInt(json, "index_sum")) << name;
    // The readings are of the points as stored: after the half turn x and
    // z change sign, so the file's minimum is our maximum.
    const size_t box = json.find("\"bbox\"");
    const std::vector<double> lo = JsonNumbers(json.substr(box), "min", 3);
    const std::vector<double> hi = JsonNumbers(json.substr(box), "max", 3);
    ASSERT_EQ(lo.size(), 3u) << name;
    ASSERT_EQ(hi.size(), 3u) << name;
    float mn[3] = {1e30f, 1e30f, 1e30f}, mx[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < e.NumVerts; i++) {
      const float v[3] = {e.Verts[i].x, e.Verts[i].y, e.Verts[i].z};
      for (int k = 0; k < 3; k++) mn[k] = std::fmin(mn[k], v[k]), mx[k] = std::fmax(mx[k], v[k]);
    }
    const double tol = 1e-5 * (1 + std::fabs(hi[0]) + std::fabs(lo[0]) + std::fabs(hi[2]) + std::fabs(lo[2]));
    EXPECT_NEAR(mn[0], -hi[0], tol) << name;
    EXPECT_NEAR(mx[0], -lo[0], tol) << name;
    EXPECT_EQ(mn[1], float(lo[1])) << name;
    EXPECT_EQ(mx[1], float(hi[1])) << name;
    EXPECT_NEAR(mn[2], -hi[2], tol) << name;
    EXPECT_NEAR(mx[2], -lo[2], tol) << name;
    ExpectConsistent(e);
  }
  EXPECT_EQ(files, 15);
}

}  // namespace
