#include "Platform/OverlayText.h"

namespace Platform {

std::string OverlayText(bool paused, const std::string& sceneText, const std::string& noticeText) {
    std::string text = paused ? "Paused" : "";
    for (const std::string* line : {&sceneText, &noticeText})
        if (!line->empty()) text += (text.empty() ? "" : "\n") + *line;
    return text;
}

}  // namespace Platform
