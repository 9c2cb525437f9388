// The device set-up: InitGlide's failure messages and the states it
// leaves in the pipeline, through the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "raster/raster.h"
#include "game/winstuff.h"

namespace {

// Every test starts with empty message-box and text records, VoodooRunning at 0 and the 640x480
// mode. A test may therefore change screenRes or noBoard freely: SetUp sets the first again,
// TearDown the second. The shutdown also runs after a set-up that failed.
struct InitGlideTest : ::testing::Test {
  void SetUp() override {
    headless::boxCalls().clear();
    headless::textCalls().clear();
    VoodooRunning = 0;
    screenRes = GR_RESOLUTION_640x480;
  }
  void TearDown() override {
    grGlideShutdown();
    headless::config().noBoard = false;
    VoodooRunning = 0;
  }
  // Matches one recorded text call as a whole, so a message with a line break in it must have been
  // printed in a single call.
  bool consoleHas(const std::string &text) {
    for (const auto &t : headless::textCalls())
      if (t.text == text) return true;
    return false;
  }
};

TEST_F(InitGlideTest, NoBoardReportsOnAllThreeChannels) {
  headless::config().noBoard = true;
  ::testing::internal::CaptureStderr();
  InitGlide();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(VoodooRunning, 0);
  // rfind from position 0 tests for a prefix only, so more output may follow this line on stderr.
  EXPECT_EQ(err.rfind("main: grSstQueryHardware failed!\n", 0), 0u) << err;
  const std::string text = "Egad, Try this again when you have a Voodoo Card!\n It's worth it!";
  EXPECT_TRUE(consoleHas(text));
  ASSERT_EQ(headless::boxCalls().size(), 1u);
  EXPECT_EQ(headless::boxCalls()[0].caption, "Skyvex");
  EXPECT_EQ(headless::boxCalls()[0].text, text);  // exactly the two lines
  EXPECT_EQ(headless::boxCalls()[0].style, 0x30u);
  EXPECT_EQ(grPicture(nullptr, nullptr), nullptr);
}

TEST_F(InitGlideTest, WindowThatCannotOpenReportsFrameBuffer) {
  // With this value the board query still succeeds and only opening the window fails, hence the
  // check that stderr does not name the query.
  screenRes = 0;
  ::testing::internal::CaptureStderr();
  InitGlide();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(VoodooRunning, 0);
  EXPECT_EQ(err.find("grSstQueryHardware"), std::string::npos) << err;
  EXPECT_TRUE(consoleHas("Egad, Voodoo unable to grab frame buffer space!"));
  ASSERT_EQ(headless::boxCalls().size(), 1u);
  EXPECT_EQ(headless::boxCalls()[0].text, "Egad, Voodoo unable to grab frame buffer space!");
}

TEST_F(InitGlideTest, StatesReachThePipeline) {
  InitGlide();
  ASSERT_EQ(VoodooRunning, 1);
  const RasterStates &st = grStates();
  EXPECT_EQ(st.depthMode, GR_DEPTHBUFFER_WBUFFER);
  EXPECT_EQ(st.depthFunction, GR_CMP_LEQUAL);
  EXPECT_EQ(st.depthMask, 1);
  // In the order of grTexCombine's arguments: the unit, function and factor for colour, the same
  // two for alpha, then the two invert flags.
  const int tex[7] = {GR_TMU0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE,
                      GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, 0, 0};
  for (int i = 0; i < 7; i++) EXPECT_EQ(st.texCombine[i], tex[i]);
  EXPECT_EQ(st.renderBuffer, GR_BUFFER_BACKBUFFER);
  EXPECT_EQ(st.alphaSource, GR_ALPHASOURCE_ITERATED_ALPHA);
  EXPECT_EQ(st.blendRgbSrc, GR_BLEND_SRC_ALPHA);
  EXPECT_EQ(st.blendRgbDst, GR_BLEND_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(st.blendAlphaSrc, GR_BLEND_ONE);
  EXPECT_EQ(st.blendAlphaDst, GR_BLEND_ZERO);
  EXPECT_EQ(st.alphaTest, GR_CMP_ALWAYS);
  EXPECT_EQ(st.fogMode, GR_FOG_WITH_TABLE);
  EXPECT_EQ(st.fogColor, 0x202040u);
  GrFog_t want[GR_FOG_TABLE_SIZE];
  guFogGenerateExp(want, 1.0f / 2000.0f);
  for (int i = 0; i < GR_FOG_TABLE_SIZE; i++) EXPECT_EQ(st.fogTable[i], want[i]) << i;
  EXPECT_EQ(want[0], 0);
  EXPECT_EQ(want[63], 255);

  // Drawn through the API: fogged, blended and depth-tested as set.
  grBufferClear(FogColor, 0, 0xFFFF);
  // Takes w itself and stores 1/w. Green and blue stay 0, so any blue in a drawn pixel comes from
  // the fog or the background.
  auto v = [](float x, float y, float w, float a) {
    GrVertex g{};
    g.x = x;
    g.y = y;
    g.oow = 1 / w;
    g.r = 255;
    g.a = a;
    return g;
  };
  GrVertex a = v(0, 0, 1, 255), b = v(100, 0, 1, 255), c = v(0, 100, 1, 255);
  grDrawTriangle(&a, &b, &c);
  // Same corners as the first triangle but at w 2000 against 1, so the less-or-equal depth test
  // must reject it; the opaque red pixel below proves that.
  GrVertex d = v(0, 0, 2000, 128), e = v(100, 0, 2000, 128), f = v(0, 100, 2000, 128);
  grDrawTriangle(&d, &e, &f);  // behind: hidden
  int w = 0, h = 0;
  const uint32_t *pic = grPicture(&w, &h);
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Vertex y counts up from the bottom and picture rows down from the top: y 10 is row 480 - 1 -
  // 10 = 469.
  EXPECT_EQ(pic[size_t(h - 1 - 10) * w + 10], 0xFFFF0000u) << "lower left, near and opaque";
  EXPECT_EQ(pic[size_t(h - 1 - 10) * w + 200], 0x00202040u) << "clear colour outside";
  // Farther and half transparent elsewhere: about 63 % fog, then blended
  // half over the fog-coloured background.
  GrVertex g = v(300, 300, 2000, 128), i = v(400, 300, 2000, 128), j = v(300, 400, 2000, 128);
  guDrawTriangleWithClip(&g, &i, &j);
  pic = grPicture(&w, &h);  // drawn by now, whatever the thread count
  uint32_t px = pic[size_t(h - 1 - 310) * w + 310];
  // At w 2000 and density 1/2000 the fog is 1 - 1/e, about 0.632. Red becomes 255 * 0.368 + 32 *
  // 0.632, about 114, and blending at 128/255 over the background's 32 gives about 73.
  double fog = 1 - std::exp(-1.0);
  double red = 255 * (1 - fog) + 32 * fog;
  EXPECT_NEAR(int((px >> 16) & 255), red * 128 / 255 + 32 * 127 / 255.0, 2.5);
  EXPECT_NEAR(int(px & 255), 64 * fog * 128 / 255 + 64 * 127 / 255.0, 2.5);
  // Alpha is blended with factors one and zero, so the source's 128 is stored unchanged; blended
  // like the colours it would come out near 64.
  EXPECT_EQ(px >> 24, 128u);
}

}  // namespace
