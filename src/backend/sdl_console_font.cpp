// The console's font: the file SKYVEX_FONT names, else the monospace font
// fontconfig finds (DejaVu Sans Mono first), drawn with SDL_ttf; without
// any, the small bitmap font SDL carries, so that the console still shows
// its lines ("Hit Caps to gain keyboard usage" first of all).
#include <SDL.h>
#include <SDL_test_font.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

#include "compat/backend.h"
#include "support/regular_file.h"
#include "backend/sdl_internal.h"

namespace {

const int kPointSize = 13;

TTF_Font *g_font = nullptr;
std::string g_fontFile;  // the file g_font came from
// The built-in font's metrics until a TrueType font is opened.
int g_cell = FONT_CHARACTER_SIZE, g_height = FONT_LINE_HEIGHT, g_ascent = FONT_CHARACTER_SIZE, g_leading = 0;

// The file of the font closest to DejaVu Sans Mono among those of one
// fixed pitch (monospace, or a character-cell bitmap font); empty when
// fontconfig has none. Fonts are judged by their own spacing: the best
// match alone would carry the spacing asked for whatever the font's is.
std::string monospaceFile(FcConfig *config) {
  FcPattern *want = FcNameParse(reinterpret_cast<const FcChar8 *>("DejaVu Sans Mono,monospace:spacing=mono"));
  if (!want) return "";
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcFontSet *sorted = FcFontSort(config, want, FcFalse, nullptr, &result);
  FcPatternDestroy(want);
  if (!sorted) return "";
  std::string file;
  for (int i = 0; i < sorted->nfont && file.empty(); i++) {
    int spacing = FC_PROPORTIONAL;
    FcChar8 *path = nullptr;
    if (FcPatternGetInteger(sorted->fonts[i], FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO &&
        FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char *>(path);
  }
  FcFontSetDestroy(sorted);
  return file;
}

// The TrueType font in `path` at a size; null with the reason in *why.
// Only a regular file: a FIFO or a device named there would stop the
// program.
TTF_Font *openFontFile(const std::string &path, int size, std::string *why) {
  long long bytes = 0;
  FileProblem problem;
  FILE *file = OpenRegularFile(path.c_str(), &bytes, &problem);
  if (!file) {
    *why = problem.reason;
    return nullptr;
  }
  SDL_RWops *rw = SDL_RWFromFP(file, SDL_TRUE);  // closes the file with it
  if (!rw) std::fclose(file);
  TTF_Font *font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  if (!font) *why = TTF_GetError();
  return font;
}

// Black text on an opaque white background in the built-in font. The font
// draws through a renderer; one is made on the surface for each line, as
// the window's surface changes with its size.
void builtinText(SDL_Surface *s, int x, int y, const std::string &line) {
  SDL_Renderer *r = SDL_CreateSoftwareRenderer(s);
  if (!r) return;
  const SDL_Rect cell = {x, y, int(line.size()) * FONT_CHARACTER_SIZE, g_height};
  SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
  SDL_RenderFillRect(r, &cell);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDLTest_DrawString(r, x, y + (FONT_LINE_HEIGHT - FONT_CHARACTER_SIZE) / 2, line.c_str());
  SDLTest_CleanupTextDrawing();  // its glyphs belong to this renderer
  SDL_DestroyRenderer(r);
}

}  // namespace

namespace bk::sdl {

std::string consoleFontFile() {
  const char *chosen = SDL_getenv("SKYVEX_FONT");
  if (chosen && *chosen) return chosen;
  // A configuration of our own each time: it reads FONTCONFIG_FILE as it
  // is now, and nothing of it stays.
  FcConfig *config = FcInitLoadConfigAndFonts();
  if (!config) return "";
  const std::string file = monospaceFile(config);
  FcConfigDestroy(config);
  return file;
}

void openConsoleFont() {
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "skyvex: font library: %s; the console uses its built-in font\n", TTF_GetError());
    return;
  }
  const std::string path = consoleFontFile();
  if (path.empty()) {
    std::fputs("skyvex: no monospace font found; the console uses its built-in font\n", stderr);
    return;
  }
  std::string why;
  g_font = openFontFile(path, kPointSize, &why);
  if (!g_font) {
    std::fprintf(stderr, "skyvex: cannot open the console font %s: %s; the console uses its built-in font\n",
                 path.c_str(), why.c_str());
    return;
  }
  g_fontFile = path;
  g_height = TTF_FontHeight(g_font);
  g_ascent = TTF_FontAscent(g_font);
  int skip = TTF_FontLineSkip(g_font);
  g_leading = skip > g_height ? skip - g_height : 0;
  int adv = 0;
  if (TTF_GlyphMetrics32(g_font, 'x', nullptr, nullptr, nullptr, nullptr, &adv) == 0 && adv > 0)
    g_cell = adv;
}

TTF_Font *openFont(int size) {
  std::string why;
  return g_font ? openFontFile(g_fontFile, size, &why) : nullptr;
}

void drawConsoleText(SDL_Surface *s, int x, int y, const std::string &line) {
  if (!g_font) {
    builtinText(s, x, y, line);
    return;
  }
  SDL_Color black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
  SDL_Surface *t = TTF_RenderUTF8_Shaded(g_font, line.c_str(), black, white);
  if (!t) t = TTF_RenderText_Shaded(g_font, line.c_str(), black, white);
  if (!t) return;
  SDL_Rect dst = {x, y, t->w, t->h};
  SDL_BlitSurface(t, nullptr, s, &dst);
  SDL_FreeSurface(t);
}

}  // namespace bk::sdl

namespace bk {

void consoleFontMetrics(int *cellWidth, int *height, int *ascent, int *externalLeading) {
  *cellWidth = g_cell;
  *height = g_height;
  *ascent = g_ascent;
  *externalLeading = g_leading;
}

}  // namespace bk
