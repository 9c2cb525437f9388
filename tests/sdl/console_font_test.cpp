// Which font the console takes: SKYVEX_FONT when set, else the monospace
// font fontconfig finds, else none (the built-in one). Each case gives
// fontconfig a configuration of its own that lists one scratch folder.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backend/sdl_internal.h"

namespace fs = std::filesystem;

namespace {

// The file of a font the machine's own fontconfig has for `family`.
std::string installedFont(const char *family) {
  FcConfig *config = FcInitLoadConfigAndFonts();
  FcPattern *want = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern *found = FcFontMatch(config, want, &result);
  FcChar8 *file = nullptr;
  std::string path;
  if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char *>(file);
  if (found) FcPatternDestroy(found);
  FcPatternDestroy(want);
  FcConfigDestroy(config);
  return path;
}

struct ConsoleFont : ::testing::Test {
  fs::path root;
  std::string mono, sans;
  void SetUp() override {
    unsetenv("FONTCONFIG_FILE");
    unsetenv("SKYVEX_FONT");
    mono = installedFont("DejaVu Sans Mono");
    sans = installedFont("DejaVu Sans");
    ASSERT_NE(mono.find("DejaVuSansMono"), std::string::npos) << mono;
    ASSERT_NE(sans.find("DejaVuSans"), std::string::npos) << sans;
    std::string tmpl = (fs::temp_directory_path() / "skyvex-font-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    fs::create_directories(root / "fonts");
  }
  void TearDown() override {
    unsetenv("FONTCONFIG_FILE");
    unsetenv("SKYVEX_FONT");
    fs::remove_all(root);
  }
  // Fontconfig sees only the fonts copied into the scratch folder, under
  // the names given.
  void onlyFonts(const std::vector<std::pair<std::string, std::string>> &copies) {
    for (const auto &[from, name] : copies) fs::copy_file(from, root / "fonts" / name);
    std::ofstream((root / "fonts.conf").string())
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (root / "fonts").string() << "</dir><cachedir>"
        << (root / "cache").string() << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
  }
};

TEST_F(ConsoleFont, TheMonospaceFontFontconfigFinds) {
  // The machine's own fonts: DejaVu Sans Mono before any other monospace.
  EXPECT_EQ(bk::sdl::consoleFontFile(), mono);

  // Where it sits and what it is called do not matter; a proportional
  // font beside it is passed over.
  onlyFonts({{sans, "a-sans.ttf"}, {mono, "z-console.ttf"}});
  EXPECT_EQ(bk::sdl::consoleFontFile(), (root / "fonts" / "z-console.ttf").string());
}

TEST_F(ConsoleFont, NoMonospaceFontNoFile) {
  onlyFonts({{sans, "a-sans.ttf"}});
  EXPECT_EQ(bk::sdl::consoleFontFile(), "") << "a proportional font is no console font";
  fs::remove(root / "fonts" / "a-sans.ttf");
  fs::remove_all(root / "cache");
  EXPECT_EQ(bk::sdl::consoleFontFile(), "") << "no font at all";
}

TEST_F(ConsoleFont, SkyvexFontWins) {
  onlyFonts({{mono, "console.ttf"}});
  setenv("SKYVEX_FONT", "/where/ever/chosen.ttf", 1);
  EXPECT_EQ(bk::sdl::consoleFontFile(), "/where/ever/chosen.ttf");
  setenv("SKYVEX_FONT", "", 1);
  EXPECT_EQ(bk::sdl::consoleFontFile(), (root / "fonts" / "console.ttf").string()) << "empty is unset";
}

}  // namespace
