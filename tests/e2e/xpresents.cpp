// xpresents PHASE...: opens the SDL backend's display window for a 640 x
// 480 picture and presents pictures through it as fast as it lets them go,
// one second for each phase. A phase is VSYNC:PATH, VSYNC 1 or 0 as a
// frame asks for the retrace (or not), PATH copy (displayPresent) or
// buffer (displayBuffer, then displayPresentBuffer). Prints one line a
// phase: "vsync=V path=P presents=N renderer_vsync=F", N the presents in
// the phase's second, F 1 when the renderer reports that it waits for the
// retrace.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "backend/sdl_internal.h"
#include "compat/backend.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xpresents VSYNC:PATH...\n");
    return 2;
  }
  if (!bk::init() || !bk::displayOpen(640, 480, false)) return 1;
  std::vector<uint32_t> picture(640 * 480, 0x336699);
  for (int i = 1; i < argc; i++) {
    const bool vsync = argv[i][0] == '1', buffer = std::strcmp(argv[i] + 1, ":buffer") == 0;
    if (!buffer && std::strcmp(argv[i] + 1, ":copy") != 0) {
      std::fprintf(stderr, "xpresents: %s is not VSYNC:copy or VSYNC:buffer\n", argv[i]);
      return 2;
    }
    int presents = 0;
    const uint64_t start = SDL_GetTicks64();
    while (SDL_GetTicks64() - start < 1000) {
      bk::pumpEvents();
      for (bk::Event e; bk::pollEvent(&e);) {
      }
      int pitch = 0;
      uint32_t *shown = buffer ? bk::displayBuffer(640, 480, &pitch) : nullptr;
      if (buffer && !shown) {
        std::fprintf(stderr, "xpresents: the display gives no buffer\n");
        return 1;
      }
      if (shown) {
        for (int y = 0; y < 480; y++) std::memcpy(shown + size_t(y) * size_t(pitch), &picture[size_t(y) * 640], 640 * 4);
        bk::displayPresentBuffer(vsync);
      } else {
        bk::displayPresent(picture.data(), 640, 480, vsync);
      }
      presents++;
    }
    SDL_RendererInfo info;
    const bool waits = SDL_GetRendererInfo(SDL_GetRenderer(bk::sdl::g_display), &info) == 0 &&
                       (info.flags & SDL_RENDERER_PRESENTVSYNC);
    std::printf("vsync=%d path=%s presents=%d renderer_vsync=%d\n", vsync, buffer ? "buffer" : "copy", presents,
                waits ? 1 : 0);
  }
  bk::displayClose(picture.data(), 640, 480);
  return 0;
}
