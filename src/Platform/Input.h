#pragma once
// Keyboard state as the game polls it: a key reads as pressed when it is
// down now or went down since the previous query of that key.

#include <array>
#include <cstdint>
#include <vector>

namespace Platform {

inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;

// One query of GetAsyncKeyState, kept so a run can be traced or recorded.
struct KeyPoll {
    int vk = 0;
    bool pressed = false;
};

class Keyboard {
public:
    // Fed by the backends. Sided keys (VK_LSHIFT ...) are tracked apart so
    // releasing one side leaves the other held.
    void Press(int vk);
    void Release(int vk);
    // A scripted state: down exactly when held, with no memory of earlier
    // presses of the key or, for a modifier, of either of its sides, and
    // whatever a pad holds.
    void Set(int vk, bool held);
    // Gamepads hold keys in a layer of their own, so a key held both on the
    // keyboard and on a pad stays down until both let go of it.
    void HoldFromPad(int vk, bool held);
    // The keyboard's keys only: a pad's releases still arrive when ours do not.
    void ReleaseAll();
    bool IsDown(int vk) const;

    // The query itself: top bit down now, low bit pressed since last query.
    int16_t Query(int vk);

    // Polls are kept only while logging is on (a trace or a recording).
    void LogPolls(bool on) { logPolls_ = on; }
    std::vector<KeyPoll> TakePolls();
    void Reset();

private:
    static bool Valid(int vk) { return vk > 0 && vk < 256; }
    bool AnySideDown(int vk) const;
    bool TakeLatch(int vk);

    std::array<bool, 256> down_{};
    std::array<bool, 256> latched_{};
    std::array<bool, 256> padDown_{};
    std::vector<KeyPoll> polls_;
    bool logPolls_ = false;
};

Keyboard& TheKeyboard();

int16_t GetAsyncKeyState(int vk);
// Milliseconds, 32 bits, wrapping.
uint32_t GetTickCount();

}  // namespace Platform
