#pragma once
// The program's small settings files (the settings, the window's place):
// `key = value` lines, blanks around either ignored, `#` to the line's end a
// comment, blank lines skipped. What the keys mean is each reader's; this is
// only their one way of splitting lines.

#include <string>
#include <vector>

namespace Platform {

struct KeyValueLine {
    int line = 0;  // from 1
    std::string key;
    std::string value;
};

// The text's lines in order, or the first line that is none, with the reason.
struct KeyValueText {
    std::vector<KeyValueLine> lines;
    int lineCount = 0;  // lines in the text, the last one too when it has no newline
    int errorLine = 0;  // 0: no error
    std::string error;
};

KeyValueText ParseKeyValueText(const std::string& text);

// The text without the blanks (spaces, tabs, carriage returns) at its ends.
std::string TrimBlanks(const std::string& text);

}  // namespace Platform
