// Where the installed program looks for its models: the folder list built
// from this build's data folder and XDG_DATA_DIRS, the loader walking it,
// and the console line for a model found nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/data_folders.h"
#include "../lwo_support.h"

namespace fs = std::filesystem;
using namespace lwotest;

namespace {

TEST(InstalledModelFolders, DataFolderThenEachXdgDataDir) {
  using V = std::vector<std::string>;
  struct Case {
    const char *dataDir, *below, *xdg;
    V want;
  } cases[] = {
      {"/opt/sv/share/skyvex/system", "skyvex/system", "/a:/b/",
       {"/opt/sv/share/skyvex/system/", "/a/skyvex/system/", "/b/skyvex/system/"}},
      // Unset or empty: the desktop's default; the build's own folder is
      // not listed twice.
      {"/usr/share/skyvex/system/", "skyvex/system", nullptr,
       {"/usr/share/skyvex/system/", "/usr/local/share/skyvex/system/"}},
      {"/usr/local/share/skyvex/system", "skyvex/system", "",
       {"/usr/local/share/skyvex/system/", "/usr/share/skyvex/system/"}},
      // Empty and relative entries are no folders of the desktop's.
      {"/x/skyvex/system", "skyvex/system", "rel::/y//", {"/x/skyvex/system/", "/y/skyvex/system/"}},
      {"/y/skyvex/system", "skyvex/system", "/y:/y/", {"/y/skyvex/system/"}},
      // The Debian package's layout, below each data root too.
      {"/usr/share/games/skyvex/system", "games/skyvex/system/", "/st/usr/share",
       {"/usr/share/games/skyvex/system/", "/st/usr/share/games/skyvex/system/"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(installedModelFolders(c.dataDir, c.below, c.xdg), c.want)
        << c.dataDir << " / " << c.below << " / " << (c.xdg ? c.xdg : "(unset)");
}

TEST(ModelFolderBeside, TheSystemFolderInTheProgramFoldersParent) {
  const struct {
    const char *program, *want;
  } cases[] = {
      {"/src/skyvex/build/", "/src/skyvex/system/"},
      {"/src/skyvex/build//", "/src/skyvex/system/"},
      {"/usr/bin/", "/usr/system/"},
      {"/", "/system/"},
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(modelFolderBeside(c.program), c.want) << c.program;
  // This test program's own folder.
  const std::string self = programFolder();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.back(), '/');
  EXPECT_TRUE(fs::is_regular_file(self + "skyvex_tests")) << self;
}

struct InstalledLookup : ::testing::Test {
  fs::path root;
  std::string oldCwd;
  std::vector<std::string> oldFolders;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "skyvex-lookup-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    for (const char *d : {"run", "share/skyvex/system", "xdg/skyvex/system"}) fs::create_directories(root / d);
    oldCwd = fs::current_path().string();
    fs::current_path(root / "run");
    oldFolders = ModelFolders();
    for (const std::string &f :
         installedModelFolders((root / "share/skyvex/system").string(), "skyvex/system", (root / "xdg").c_str()))
      ModelFolders().push_back(f);
    Head = Tail = nullptr;
    ForgetModelsNotFound();
    headless::textCalls().clear();
  }
  void TearDown() override {
    ModelFolders() = oldFolders;
    fs::current_path(oldCwd);
    fs::remove_all(root);
  }
};

TEST_F(InstalledLookup, TheFirstFolderHoldingTheModelWins) {
  Lwob red = Square(), green;
  green.chunk("SRFS", Names({"Skin"}));
  green.chunk("PNTS", Points({0, 0, 0, 1, 0, 0, 1, 1, 0}));
  green.chunk("POLS", Polygons({{{0, 1, 2}, 1}}));
  green.chunk("SURF", Surface("Skin", {Colr(0, 255, 0, 0)}));
  ASSERT_TRUE(WriteFile((root / "xdg/skyvex/system/ship.lwo").string(), green.bytes()));
  entity_t fromXdg("ship.lwo");
  EXPECT_EQ(fromXdg.NumTris, 1);
  EXPECT_EQ(fromXdg.NumVerts, 3);

  ASSERT_TRUE(WriteFile((root / "share/skyvex/system/ship.lwo").string(), red.bytes()));
  entity_t fromData("ship.lwo");
  EXPECT_EQ(fromData.NumVerts, 4);  // the build's data folder before XDG_DATA_DIRS

  EXPECT_TRUE(headless::textCalls().empty()) << "a model that was found is not reported";
}

TEST_F(InstalledLookup, AModelFoundNowhereIsReportedOnceWithEveryFolder) {
  // A folder whose path runs through a regular file holds no model, as a
  // missing one: no file there that cannot be read.
  fs::remove_all(root / "xdg/skyvex");
  ASSERT_TRUE(WriteFile((root / "xdg/skyvex").string(), {'x'}));
  testing::internal::CaptureStderr();
  entity_t a("nowhere.lwo"), b("NOWHERE.lwo"), c("nowhere.lwo");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.NumVerts + b.NumVerts + c.NumVerts, 0);
  const std::string r = root.string();
  const std::string line = "No model file nowhere.lwo in ./ ../system/ " + r + "/share/skyvex/system/ " + r +
                           "/xdg/skyvex/system/";
  std::vector<std::string> lines;
  for (const auto &t : headless::textCalls()) lines.push_back(t.text);
  EXPECT_EQ(lines, (std::vector<std::string>{line}));
  EXPECT_EQ(err, "skyvex: " + line + "\n") << "the same line, once, on standard error";
}

}  // namespace
