#pragma once
// Keyboard state as the game polls it: a key reads as pressed when it is
// down now or went down since the previous query of that key.

#include <array>
#include <cstdint>
#include <vector>

#include "Platform/VirtualKeys.h"

namespace Platform {

// One query of GetAsyncKeyState, kept so a run can be traced or recorded.
struct KeyPoll {
    int vk = 0;
    bool pressed = false;
};

class Keyboard {
public:
    // Written by the journal alone, from the backends' key messages or from
    // the input it plays. Sided keys (VK_LSHIFT ...) are tracked apart so
    // releasing one side leaves the other held.
    void Press(int vk);
    void Release(int vk);
    // A scripted state: down exactly when held, with no memory of earlier
    // presses of the key.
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
