/*
 * Turns key and pad button names into codes and back, and keeps which game action each key or
 * button triggers. The tables at the top serve both directions, so names written by the list
 * functions follow the same spelling the lookups accept. KeyBindings stores the relation
 * backwards, as one action per key code and one per pad control. A key can therefore never serve
 * two actions, while an action may have several keys, which are found by scanning the array.
 * Binding checks for conflicts first and writes only when there are none.
 */
#include "Platform/KeyBindings.h"

#include <cctype>

#include "Platform/VirtualKeys.h"

namespace Platform {

namespace {

struct NamedKey {
    const char* name;
    int key;
};

// The keys every backend reports, by the names the settings file gives them.
constexpr NamedKey NamedKeys[] = {
    {"Left", VK_LEFT},
    {"Right", VK_RIGHT},
    {"Up", VK_UP},
    {"Down", VK_DOWN},
    {"LCtrl", VK_LCONTROL},
    {"RCtrl", VK_RCONTROL},
    {"LAlt", VK_LMENU},
    {"RAlt", VK_RMENU},
    {"LShift", VK_LSHIFT},
    {"RShift", VK_RSHIFT},
    {"Esc", VK_ESCAPE},
    {"Enter", VK_RETURN},
    {"Space", VK_SPACE},
    {"Tab", VK_TAB},
    {"Backspace", VK_BACK},
    {"Pause", VK_PAUSE},
    {"PrintScreen", VK_SNAPSHOT},
    {"CapsLock", VK_CAPITAL},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
};

// A modifier named without its side means both.
struct KeyPair {
    const char* name;
    int left;
    int right;
};
constexpr KeyPair KeyPairs[] = {
    {"Ctrl", VK_LCONTROL, VK_RCONTROL}, {"Alt", VK_LMENU, VK_RMENU}, {"Shift", VK_LSHIFT, VK_RSHIFT}};

struct NamedButton {
    const char* name;
    PadControl button;
};
// BindPad, PadButtonsOf and the name lookups walk this table, so a control left out of it, such as
// PadDpadUp, cannot be named, listed or cleared through them.
constexpr NamedButton PadButtons[] = {
    {"A", PadButtonA}, {"B", PadButtonB}, {"X", PadButtonX}, {"Start", PadButtonStart}, {"Back", PadButtonBack}};

// Compares without regard to case. The casts keep a char above 127 from reaching tolower as a
// negative number, which is undefined.
bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, else "L" would match "LCtrl".
    return i == a.size() && b[i] == '\0';
}

std::string FunctionKeyName(int number) {
    // Appended, not "F" + ...: GCC 12 warns wrongly about that sum.
    std::string name = "F";
    name += std::to_string(number);
    return name;
}

std::string NameOf(int key) {
    for (const NamedKey& named : NamedKeys)
        if (named.key == key) return named.name;
    // VK_F1 is 112, so key 122 gives 122 - 112 + 1 = 11, hence "F11".
    if (key >= VK_F1 && key <= VK_F12) return FunctionKeyName(key - VK_F1 + 1);
    // Virtual key codes of letters and digits equal their ASCII capitals and digits, so the code
    // is the character itself.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    return std::to_string(key);
}

}  // namespace

// The rows must stay in the order of the GameAction enum, because InfoOf uses the action's value
// as the index. The list is built on the first call and lives until exit, so references into it
// stay valid.
const std::vector<GameActionInfo>& GameActions() {
    static const std::vector<GameActionInfo> actions = {
        {GameAction::Up, "up", VK_UP, VK_UP, {VK_UP}, {PadDpadUp, PadStickUp}, true},
        {GameAction::Down, "down", VK_DOWN, VK_DOWN, {VK_DOWN}, {PadDpadDown, PadStickDown}, true},
        {GameAction::Left, "left", VK_LEFT, VK_LEFT, {VK_LEFT}, {PadDpadLeft, PadStickLeft}, true},
        {GameAction::Right, "right", VK_RIGHT, VK_RIGHT, {VK_RIGHT}, {PadDpadRight, PadStickRight}, true},
        {GameAction::Bullets, "bullets", VK_CONTROL, VK_LCONTROL, {VK_LCONTROL, VK_RCONTROL}, {PadButtonA}, true},
        {GameAction::LightBalls, "light-balls", VK_MENU, VK_LMENU, {VK_LMENU, VK_RMENU}, {PadButtonB}, true},
        {GameAction::Streaks, "streaks", VK_SHIFT, VK_LSHIFT, {VK_LSHIFT, VK_RSHIFT}, {PadButtonX}, true},
        {GameAction::Quit, "quit", VK_ESCAPE, VK_ESCAPE, {VK_ESCAPE, VK_F12}, {PadButtonStart, PadButtonBack}, true},
        {GameAction::PlayAgain, "play-again", VK_RETURN, VK_RETURN, {VK_RETURN}, {}, true},
        {GameAction::FullScreen, "full-screen", VK_F11, VK_F11, {VK_F11}, {}, false},
        {GameAction::Screenshot, "screenshot", VK_SNAPSHOT, VK_SNAPSHOT, {VK_SNAPSHOT}, {}, false},
        {GameAction::Pause, "pause", VK_PAUSE, VK_PAUSE, {VK_PAUSE}, {}, false},
    };
    return actions;
}

const GameActionInfo& InfoOf(GameAction action) { return GameActions()[static_cast<size_t>(action)]; }

std::vector<int> KeysNamed(const std::string& name) {
    for (const KeyPair& pair : KeyPairs)
        if (SameName(name, pair.name)) return {pair.left, pair.right};
    for (const NamedKey& named : NamedKeys)
        if (SameName(name, named.name)) return {named.key};
    // Letters are raised to capitals to become key codes: "a" gives 65, the code of the A key.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return {std::toupper(static_cast<unsigned char>(name[0]))};
    for (int n = 1; n <= 12; ++n)
        if (SameName(name, FunctionKeyName(n).c_str())) return {VK_F1 + n - 1};
    return {};
}

// Two sides merge into one name only when the right key directly follows the left. KeysOf sorts by
// code and the sides have neighbouring codes, so {VK_LCONTROL, VK_RCONTROL} becomes "Ctrl", while
// a lone VK_LCONTROL stays "LCtrl".
std::string KeyListText(const std::vector<int>& keys) {
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string name = NameOf(keys[i]);
        for (const KeyPair& pair : KeyPairs)
            if (keys[i] == pair.left && i + 1 < keys.size() && keys[i + 1] == pair.right) {
                name = pair.name;
                // Skips the right side, which the pair's name already covers.
                ++i;
            }
        if (!text.empty()) text += ' ';
        text += name;
    }
    return text;
}

std::optional<PadControl> PadButtonNamed(const std::string& name) {
    for (const NamedButton& named : PadButtons)
        if (SameName(name, named.name)) return named.button;
    return std::nullopt;
}

std::string PadButtonListText(const std::vector<PadControl>& buttons) {
    std::string text;
    for (PadControl button : buttons)
        for (const NamedButton& named : PadButtons)
            if (named.button == button) {
                if (!text.empty()) text += ' ';
                text += named.name;
            }
    return text;
}

KeyBindings::KeyBindings() {
    // The arrays start out as zeros, and 0 is GameAction::Up, so without this fill every key
    // without a default would move up.
    actionOfKey_.fill(Unbound);
    actionOfPad_.fill(Unbound);
    for (const GameActionInfo& info : GameActions()) {
        for (int key : info.defaults) actionOfKey_[key] = static_cast<int8_t>(info.action);
        for (PadControl control : info.padDefaults) actionOfPad_[control] = static_cast<int8_t>(info.action);
    }
}

// The d-pad and the stick are not the settings': they keep their directions.
std::optional<GameAction> KeyBindings::BindPad(GameAction action, const std::vector<PadControl>& buttons) {
    // The whole list is checked before anything is written, so a conflict on the last button
    // leaves the earlier ones as they were. A button the action already has is no conflict.
    for (PadControl button : buttons)
        if (std::optional<GameAction> other = ActionOf(button); other && *other != action) return other;
    for (const NamedButton& named : PadButtons)
        if (actionOfPad_[named.button] == static_cast<int8_t>(action)) actionOfPad_[named.button] = Unbound;
    for (PadControl button : buttons) actionOfPad_[button] = static_cast<int8_t>(action);
    return std::nullopt;
}

std::optional<GameAction> KeyBindings::ActionOf(PadControl control) const {
    if (control < 0 || control >= PadControlCount || actionOfPad_[control] == Unbound) return std::nullopt;
    return static_cast<GameAction>(actionOfPad_[control]);
}

std::vector<PadControl> KeyBindings::PadButtonsOf(GameAction action) const {
    std::vector<PadControl> buttons;
    for (const NamedButton& named : PadButtons)
        if (actionOfPad_[named.button] == static_cast<int8_t>(action)) buttons.push_back(named.button);
    return buttons;
}

// Binding Enter to Bullets while PlayAgain holds it returns PlayAgain and changes nothing. An
// empty list passes the check and leaves the action without keys.
std::optional<GameAction> KeyBindings::Bind(GameAction action, const std::vector<int>& keys) {
    for (int key : keys)
        if (std::optional<GameAction> other = ActionOf(key); other && *other != action) return other;
    // Old keys go before new ones are set, so binding Bullets to VK_LCONTROL alone also frees
    // VK_RCONTROL.
    for (int8_t& bound : actionOfKey_)
        if (bound == static_cast<int8_t>(action)) bound = Unbound;
    // Codes outside 1 to 255 are skipped here, and ActionOf reports them as unbound.
    for (int key : keys)
        if (key > 0 && key < 256) actionOfKey_[key] = static_cast<int8_t>(action);
    return std::nullopt;
}

std::optional<GameAction> KeyBindings::ActionOf(int key) const {
    if (key <= 0 || key >= 256 || actionOfKey_[key] == Unbound) return std::nullopt;
    return static_cast<GameAction>(actionOfKey_[key]);
}

// The keys come in ascending code order, not in the order given to Bind.
std::vector<int> KeyBindings::KeysOf(GameAction action) const {
    std::vector<int> keys;
    for (int key = 0; key < 256; ++key)
        if (actionOfKey_[key] == static_cast<int8_t>(action)) keys.push_back(key);
    return keys;
}

}  // namespace Platform
