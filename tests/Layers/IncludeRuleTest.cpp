// The layers are a rule the build enforces: every #include in src/ is
// checked against the layer table in HACKING.md, so the document and the
// code cannot drift apart, and an include of a layer above fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the table. A file belongs to the row when its path starts with one of the folders;
// the name serves the failure messages, and everything makes the allowed list irrelevant.
struct Layer {
    std::string name;
    std::vector<std::string> folders;  // "src/Platform/", or one file: "src/Lumaris.cpp"
    std::vector<std::string> allowed;  // "Platform/" (a folder) or "MainUnt7/BasicView.h" (one file)
    bool everything = false;
};

// Paths use forward slashes on each platform, because they are compared as plain text with the
// table's folders.
struct SourceFile {
    std::string path;  // from the repository's root: "src/Platform/Input.h"
    std::string text;
};

// Only a backend includes its platform's headers, and only its own platform's.
struct PlatformHeader {
    const char* prefix;
    const char* owner;
};
// The prefix is matched against the start of the name between the angle brackets, so "SDL" covers
// both <SDL.h> and <SDL2/SDL.h>. The owner is matched against the start of the including file's
// path.
constexpr PlatformHeader PlatformHeaders[] = {
    {"SDL", "src/Backends/Sdl/"},
    {"X11/", "src/Backends/Sdl/"},
    {"emscripten", "src/Backends/Web/"},
};

// A file that cannot be opened gives an empty string, not an error. For HACKING.md that means no
// layers, which the first test asserts against.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Dropping the first character removes the leading bar, so the row must not be empty. "| a | b |"
// gives "a" and "b": the closing bar ends the last cell and adds no empty one after it.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row.substr(1));
    while (std::getline(in, cell, '|')) {
        // A blank cell has no first non-space, so it must be caught before the length is worked
        // out from the two positions.
        const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return cells;
}

// Takes the names between backticks and ignores the words around them: "`Platform/` and
// `Formats/`" gives two names. A name is at least one character long.
std::vector<std::string> Quoted(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex quoted("`([^`]+)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

// The table under "## Layers": layer, folder, library, may include.
std::vector<Layer> ParseLayerTable(const std::string& markdown) {
    std::vector<Layer> layers;
    // A missing heading makes find return npos, on which substr would throw; the min turns that
    // into an empty text and so an empty table.
    std::istringstream in(markdown.substr(std::min(markdown.find("## Layers"), markdown.size())));
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        // Text between the heading and the table is skipped. Once a row has been seen, the first
        // line that is not a row ends the table, so a later table in the document is not read.
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        const std::vector<std::string> cells = Cells(line);
        // The size is tested first because cells[1] and cells[3] are read without another check.
        if (cells.size() < 4 || cells[1].find("`src/") == std::string::npos) continue;  // the head and its rule
        Layer layer{cells[0], Quoted(cells[1]), {}, cells[3].find("everything") != std::string::npos};
        // Names without a slash are no paths and are left out. This also means an allowed name is
        // never empty, which Allowed needs when it looks at the last character.
        for (const std::string& name : Quoted(cells[3]))
            if (name.find('/') != std::string::npos) layer.allowed.push_back(name);
        layers.push_back(layer);
    }
    return layers;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The layer and the folder of it a file lies in; the longest folder wins.
const Layer* LayerOf(const std::vector<Layer>& layers, const std::string& path, std::string& folder) {
    // The folder is both input and result: its length is the one to beat, so the caller must pass
    // it empty. The returned pointer points into the layers and lasts as long as they do.
    const Layer* found = nullptr;
    for (const Layer& layer : layers)
        for (const std::string& f : layer.folders)
            if (StartsWith(path, f) && f.size() > folder.size()) {
                // For "src/Backends/Sdl/SdlKeys.h", a folder "src/Backends/Sdl/" of 17 characters
                // beats "src/Backends/" of 13, whichever row comes first.
                found = &layer;
                folder = f;
            }
    return found;
}

// Includes are written relative to src/, hence the prefix added before the comparison. Just the
// file's own folder comes free: where a layer has several folders, one may include another only if
// the table says so.
bool Allowed(const Layer& layer, const std::string& ownFolder, const std::string& included) {
    if (layer.everything || StartsWith("src/" + included, ownFolder)) return true;
    return std::any_of(layer.allowed.begin(), layer.allowed.end(), [&](const std::string& name) {
        // The final slash decides the kind of match. "MainUnt7/BasicView.h" lets in that one
        // header and not "MainUnt7/MainUnt7.h", while "MainUnt7/" would let in both.
        return name.back() == '/' ? StartsWith(included, name) : included == name;
    });
}

// One line for each include that breaks the table's rule.
std::vector<std::string> Violations(const std::vector<Layer>& layers, const std::vector<SourceFile>& files) {
    // Group 1 is the opening delimiter, group 2 the name. Lines are matched as text with no
    // preprocessing, so an include inside an inactive #if counts too.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> found;
    for (const SourceFile& file : files) {
        std::string folder;
        const Layer* layer = LayerOf(layers, file.path, folder);
        // Such a file is reported once and its includes are not looked at, so it breaks the rule
        // even if it includes nothing.
        if (layer == nullptr) {
            found.push_back(file.path + ": in no layer of HACKING.md's table");
            continue;
        }
        std::istringstream in(file.text);
        std::string line;
        // The count is raised in the loop's head so that lines skipped by continue are numbered
        // too.
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            const std::string where = file.path + ":" + std::to_string(number) + ": ";
            const std::string included = match[2];
            // Angle brackets are held to the platform headers alone, so <vector> passes
            // everywhere. The layer is not asked here: even one that may include everything cannot
            // take another backend's platform header.
            if (match[1] == "<") {
                for (const PlatformHeader& header : PlatformHeaders)
                    if (StartsWith(included, header.prefix) && !StartsWith(file.path, header.owner))
                        found.push_back(where + "<" + included + "> belongs to " + header.owner + " alone");
            } else if (!Allowed(*layer, folder, included)) {
                found.push_back(where + "\"" + included + "\": " + folder + " (" + layer->name +
                                ") may not include it; see HACKING.md's layer table");
            }
        }
    }
    return found;
}

std::vector<Layer> TheTable() { return ParseLayerTable(ReadFile(LUMARIS_SOURCE_DIR "/HACKING.md")); }

// Joined into one text so that a failed comparison with "" prints the violations themselves, one
// to a line.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(IncludeRuleTest, EveryIncludeInSrcKeepsToTheLayerTable) {
    const std::vector<Layer> layers = TheTable();
    // Without this stop, a renamed heading would show up as a complaint about each source file.
    ASSERT_FALSE(layers.empty()) << "no layer table under \"## Layers\" in HACKING.md";
    std::vector<SourceFile> files;
    const std::filesystem::path root(LUMARIS_SOURCE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back({entry.path().lexically_relative(root).generic_string(), ReadFile(entry.path())});
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    // No files would mean no violations, and the test would pass having checked nothing.
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(Lines(Violations(layers, files)), "");
}

// The table itself holds the walls: an include of a layer above, of the part
// of the form the scene must not see, or of another backend is refused.
TEST(IncludeRuleTest, TheTableRefusesWhatCrossesALayer) {
    // The file is a path that need not exist on disk: its text is made up from the include line.
    struct Case {
        const char* file;
        const char* include;
        bool allowed;
    };
    const Case cases[] = {
        {"src/Platform/Gdi.cpp", "#include \"Formats/BmpDecoder.h\"", true},
        {"src/Platform/Gdi.cpp", "#include \"Platform/Gdi.h\"", true},
        {"src/Platform/Gdi.cpp", "#include \"DDraw/DDraw.h\"", false},
        {"src/Formats/Png.cpp", "#include \"Platform/Types.h\"", false},
        {"src/DDraw/DDraw.cpp", "#include \"DDUtils/DDUtils.h\"", false},
        {"src/Subunit7/Ships.cpp", "#include \"MainUnt7/BasicView.h\"", true},
        {"src/Subunit7/Ships.cpp", "#include \"MainUnt7/MainUnt7.h\"", false},
        {"src/Subunit7/Ships.cpp", "#include \"Platform/Forms.h\"", false},
        {"src/Backends/Headless/HeadlessBackend.cpp", "#include \"Platform/Backends.h\"", true},
        {"src/Backends/Headless/HeadlessBackend.cpp", "#include \"Backends/Sdl/SdlBackend.h\"", false},
        {"src/Backends/Headless/HeadlessBackend.cpp", "#include \"DDraw/DDraw.h\"", false},
        {"src/Run/Program.cpp", "#include \"MainUnt7/MainUnt7.h\"", true},
        {"src/Run/Program.cpp", "#include \"Backends/Headless/HeadlessBackend.h\"", false},
        {"src/Lumaris.cpp", "#include \"Backends/Sdl/SdlBackend.h\"", true},
        {"src/Backends/Sdl/SdlKeys.h", "#include <SDL.h>", true},
        {"src/Backends/Web/WebBackend.cpp", "#include <SDL.h>", false},
        {"src/Platform/Input.cpp", "#include <X11/Xlib.h>", false},
        {"src/Backends/Web/WebBackend.cpp", "#include <emscripten.h>", true},
        {"src/Unknown/Thing.cpp", "#include <cstdint>", false},  // a folder the table does not name
    };
    // The real table is used, so loosening a row in HACKING.md can fail a case here even while
    // src/ still keeps to the rule.
    const std::vector<Layer> layers = TheTable();
    for (const Case& c : cases)
        EXPECT_EQ(Violations(layers, {{c.file, std::string("// a file\n") + c.include + "\n"}}).empty(), c.allowed)
            << c.file << ": " << c.include;
}

}  // namespace
