/*
 * Turns the text of a settings file into Options and writes the default Options back out as such a
 * text. Loading reads the file whole, splits it into key and value lines, and looks each key up
 * first among the display settings, then among the game actions. Display values go into the
 * options at once, while key and button lists are gathered per action and bound only after the
 * last line, because clashes can be judged only then. The first error ends the parse, and its
 * message gains the line number and then the path on the way out.
 */
#include "Run/Settings.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "Formats/WholeFile.h"
#include "Host/Host.h"
#include "Platform/KeyValueText.h"
#include "Run/Decimal.h"

namespace Run {

namespace {

// A settings file is a few dozen short lines; anything much larger is not one.
constexpr size_t MaxSettingsBytes = 64 * 1024;

// One display setting as a row of functions, so that parsing and the default text work from the
// same table. What text returns must be a word that set accepts, or the written defaults could not
// be read back.
struct DisplaySetting {
    const char* key;
    const char* values;  // what it takes, for the message when it gets another
    // Returns false for a value it does not take and then leaves the options as they were; the
    // caller builds the message from values.
    bool (*set)(Options&, const std::string&);
    std::string (*text)(const Options&);
};

bool SetMode(Options& o, const std::string& v) {
    if (v != "full-screen" && v != "window") return false;
    o.display = v == "window" ? DisplayMode::Window : DisplayMode::FullScreen;
    return true;
}

// A windowScale of 0 stands for auto, so "auto" stores 0 and "3" stores 3.
bool SetScale(Options& o, const std::string& v) {
    if (v == "auto") {
        o.windowScale = 0;
        return true;
    }
    std::optional<uint64_t> n = ParseDecimal(v, MaxWindowScale);
    // The digit 0 is refused here, since storing it would silently mean auto.
    if (!n || *n == 0) return false;
    o.windowScale = static_cast<uint32_t>(*n);
    return true;
}

bool SetFilter(Options& o, const std::string& v) {
    if (v != "nearest" && v != "linear") return false;
    o.scaleFilter = v == "linear" ? ScaleFilter::Linear : ScaleFilter::Nearest;
    return true;
}

bool SetIntegerScale(Options& o, const std::string& v) {
    if (v != "yes" && v != "no") return false;
    o.integerScale = v == "yes";
    return true;
}

// The word "display" is stored as the marker FpsOfDisplay; a number must lie between MinFps and
// MaxFps, both included.
bool SetFps(Options& o, const std::string& v) {
    if (v == "display") {
        o.fps = FpsOfDisplay;
        return true;
    }
    std::optional<uint64_t> n = ParseDecimal(v, MaxFps);
    if (!n || *n < MinFps) return false;
    o.fps = static_cast<uint32_t>(*n);
    return true;
}

// The values texts are written by hand, so a change to a limit such as MaxWindowScale or MinFps
// has to be repeated here and in the comments of DefaultSettingsText.
const DisplaySetting DisplaySettings[] = {
    {"mode", "full-screen or window", SetMode,
     [](const Options& o) { return std::string(o.display == DisplayMode::Window ? "window" : "full-screen"); }},
    {"scale", "auto or 1 to 16", SetScale,
     [](const Options& o) { return o.windowScale == 0 ? std::string("auto") : std::to_string(o.windowScale); }},
    {"scale-filter", "nearest or linear", SetFilter,
     [](const Options& o) { return std::string(o.scaleFilter == ScaleFilter::Linear ? "linear" : "nearest"); }},
    {"integer-scale", "yes or no", SetIntegerScale,
     [](const Options& o) { return std::string(o.integerScale ? "yes" : "no"); }},
    {"fps", "30 to 240 or display", SetFps,
     [](const Options& o) { return o.fps == FpsOfDisplay ? std::string("display") : std::to_string(o.fps); }},
};

const DisplaySetting* DisplaySettingOf(const std::string& key) {
    for (const DisplaySetting& setting : DisplaySettings)
        if (key == setting.key) return &setting;
    return nullptr;
}

// A pad's buttons are bound by "pad-" and the action's name.
constexpr const char* PadPrefix = "pad-";

// Finds the action a key names, or null. pad is set from the prefix alone, so it may be true even
// when nothing is found. An action that is not onPads is not found under its "pad-" name, which
// makes such a line an unknown setting.
const Platform::GameActionInfo* ActionNamed(const std::string& key, bool& pad) {
    pad = key.rfind(PadPrefix, 0) == 0;
    const std::string name = pad ? key.substr(std::strlen(PadPrefix)) : key;
    for (const Platform::GameActionInfo& info : Platform::GameActions())
        if (name == info.name && (!pad || info.onPads)) return &info;
    return nullptr;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The names in a value, apart by blanks or commas; none leaves an action unbound.
std::vector<std::string> NamesIn(const std::string& value) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find_first_of(" \t,", start);
        if (end == std::string::npos) end = value.size();
        // Two separators in a row give an empty stretch, which is skipped: "A, B" yields A and B,
        // with nothing for the gap between comma and blank.
        if (end > start) names.push_back(value.substr(start, end - start));
        // Steps over the separator; after the last name this goes past the size, which ends the
        // loop.
        start = end + 1;
    }
    return names;
}

// Appends to keys as it goes, so after a failure the list may hold the names before the bad one.
// An empty value succeeds with no keys, which unbinds the action.
bool ParseKeyList(const std::string& value, std::vector<int>& keys, std::string& error) {
    for (const std::string& name : NamesIn(value)) {
        std::vector<int> named = Platform::KeysNamed(name);
        if (named.empty()) {
            error = Quoted(name) + " names no key";
            return false;
        }
        // One name may stand for several keys, as Ctrl does for both sides, so all of them are
        // added.
        keys.insert(keys.end(), named.begin(), named.end());
    }
    return true;
}

bool ParseButtonList(const std::string& value, std::vector<Platform::PadControl>& buttons, std::string& error) {
    for (const std::string& name : NamesIn(value)) {
        std::optional<Platform::PadControl> button = Platform::PadButtonNamed(name);
        if (!button) {
            error = Quoted(name) + " names no pad button";
            return false;
        }
        buttons.push_back(*button);
    }
    return true;
}

// What the file says for one action, held until all lines are read. The line numbers tell an
// action left out, which keeps its defaults, from one given an empty list, which loses them; they
// also place a later clash message.
struct GivenKeys {
    int line = 0;  // 0: not in the file
    std::vector<int> keys;
    int padLine = 0;
    std::vector<Platform::PadControl> buttons;
};

// "key = value", or "key =" for no value.
std::string SettingLine(const std::string& key, const std::string& value) {
    return key + " =" + (value.empty() ? std::string() : " " + value) + "\n";
}

std::string NameOf(Platform::GameAction action) { return Platform::InfoOf(action).name; }

std::optional<Options> Failure(int line, const std::string& reason, std::string& error) {
    error = std::to_string(line) + ": " + reason;
    return std::nullopt;
}

}  // namespace

std::optional<Options> ParseSettings(const std::string& text, std::string& error) {
    Platform::KeyValueText lines = Platform::ParseKeyValueText(text);
    if (lines.errorLine != 0) return Failure(lines.errorLine, lines.error, error);
    Options options;
    // Indexed by the action's enum value, so the values must run from 0 without gaps, one for each
    // entry of GameActions().
    std::vector<GivenKeys> given(Platform::GameActions().size());
    std::vector<std::string> seen;
    for (const Platform::KeyValueLine& line : lines.lines) {
        // An action's keys and its pad buttons have different names here, "pad-" being part of the
        // key, so giving both is no repeat.
        for (const std::string& key : seen)
            if (key == line.key) return Failure(line.line, Quoted(line.key) + " given twice", error);
        seen.push_back(line.key);
        if (const DisplaySetting* setting = DisplaySettingOf(line.key)) {
            if (!setting->set(options, line.value))
                return Failure(line.line,
                               Quoted(line.key) + " takes " + setting->values + ", not " + Quoted(line.value), error);
        } else if (bool pad = false; const Platform::GameActionInfo* action = ActionNamed(line.key, pad)) {
            GivenKeys& keys = given[static_cast<size_t>(action->action)];
            (pad ? keys.padLine : keys.line) = line.line;
            std::string why;
            if (pad ? !ParseButtonList(line.value, keys.buttons, why) : !ParseKeyList(line.value, keys.keys, why))
                return Failure(line.line, why, error);
        } else {
            return Failure(line.line, "unknown setting " + Quoted(line.key), error);
        }
    }
    // The actions the file binds lose their default keys first, so a key
    // may move from one action to another in either order of the lines.
    for (size_t n = 0; n < given.size(); ++n) {
        const auto action = static_cast<Platform::GameAction>(n);
        if (given[n].line != 0) options.keys.Bind(action, {});
        if (given[n].padLine != 0) options.keys.BindPad(action, {});
    }
    // Binds in the order of the enum, not of the file. A key is checked against the actions bound
    // so far and the defaults of actions the file leaves out. When two lines claim one key, the
    // message therefore names the line of the action later in the enum, even if it stands first in
    // the file.
    for (size_t n = 0; n < given.size(); ++n) {
        const auto action = static_cast<Platform::GameAction>(n);
        const GivenKeys& keys = given[n];
        for (int key : keys.keys)
            if (std::optional<Platform::GameAction> other = options.keys.ActionOf(key); other && *other != action)
                return Failure(keys.line,
                               "key " + Platform::KeyListText({key}) + " is bound to " + NameOf(*other) + " already",
                               error);
        if (keys.line != 0) options.keys.Bind(action, keys.keys);
        for (Platform::PadControl button : keys.buttons)
            if (std::optional<Platform::GameAction> other = options.keys.ActionOf(button); other && *other != action)
                return Failure(
                    keys.padLine,
                    "button " + Platform::PadButtonListText({button}) + " is bound to " + NameOf(*other) + " already",
                    error);
        if (keys.padLine != 0) options.keys.BindPad(action, keys.buttons);
    }
    return options;
}

std::string DefaultSettingsText() {
    const Options defaults;
    const std::string path = DefaultSettingsPath();
    std::string text = "# Lumaris settings, read from " +
                       (path.empty() ? std::string("the file --config names") : path) +
                       "\n"
                       "# unless --config names another; the command line overrides them.\n"
                       "# Lines are 'setting = value'; '#' starts a comment; a setting left out\n"
                       "# keeps its default, which is what this file gives.\n"
                       "\n"
                       "# How the picture is shown: mode full-screen or window (--window), scale\n"
                       "# auto or 1 to 16 (--scale), scale-filter nearest or linear, integer-scale\n"
                       "# yes or no, fps 30 to 240 or display (--fps).\n";
    // The values come from a default Options through the table, so a changed default shows up here
    // by itself.
    for (const DisplaySetting& setting : DisplaySettings) text += SettingLine(setting.key, setting.text(defaults));
    text +=
        "\n"
        "# The keys of each action, apart by blanks: Left Right Up Down, Ctrl Alt\n"
        "# Shift (both sides) or LCtrl RCtrl LAlt RAlt LShift RShift, Esc Enter Space\n"
        "# Tab Backspace Insert Delete Home End PageUp PageDown Pause PrintScreen\n"
        "# CapsLock, F1 to F12, A to Z, 0 to 9. An action given here keeps only the\n"
        "# keys given (none: unbound); a key does one action. Quit, like Esc, does\n"
        "# nothing while a key of light-balls is held.\n";
    // An action without default keys is written as "name =", which reads back as unbound.
    for (const Platform::GameActionInfo& action : Platform::GameActions())
        text += SettingLine(action.name, Platform::KeyListText(defaults.keys.KeysOf(action.action)));
    text +=
        "\n"
        "# The gamepads' buttons of each action: A B X Start Back. The d-pad and\n"
        "# the left stick always move; the button of bullets also plays again.\n";
    for (const Platform::GameActionInfo& action : Platform::GameActions())
        if (action.onPads)
            text += SettingLine(PadPrefix + std::string(action.name),
                                Platform::PadButtonListText(defaults.keys.PadButtonsOf(action.action)));
    return text;
}

std::string DefaultSettingsPath() {
    const std::string folder = Platform::UserSettingsFolder();
    return folder.empty() ? std::string() : folder + "/lumaris.conf";
}

std::optional<Options> LoadSettings(const std::string& path, bool mustExist, std::string& error) {
    // No path means there is no settings folder, and the defaults apply even when mustExist is
    // set.
    if (path.empty()) return Options{};
    Platform::WholeFileError why;
    std::optional<std::vector<uint8_t>> bytes =
        Platform::ReadWholeFile(path, MaxSettingsBytes, Platform::FileKinds::RegularOnly, &why);
    if (!bytes) {
        // Only a file that is not there may pass for defaults; one that exists but cannot be read
        // is an error whatever mustExist says.
        if (why.kind == Platform::WholeFileError::Kind::System && why.error == ENOENT && !mustExist) return Options{};
        if (why.kind == Platform::WholeFileError::Kind::TooLarge)
            error = path + ": larger than a settings file (64 KiB)";
        else
            error =
                path + ": " +
                (why.kind == Platform::WholeFileError::Kind::System ? std::strerror(why.error) : "not a regular file");
        return std::nullopt;
    }
    std::string reason;
    std::optional<Options> options = ParseSettings(std::string(bytes->begin(), bytes->end()), reason);
    if (!options) error = path + ":" + reason;
    return options;
}

}  // namespace Run
