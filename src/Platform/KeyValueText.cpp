/*
 * Splits settings text into numbered key and value pairs, dropping comments and blank lines. The
 * first bad line discards all pairs and is reported with its number and reason, so a caller gets
 * either the whole text or an error.
 */
#include "Platform/KeyValueText.h"

namespace Platform {

namespace {

// Control characters other than the blanks mean a file that is not text
// (a picture saved under the name, say).
bool IsText(const std::string& line) {
    for (unsigned char c : line)
        if (c < 0x20 && c != '\t' && c != '\r') return false;
    return true;
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
    const char* blank = " \t\r";
    size_t first = text.find_first_not_of(blank);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

KeyValueText ParseKeyValueText(const std::string& text) {
    KeyValueText parsed;
    // Some Windows editors begin a UTF-8 file with a byte order mark.
    const std::string bom = "\xEF\xBB\xBF";
    size_t start = text.rfind(bom, 0) == 0 ? bom.size() : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string content = text.substr(start, end - start);
        start = end + 1;
        const int line = ++parsed.lineCount;
        // After an error the loop goes on only to finish lineCount.
        if (parsed.errorLine != 0) continue;
        if (size_t comment = content.find('#'); comment != std::string::npos) content.resize(comment);
        content = TrimBlanks(content);
        if (content.empty()) continue;
        size_t equals = content.find('=');
        // Without an '=' the position is npos and the key is the whole line, so that case is
        // tested before the empty key.
        std::string key = TrimBlanks(content.substr(0, equals));
        if (!IsText(content))
            parsed.error = "not a line of text";
        else if (equals == std::string::npos)
            parsed.error = "no '=' in the line";
        else if (key.empty())
            parsed.error = "no key before '='";
        if (!parsed.error.empty()) {
            parsed.errorLine = line;
            parsed.lines.clear();
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c", and "a=" gives an
        // empty value.
        parsed.lines.push_back({line, key, TrimBlanks(content.substr(equals + 1))});
    }
    return parsed;
}

}  // namespace Platform
