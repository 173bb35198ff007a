/*
 * Translates the browser's physical key codes into pairs of virtual-key codes, one that tells left
 * from right and one that does not. KeyCodesOf searches a fixed table first, then tries the
 * letter, digit and function-key patterns. The other functions pick out the game's keys and pack
 * modifier flags. Nothing here keeps state, so calls may come in any order.
 */
#include "Backends/Web/WebKeys.h"

#include "Platform/Messages.h"
#include "Platform/VirtualKeys.h"

namespace Platform::Web {

namespace {

struct NamedKey {
    std::string_view code;
    int sided;
    int generic;
};

// Keys without a left and right twin repeat one code in both columns. Both Enter keys give
// VK_RETURN and cannot be told apart afterwards.
constexpr NamedKey NamedKeys[] = {
    {"ShiftLeft", VK_LSHIFT, VK_SHIFT},
    {"ShiftRight", VK_RSHIFT, VK_SHIFT},
    {"ControlLeft", VK_LCONTROL, VK_CONTROL},
    {"ControlRight", VK_RCONTROL, VK_CONTROL},
    {"AltLeft", VK_LMENU, VK_MENU},
    {"AltRight", VK_RMENU, VK_MENU},
    {"Escape", VK_ESCAPE, VK_ESCAPE},
    {"ArrowLeft", VK_LEFT, VK_LEFT},
    {"ArrowUp", VK_UP, VK_UP},
    {"ArrowRight", VK_RIGHT, VK_RIGHT},
    {"ArrowDown", VK_DOWN, VK_DOWN},
    {"Space", VK_SPACE, VK_SPACE},
    {"Enter", VK_RETURN, VK_RETURN},
    {"NumpadEnter", VK_RETURN, VK_RETURN},
    {"Tab", VK_TAB, VK_TAB},
    {"Backspace", VK_BACK, VK_BACK},
    {"Pause", VK_PAUSE, VK_PAUSE},
    {"CapsLock", VK_CAPITAL, VK_CAPITAL},
    {"PageUp", VK_PRIOR, VK_PRIOR},
    {"PageDown", VK_NEXT, VK_NEXT},
    {"End", VK_END, VK_END},
    {"Home", VK_HOME, VK_HOME},
    {"Insert", VK_INSERT, VK_INSERT},
    {"Delete", VK_DELETE, VK_DELETE},
};

// "KeyA", "Digit7", "F12": a prefix and one letter, digit or number.
int NumberedKeyOf(std::string_view code) {
    // Virtual-key codes of letters and digits equal their ASCII characters, so "KeyA" returns 'A',
    // 65.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
    int n = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    // "F12" gives n = 12 and so VK_F1 + 11; "F0" and "F13" give 0.
    return n >= 1 && n <= 12 ? VK_F1 + n - 1 : 0;
}

}  // namespace

KeyCodes KeyCodesOf(std::string_view code) {
    for (const NamedKey& key : NamedKeys)
        if (key.code == code) return KeyCodes{key.sided, key.generic};
    // An unrecognised code leaves 0 in both fields.
    int vk = NumberedKeyOf(code);
    return KeyCodes{vk, vk};
}

// Expects the generic code: VK_LSHIFT, for one, gives false.
bool IsGameKey(int generic) {
    switch (generic) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_CONTROL:
        case VK_MENU:
        case VK_SHIFT:
        case VK_ESCAPE:
        case VK_F12: return true;
        default: return false;
    }
}

int32_t ModifierBitsOf(bool shift, bool ctrl, bool alt) {
    int32_t bits = 0;
    if (shift) bits |= KEYMOD_SHIFT;
    if (ctrl) bits |= KEYMOD_CTRL;
    if (alt) bits |= KEYMOD_ALT;
    return bits;
}

}  // namespace Platform::Web
