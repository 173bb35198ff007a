#pragma once
// PrintScreen: the shown frame, as it was given to the display, saved as a
// true-colour PNG in the user's pictures folder.

#include <cstdint>
#include <ctime>
#include <string>

#include "Platform/Backends.h"

namespace Platform::Sdl {

// $XDG_PICTURES_DIR (from the environment or the user's user-dirs.dirs),
// else ~/Pictures, else the current directory: the first that is a folder.
std::string PicturesDirectory();

// dir/lumaris-YYYYMMDD-HHMMSS.png in local time, with -2, -3 ... added
// while a file of that name exists.
std::string ScreenshotPath(const std::string& dir, std::time_t when);

// Saves the frame and prints where, with its number among the frames shown;
// a failure is printed and not fatal. notice, when given, gets a line for
// the player who sees no terminal.
bool SaveScreenshot(const DisplayFrame& frame, uint64_t frameNumber, std::string* notice = nullptr);

}  // namespace Platform::Sdl
