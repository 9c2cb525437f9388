/*
 * Converts between 32-bit pixel words and PNG files through libpng. writePng builds the picture in
 * a ".part" file beside the target and renames it only once all is written and closed, so a failed
 * write leaves the target as it was; readPng uses libpng's simplified interface.
 */
#include "support/png_write.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "support/regular_file.h"

bool writePng(const std::string &path, const uint32_t *pixels, int width, int height) {
  std::string tmp = path + ".part";
  FileProblem problem;
  FILE *f = CreateRegularFile(tmp.c_str(), &problem);
  if (!f) return false;  // and what is in the way (a FIFO) is left alone
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Made before setjmp, so that a longjmp skips no destructor and the row is freed on return.
  std::vector<uint8_t> row(size_t(width) * 3);
  volatile bool ok = png && info;  // survives a longjmp from libpng
  // An error inside libpng jumps back here, and the code goes on to the common cleanup with ok
  // false.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) {
      const uint32_t *src = pixels + size_t(y) * width;
      for (int x = 0; x < width; x++) {
        // 0x00112233 is stored as the bytes 11, 22, 33; the top byte is dropped.
        row[x * 3 + 0] = uint8_t(src[x] >> 16);
        row[x * 3 + 1] = uint8_t(src[x] >> 8);
        row[x * 3 + 2] = uint8_t(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose stands first so that it runs even after a failure; it also reports a failed last flush.
  ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool readPng(const std::string &path, std::vector<uint32_t> &pixels, int *width, int *height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  pixels.assign(size_t(image.width) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (auto &p : pixels) p &= 0x00FFFFFFu;
  *width = int(image.width);
  *height = int(image.height);
  return true;
}
