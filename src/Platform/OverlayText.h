#pragma once
// The lines a window shows over the picture, in one order for every window
// backend: "Paused", the scene's own (a round's end), then the display's
// notice (a saved screenshot). Only what is shown gets them: the frames,
// captures and traces never hold them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// How long a notice of the display's own stays shown.
inline constexpr uint32_t NoticeMs = 3000;

// The lines joined with "\n"; "" when there is nothing to show.
std::string OverlayText(bool paused, const std::string& sceneText, const std::string& noticeText);

// The line (UTF-8) in pieces that each measure at most maxWidth by widthOf,
// so a long path fits over the picture whole: broken after a blank or a
// folder's separator where one fits, else between two characters. A piece
// holds one character at least, and loses the blanks it ends in.
std::vector<std::string> BreakLine(const std::string& line, int maxWidth,
                                   const std::function<int(const std::string&)>& widthOf);

}  // namespace Platform
