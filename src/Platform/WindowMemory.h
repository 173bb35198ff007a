#pragma once
// The window's place and size between runs: a small `key = value` file in
// the user's state folder, written when a run in a window ends and read at
// the next start in a window. Nothing here reaches the scene; the backend
// only moves its window with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// A window's inner area or a display's bounds, in desktop coordinates.
struct ScreenRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The file's text, or why it is not one: the line's number and the reason.
struct WindowMemoryParse {
    std::optional<ScreenRect> place;
    int line = 0;
    std::string error;
};

WindowMemoryParse ParseWindowMemory(const std::string& text);
std::string WindowMemoryText(const ScreenRect& place);

// Who puts a window where it is: the program (X11, Windows) or the window
// system alone (Wayland, where a client learns its window's size but
// never its place).
enum class WindowPlacer { Program, Desktop };

// A place is kept only when the whole window lies on one of the displays
// (one unplugged since, or a smaller mode, gives the default place). Where
// the desktop places windows the size alone must fit one of them.
bool FitsADisplay(const ScreenRect& place, const std::vector<ScreenRect>& displays, WindowPlacer placer);

// window.conf in the user's state folder (Host/Host.h's UserStateFolder:
// $XDG_STATE_HOME/lumaris, else ~/.local/state/lumaris; on Windows
// %LOCALAPPDATA%\Lumaris); empty when none is known.
std::string WindowMemoryPath();

// The remembered place when it still fits; a missing or unreadable file is
// no place, a malformed one also a one-line note (without its newline) for
// the user.
std::optional<ScreenRect> RecallWindowPlace(const std::string& path, const std::vector<ScreenRect>& displays,
                                            WindowPlacer placer, std::string& note);

// Writes a temporary file beside it and renames it over the old one, so a
// reader sees the old file or the new one whole. A failure is a one-line
// note and false; the run goes on as before.
bool RememberWindowPlace(const std::string& path, const ScreenRect& place, std::string& note);

}  // namespace Platform
