// Screenshots: the picture shown, saved as a PNG file in the user's
// pictures folder, named by the date and time it was taken.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// The folder screenshots go to, created when missing: "Skyvex" in the
// pictures folder ($XDG_PICTURES_DIR, else its entry in user-dirs.dirs,
// else ~/Pictures). Empty when there is none or it cannot be made: the
// working directory is used then.
std::string screenshotFolder();

// Saves the picture (0x00RRGGBB, top row first) as
// DIR/skyvex-YYYYMMDD-HHMMSS.png in local time, with -2, -3, ... before
// the extension when that name is taken: an existing file is never
// replaced. An empty dir means the working directory. Returns true and the
// path in *result, or false and the reason in *result.
bool saveScreenshot(const std::string &dir, std::time_t when, const uint32_t *pixels, int width,
                    int height, std::string *result);

// The screenshot key: folder and file. Returns the line that says the
// file's path or the reason it could not be written (as standard error
// has it after the program's name).
std::string takeScreenshot(const uint32_t *pixels, int width, int height);
