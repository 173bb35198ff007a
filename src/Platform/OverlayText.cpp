/*
 * Joins the overlay's lines into one text and cuts a line into pieces that fit a width: BreakLine
 * asks NextPieceLength for one byte count after another and trims each piece itself.
 */
#include "Platform/OverlayText.h"

namespace Platform {

namespace {

bool BreaksAfter(char c) { return c == ' ' || c == '/' || c == '\\'; }

// A UTF-8 continuation byte: no character starts there.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A piece of blanks alone keeps one of them, so trimming doesn't turn it empty.
std::string WithoutTrailingBlanks(std::string piece) {
    while (piece.size() > 1 && piece.back() == ' ') piece.pop_back();
    return piece;
}

// How many bytes of rest the next piece takes.
size_t NextPieceLength(const std::string& rest, int maxWidth, const std::function<int(const std::string&)>& widthOf) {
    // With widthOf counting characters and maxWidth 5, "ab cd ef" gives 6: the blank after "cd" is
    // trimmed before measuring, so it still fits and becomes the last break.
    size_t lastBreak = 0, lastCharacter = 0;
    for (size_t end = 1; end <= rest.size(); ++end) {
        if (end < rest.size() && Continues(rest[end])) continue;
        if (widthOf(WithoutTrailingBlanks(rest.substr(0, end))) > maxWidth) break;
        lastCharacter = end;
        if (BreaksAfter(rest[end - 1])) lastBreak = end;
    }
    if (lastCharacter == rest.size()) return rest.size();
    if (lastBreak > 0) return lastBreak;
    if (lastCharacter > 0) return lastCharacter;
    // Not even one character fits: it goes alone.
    size_t end = 1;
    while (end < rest.size() && Continues(rest[end])) ++end;
    return end;
}

}  // namespace

std::string OverlayText(bool paused, const std::string& sceneText, const std::string& noticeText) {
    std::string text = paused ? "Paused" : "";
    for (const std::string* line : {&sceneText, &noticeText})
        if (!line->empty()) text += (text.empty() ? "" : "\n") + *line;
    return text;
}

std::vector<std::string> BreakLine(const std::string& line, int maxWidth,
                                   const std::function<int(const std::string&)>& widthOf) {
    std::vector<std::string> pieces;
    for (size_t start = 0; start < line.size();) {
        const size_t length = NextPieceLength(line.substr(start), maxWidth, widthOf);
        pieces.push_back(WithoutTrailingBlanks(line.substr(start, length)));
        // Moves on by the untrimmed length, which is at least 1, so the loop ends; blanks left at
        // the cut are dropped instead of opening the next piece.
        start += length;
        while (start < line.size() && line[start] == ' ') ++start;
    }
    return pieces;
}

}  // namespace Platform
