// Picture sizes as the user writes them: "native" or "WxH".
#pragma once

// Each side of a picture lies in this range (the upper bound keeps the
// buffers of one picture under a gigabyte).
constexpr int kMinPictureSide = 16, kMaxPictureSide = 8192;

// Reads "WxH" (or "WXH") into *w, *h, or "native" as 0 x 0. False, with
// nothing written, for anything else or a side outside the range.
bool parseResolution(const char *text, int *w, int *h);

// The largest size within avail_w x avail_h with the aspect of
// screen_w x screen_h (so that the picture is not stretched), in the range
// of a side; false when the space is too small or not known (a side <= 0).
bool fitScreenAspect(int availW, int availH, int screenW, int screenH, int *w, int *h);
