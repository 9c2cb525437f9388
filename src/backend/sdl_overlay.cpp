// The SDL2 backend's text over the picture: a line at the picture's top
// left, a line at its top in the middle across (clear of the object the
// camera follows, at the picture's centre), lines in its middle and a box
// of lines over them all (the key help),
// white on a dark, half-transparent ground; and a crosshair in the
// picture's middle, white edged in black. It is drawn into the display
// window after the picture, at the window's own pixels in a font sized to
// the window, and never into the picture itself: screenshots and the
// runner's frames hold the picture alone.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compat/backend.h"
#include "backend/sdl_internal.h"

namespace {

// One piece of text as the game last set it, and its texture, made again
// only when the text or the font's size has changed.
struct Block {
  std::string text;
  SDL_Texture *texture = nullptr;
  int w = 0, h = 0;
};
enum { kCorner, kTop, kCentre, kPanel, kBlocks };
Block g_blocks[kBlocks];

TTF_Font *g_font = nullptr;
int g_fontSize = 0;
bool g_crosshair = false;

// A line is a thirty-second of the window's height, within readable bounds.
const int kLinesPerWindow = 32, kMinFontSize = 12, kMaxFontSize = 48;
const Uint8 kGroundAlpha = 176;
const SDL_Color kWhite = {255, 255, 255, 255};
// The crosshair's arms, their gap at the middle and their width, in
// parts of the picture's height; the black edge around them, in pixels.
const int kArmParts = 32, kGapParts = 96, kWidthParts = 240, kEdge = 1;

void forget(Block &b) {
  if (b.texture) SDL_DestroyTexture(b.texture);
  b.texture = nullptr;
  b.w = b.h = 0;
}

// The lines of b's text on their ground, with a margin of half a line.
void make(SDL_Renderer *r, Block &b) {
  forget(b);
  if (b.text.empty() || !g_font) return;
  const int skip = TTF_FontLineSkip(g_font), margin = skip / 2;
  std::vector<SDL_Surface *> lines;
  int width = 0;
  for (size_t start = 0; start <= b.text.size();) {
    size_t end = std::min(b.text.find('\n', start), b.text.size());
    const std::string line = b.text.substr(start, end - start);
    SDL_Surface *s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(g_font, line.c_str(), kWhite);
    if (s) width = std::max(width, s->w);
    lines.push_back(s);
    start = end + 1;
  }
  const int height = skip * int(lines.size());
  SDL_Surface *all =
      SDL_CreateRGBSurfaceWithFormat(0, width + 2 * margin, height + 2 * margin, 32, SDL_PIXELFORMAT_ARGB8888);
  if (all) {
    SDL_FillRect(all, nullptr, SDL_MapRGBA(all->format, 0, 0, 0, kGroundAlpha));
    int y = margin;
    for (SDL_Surface *s : lines) {
      if (s) {
        SDL_Rect at = {margin, y, s->w, s->h};
        SDL_BlitSurface(s, nullptr, all, &at);
      }
      y += skip;
    }
    b.texture = SDL_CreateTextureFromSurface(r, all);
    if (b.texture) {
      SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(b.texture, SDL_ScaleModeLinear);  // when drawn smaller to fit
      b.w = all->w;
      b.h = all->h;
    }
    SDL_FreeSurface(all);
  }
  for (SDL_Surface *s : lines)
    if (s) SDL_FreeSurface(s);
}

void closeFont() {
  if (g_font) TTF_CloseFont(g_font);
  g_font = nullptr;
  g_fontSize = 0;
}

// Four arms around the picture's middle (px, py, pw, ph in the window's
// pixels), each a white bar on a black one a little larger.
void drawCrosshair(SDL_Renderer *r, int px, int py, int pw, int ph) {
  const int arm = std::max(4, ph / kArmParts), gap = std::max(2, ph / kGapParts);
  const int width = std::max(1, ph / kWidthParts);
  const int cx = px + pw / 2, cy = py + ph / 2, half = width / 2;
  const SDL_Rect arms[] = {{cx - gap - arm, cy - half, arm, width},
                           {cx + gap, cy - half, arm, width},
                           {cx - half, cy - gap - arm, width, arm},
                           {cx - half, cy + gap, width, arm}};
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  for (const SDL_Rect &a : arms) {
    const SDL_Rect edged = {a.x - kEdge, a.y - kEdge, a.w + 2 * kEdge, a.h + 2 * kEdge};
    SDL_RenderFillRect(r, &edged);
  }
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  for (const SDL_Rect &a : arms) SDL_RenderFillRect(r, &a);
}

void set(Block &b, const char *text) {
  const std::string t = text ? text : "";
  if (t == b.text) return;
  b.text = t;
  forget(b);  // made again at the next draw
}

}  // namespace

namespace bk::sdl {

void drawOverlay(SDL_Renderer *r, const SDL_Rect &area, int pictureW, int pictureH) {
  bool any = false;
  for (const Block &b : g_blocks) any = any || !b.text.empty();
  if ((!any && !g_crosshair) || pictureW <= 0 || pictureH <= 0) return;
  const int ow = area.w, oh = area.h;
  const int size = std::max(kMinFontSize, std::min(kMaxFontSize, oh / kLinesPerWindow));
  if (size != g_fontSize) {
    closeFont();
    for (Block &b : g_blocks) forget(b);
    g_font = openFont(size);
    g_fontSize = size;
  }
  for (Block &b : g_blocks)
    if (!b.texture && !b.text.empty()) make(r, b);

  // The window's own pixels for the text; the picture's letterbox in its
  // area as the logical size (if any) puts it, to place the text on the
  // picture.
  int logicalW = 0, logicalH = 0;
  SDL_RenderGetLogicalSize(r, &logicalW, &logicalH);
  SDL_RenderSetLogicalSize(r, 0, 0);
  const double scale = std::min(double(ow) / pictureW, double(oh) / pictureH);
  const int pw = int(pictureW * scale), ph = int(pictureH * scale);
  const int px = area.x + (ow - pw) / 2, py = area.y + (oh - ph) / 2, margin = size / 2;
  if (g_crosshair) drawCrosshair(r, px, py, pw, ph);  // under the text
  const Block &corner = g_blocks[kCorner];
  if (corner.texture) {
    SDL_Rect at = {px + margin, py + margin, corner.w, corner.h};
    SDL_RenderCopy(r, corner.texture, nullptr, &at);
  }
  const Block &top = g_blocks[kTop];
  if (top.texture) {
    SDL_Rect at = {std::max(area.x, px + (pw - top.w) / 2), py + margin, top.w, top.h};
    SDL_RenderCopy(r, top.texture, nullptr, &at);
  }
  // A block larger than the picture's area (the key help in a small
  // window) is drawn smaller, so that all of it shows.
  for (int i : {int(kCentre), int(kPanel)}) {
    const Block &b = g_blocks[i];
    if (!b.texture) continue;
    const double fit = std::min({1.0, double(ow) / b.w, double(oh) / b.h});
    const int w = int(b.w * fit), h = int(b.h * fit);
    SDL_Rect at = {std::max(area.x, px + (pw - w) / 2), std::max(area.y, py + (ph - h) / 2), w, h};
    SDL_RenderCopy(r, b.texture, nullptr, &at);
  }
  if (logicalW > 0) SDL_RenderSetLogicalSize(r, logicalW, logicalH);
}

void closeOverlay() {
  for (Block &b : g_blocks) forget(b);
  closeFont();
}

}  // namespace bk::sdl

namespace bk {

void displayOverlay(const char *corner, const char *top, const char *centre, const char *panel) {
  set(g_blocks[kCorner], corner);
  set(g_blocks[kTop], top);
  set(g_blocks[kCentre], centre);
  set(g_blocks[kPanel], panel);
}

void displayCrosshair(bool shown) { g_crosshair = shown; }

}  // namespace bk
