/*
 * Turns a text into a single-quoted printable form; the backslash is escaped too, so one in the
 * result can only begin an escape.
 */
#include "Run/Quote.h"

namespace Run {

namespace {

constexpr size_t ShownBytes = 40;

}  // namespace

std::string Quote(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < ShownBytes; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    out += '\'';
    // A text of 40 bytes gets no note, one of 41 ends with "(the first 40 of 41 bytes)".
    if (text.size() > ShownBytes)
        out += " (the first " + std::to_string(ShownBytes) + " of " + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace Run
