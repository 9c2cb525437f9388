// Writes pictures as PNG files (captures, golden images, README figures).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// pixels: 0x??RRGGBB, top row first. Returns false (and leaves no partial
// file behind) when the file cannot be written.
bool writePng(const std::string &path, const uint32_t *pixels, int width, int height);
// Reads an 8-bit RGB or RGBA PNG into 0x00RRGGBB pixels.
bool readPng(const std::string &path, std::vector<uint32_t> &pixels, int *width, int *height);
