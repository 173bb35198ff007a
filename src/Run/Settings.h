#pragma once
// The settings file: the keys bound to the game's actions and the defaults
// of the display options, as `key = value` lines. The command line
// overrides what it sets; a file that is not there sets nothing.

#include <optional>
#include <string>

#include "Run/Options.h"

namespace Run {

// The settings in text: options with the file's defaults (the display
// options and the keys), or nothing with error "LINE: reason".
std::optional<Options> ParseSettings(const std::string& text, std::string& error);

// The defaults as a settings file with comments, to start one from; read
// back it gives the defaults.
std::string DefaultSettingsText();

// The settings file read when --config names none: UserSettingsFolder()'s
// lumaris.conf, or empty when there is no such place.
std::string DefaultSettingsPath();

// The options the file at path gives, or nothing with error
// "PATH:LINE: reason" (or "PATH: reason" when it cannot be read). A missing
// file gives the defaults unless mustExist.
std::optional<Options> LoadSettings(const std::string& path, bool mustExist, std::string& error);

}  // namespace Run
