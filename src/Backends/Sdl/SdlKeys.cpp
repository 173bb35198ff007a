/*
 * Translates SDL's key symbols and modifier state into virtual key codes and KEYMOD bits. A key is
 * looked up as a modifier first, then by its symbol, and last by its place on the keyboard.
 */
#include "Backends/Sdl/SdlKeys.h"

#include "Platform/Messages.h"
#include "Platform/VirtualKeys.h"

namespace Platform::Sdl {

namespace {

// A modifier has two codes: left Shift gives VK_LSHIFT as the sided one and VK_SHIFT as the
// generic one.
struct ModifierKey {
    SDL_Keycode sdl;
    int sided;
    int generic;
};

constexpr ModifierKey ModifierKeys[] = {
    {SDLK_LSHIFT, VK_LSHIFT, VK_SHIFT},    {SDLK_RSHIFT, VK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_LCONTROL, VK_CONTROL},
    {SDLK_RCTRL, VK_RCONTROL, VK_CONTROL}, {SDLK_LALT, VK_LMENU, VK_MENU},     {SDLK_RALT, VK_RMENU, VK_MENU},
};

struct PlainKey {
    SDL_Keycode sdl;
    int vk;
};

constexpr PlainKey PlainKeys[] = {
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_TAB, VK_TAB},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
};

int PlainKeyOf(SDL_Keycode sym) {
    for (const PlainKey& key : PlainKeys)
        if (key.sdl == sym) return key.vk;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<int>(sym - SDLK_F1);
    // SDL's letter symbols are lower case, the virtual key codes upper case: SDLK_c is 2 past
    // SDLK_a and gives 'C'.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + static_cast<int>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + static_cast<int>(sym - SDLK_0);
    return 0;
}

// Letters and digits by their place on the keyboard, for layouts whose
// letters are not Latin.
int KeyAtPlaceOf(SDL_Scancode place) {
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return 'A' + static_cast<int>(place - SDL_SCANCODE_A);
    // Scancodes run from 1 to 9 with 0 after them, so 0 needs its own test.
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return '1' + static_cast<int>(place - SDL_SCANCODE_1);
    if (place == SDL_SCANCODE_0) return '0';
    return 0;
}

}  // namespace

KeyCodes KeyCodesOf(const SDL_Keysym& key) {
    for (const ModifierKey& modifier : ModifierKeys)
        if (modifier.sdl == key.sym) return KeyCodes{modifier.sided, modifier.generic};
    int vk = PlainKeyOf(key.sym);
    // The place counts only when the symbol has no code, so a rearranged Latin layout keeps its
    // own letters. A Cyrillic letter at the place of A gives 'A'. Both codes are 0 when neither
    // lookup finds one.
    if (vk == 0) vk = KeyAtPlaceOf(key.scancode);
    return KeyCodes{vk, vk};
}

int32_t ModifierBitsOf(uint16_t sdlModifiers) {
    int32_t bits = 0;
    // SDL's mask covers the left and right key, so either sets the bit.
    if (sdlModifiers & KMOD_SHIFT) bits |= KEYMOD_SHIFT;
    if (sdlModifiers & KMOD_CTRL) bits |= KEYMOD_CTRL;
    if (sdlModifiers & KMOD_ALT) bits |= KEYMOD_ALT;
    return bits;
}

}  // namespace Platform::Sdl
