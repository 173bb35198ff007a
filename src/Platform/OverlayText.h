#pragma once
// The lines a window shows over the picture, in one order for every window
// backend: "Paused", the scene's own (a round's end), then the display's
// notice (a saved screenshot). Only what is shown gets them: the frames,
// captures and traces never hold them.

#include <cstdint>
#include <string>

namespace Platform {

// How long a notice of the display's own stays shown.
inline constexpr uint32_t NoticeMs = 3000;

// The lines joined with "\n"; "" when there is nothing to show.
std::string OverlayText(bool paused, const std::string& sceneText, const std::string& noticeText);

}  // namespace Platform
