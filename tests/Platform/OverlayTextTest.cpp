// The lines over the picture: a line too wide for the picture is broken
// where a reader expects it (after a folder's separator or a blank), and
// nothing of it is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/OverlayText.h"

namespace {

using Pieces = std::vector<std::string>;

// Ten pixels a character, as UTF-8 counts them.
int TenACharacter(const std::string& text) {
    // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a
    // character. The two bytes C3 A9 are thus one character, 10 pixels wide.
    int characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 10 * characters;
}

// The width comes from a function handed to BreakLine, so the cases need no font and maxWidth / 10
// is the number of characters that fit.
TEST(OverlayTextTest, ALongLineBreaksWhereItCanAndKeepsEveryCharacter) {
    struct Case {
        const char* what;
        std::string line;
        int maxWidth;
        Pieces want;
    };
    // The last break that fits wins. At 300, "Saved to /home/alexandra/" has 25 characters and
    // "Pictures/" would make 34, so the line breaks before it. A width met exactly still fits, as
    // "Pictures\x.png" does with 14 characters at 140. All three blanks at a break are dropped.
    const Case cases[] = {
        {"a line that fits stays whole", "Ship lost", 90, {"Ship lost"}},
        {"a path breaks after its separators",
         "Saved to /home/alexandra/Pictures/lumaris-20270103-195904.png",
         300,
         {"Saved to /home/alexandra/", "Pictures/", "lumaris-20270103-195904.png"}},
        {"a blank at the break is dropped", "Enter: play again   Esc: quit", 200, {"Enter: play again", "Esc: quit"}},
        {"Windows separators too", "C:\\Users\\Ann\\Pictures\\x.png", 140, {"C:\\Users\\Ann\\", "Pictures\\x.png"}},
        {"no break: between characters", "lumaris-20270103.png", 80, {"lumaris-", "20270103", ".png"}},
        {"a character is never split", "\xc3\xa9t\xc3\xa9 \xc3\xa0", 20, {"\xc3\xa9t", "\xc3\xa9", "\xc3\xa0"}},
        {"too narrow for one: one a piece", "ab", 5, {"a", "b"}},
        {"nothing to break", "", 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pieces pieces = Platform::BreakLine(c.line, c.maxWidth, TenACharacter);
        EXPECT_EQ(pieces, c.want);
        for (const std::string& piece : pieces) {
            // A single byte may be wider than the limit: at 5 pixels "a" still gets its own piece,
            // since a piece holds at least one character.
            if (piece.size() > 1) {
                EXPECT_LE(TenACharacter(piece), c.maxWidth) << piece;
            }
        }
    }
}

TEST(OverlayTextTest, LinesComeInOneOrder) {
    // Empty parts add no line of their own, so no stray newline appears before, between or after
    // the others.
    EXPECT_EQ(Platform::OverlayText(false, "", ""), "");
    EXPECT_EQ(Platform::OverlayText(true, "Ship lost", "Screenshot saved to x.png"),
              "Paused\nShip lost\nScreenshot saved to x.png");
    EXPECT_EQ(Platform::OverlayText(false, "", "Screenshot saved to x.png"), "Screenshot saved to x.png");
}

}  // namespace
