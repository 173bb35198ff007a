/*
 * Turns a window's rectangle into a few `key = value` lines and back, and carries that text to and
 * from disk. Recalling reads a bounded file, parses it strictly and then checks the rectangle
 * against the displays present now; remembering writes the text to a temporary file and renames it
 * into place. One table of fields drives both the parser and the writer, so a key added there is
 * read, required and written alike. Failures come back as an empty result or false, with a note
 * where the user should be told.
 */
#include "Platform/WindowMemory.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Formats/WholeFile.h"
#include "Host/Host.h"
#include "Platform/KeyValueText.h"

namespace Platform {

namespace {

// A window beyond this on any side is no desktop's.
constexpr int32_t MaxCoordinate = 16384;
// The file is a few short lines; anything much larger is not ours.
constexpr size_t MaxFileBytes = 4096;

// The whole text must be the number: from_chars skips no leading blanks and takes no plus sign,
// and stopping before the end refuses "12px". A value too large for 32 bits comes back as an
// error, not wrapped.
std::optional<int32_t> Number(const std::string& text, int32_t low, int32_t high) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    std::from_chars_result read = std::from_chars(text.data(), end, value);
    if (text.empty() || read.ec != std::errc() || read.ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

// Where each key's value goes, and the values it may take.
struct Field {
    const char* key;
    int32_t ScreenRect::*member;
    int32_t low;
};
// The order here is the order of the written lines and the index into the parser's seen flags. x
// and y may be negative, as a display can lie left of or above the desktop's origin; a size starts
// at 1.
constexpr Field Fields[] = {{"x", &ScreenRect::x, -MaxCoordinate},
                            {"y", &ScreenRect::y, -MaxCoordinate},
                            {"width", &ScreenRect::width, 1},
                            {"height", &ScreenRect::height, 1}};

WindowMemoryParse Failure(int line, std::string why) { return {std::nullopt, line, std::move(why)}; }

}  // namespace

// Keys may come in any order, but each must appear exactly once; the first problem found ends the
// parse.
WindowMemoryParse ParseWindowMemory(const std::string& text) {
    KeyValueText lines = ParseKeyValueText(text);
    if (lines.errorLine != 0) return Failure(lines.errorLine, lines.error);
    ScreenRect place;
    bool seen[std::size(Fields)] = {};
    for (const KeyValueLine& line : lines.lines) {
        size_t field = 0;
        while (field < std::size(Fields) && line.key != Fields[field].key) ++field;
        if (field == std::size(Fields)) return Failure(line.line, "unknown key '" + line.key + "'");
        if (seen[field]) return Failure(line.line, "'" + line.key + "' given twice");
        std::optional<int32_t> number = Number(line.value, Fields[field].low, MaxCoordinate);
        if (!number) return Failure(line.line, "'" + line.key + "' is not a whole number in its range");
        place.*Fields[field].member = *number;
        seen[field] = true;
    }
    // A missing key has no line of its own, so the line count stands in for it.
    for (size_t field = 0; field < std::size(Fields); ++field)
        if (!seen[field]) return Failure(lines.lineCount, std::string("no '") + Fields[field].key + "'");
    return {place, 0, {}};
}

std::string WindowMemoryText(const ScreenRect& place) {
    std::string text = "# The window's place and size, kept when a run in a window ends.\n";
    for (const Field& field : Fields)
        text += std::string(field.key) + " = " + std::to_string(place.*field.member) + "\n";
    return text;
}

// With a display at 0,0 of 1920x1080, a window 800 wide at x 1200 ends at 2000 and is refused
// under Program; under Desktop it is tried at x 0, ends at 800 and fits. A window spanning two
// displays fits neither.
bool FitsADisplay(const ScreenRect& place, const std::vector<ScreenRect>& displays, WindowPlacer placer) {
    for (const ScreenRect& display : displays) {
        // Placed by the desktop, the window may be anywhere: at best the display's corner.
        int32_t x = placer == WindowPlacer::Desktop ? display.x : place.x;
        int32_t y = placer == WindowPlacer::Desktop ? display.y : place.y;
        // 64-bit sums: the edges of a far-off rectangle overflow no int.
        int64_t right = int64_t(x) + place.width, bottom = int64_t(y) + place.height;
        if (place.width > 0 && place.height > 0 && x >= display.x && y >= display.y &&
            right <= int64_t(display.x) + display.width && bottom <= int64_t(display.y) + display.height)
            return true;
    }
    return false;
}

std::string WindowMemoryPath() {
    const std::string folder = UserStateFolder();
    return folder.empty() ? folder : Utf8Of(PathFromUtf8(folder) / "window.conf");
}

std::optional<ScreenRect> RecallWindowPlace(const std::string& path, const std::vector<ScreenRect>& displays,
                                            WindowPlacer placer, std::string& note) {
    if (path.empty()) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, MaxFileBytes, FileKinds::RegularOnly);
    if (!bytes) return std::nullopt;
    WindowMemoryParse parsed = ParseWindowMemory(std::string(bytes->begin(), bytes->end()));
    if (!parsed.place) {
        note = "lumaris: " + path + ":" + std::to_string(parsed.line) + ": " + parsed.error +
               "; the window opens at its default place";
        return std::nullopt;
    }
    // The file is well formed here, so a place that no longer fits is dropped without a note.
    if (!FitsADisplay(*parsed.place, displays, placer)) return std::nullopt;
    return parsed.place;
}

bool RememberWindowPlace(const std::string& path, const ScreenRect& place, std::string& note) {
    if (path.empty()) return false;
    const std::filesystem::path target = PathFromUtf8(path);
    // The process id keeps two running copies from writing the same temporary file, and the shared
    // folder lets the rename replace the target in one step.
    const std::filesystem::path temporary = PathFromUtf8(path + ".tmp" + std::to_string(ProcessId()));
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    bool written = false;
    if (!error) {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << WindowMemoryText(place);
        // Closed before the check, since buffered text may reach the disk only now and a full disk
        // would show up here.
        file.close();
        written = !file.fail();
        if (!written) error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    }
    if (written) std::filesystem::rename(temporary, target, error);
    if (!written || error) {
        std::error_code ignored;
        // Removal has its own error code, so the note below still gives the first failure's
        // reason.
        std::filesystem::remove(temporary, ignored);
        note = "lumaris: the window's place is not remembered: " + path + ": " + error.message();
        return false;
    }
    return true;
}

}  // namespace Platform
