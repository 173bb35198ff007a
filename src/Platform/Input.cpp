/*
 * Keeps three tables by key code: held on the keyboard, held on a pad, and latched, meaning
 * pressed since last asked. Key changes write them, and GetAsyncKeyState reads them through Query,
 * which uses up the latch. A tap that begins and ends between two polls is therefore still seen
 * once.
 */
#include "Platform/Input.h"

#include "Platform/System.h"

namespace Platform {

namespace {

// The sided keys behind each generic modifier.
bool SidesOf(int vk, int& left, int& right) {
    switch (vk) {
        case VK_SHIFT:
            left = VK_LSHIFT;
            right = VK_RSHIFT;
            return true;
        case VK_CONTROL:
            left = VK_LCONTROL;
            right = VK_RCONTROL;
            return true;
        case VK_MENU:
            left = VK_LMENU;
            right = VK_RMENU;
            return true;
        default: return false;
    }
}

}  // namespace

void Keyboard::Press(int vk) {
    if (!Valid(vk)) return;
    down_[vk] = true;
    latched_[vk] = true;
}

void Keyboard::Release(int vk) {
    if (Valid(vk)) down_[vk] = false;
}

void Keyboard::Set(int vk, bool held) {
    if (!Valid(vk)) return;
    down_[vk] = held;
    latched_[vk] = held;
}

void Keyboard::HoldFromPad(int vk, bool held) {
    if (!Valid(vk)) return;
    // Only the change from up to down latches, so a pad reporting the same held key repeatedly
    // counts as one press.
    if (held && !padDown_[vk]) latched_[vk] = true;
    padDown_[vk] = held;
}

// Latches stay, so a press made just before is still reported by the next query.
void Keyboard::ReleaseAll() { down_.fill(false); }

bool Keyboard::AnySideDown(int vk) const {
    if (padDown_[vk]) return true;
    int left = 0, right = 0;
    if (SidesOf(vk, left, right)) return down_[vk] || down_[left] || down_[right];
    return down_[vk];
}

bool Keyboard::IsDown(int vk) const { return Valid(vk) && AnySideDown(vk); }

// Asking for VK_SHIFT also clears both sided latches, so a later query of VK_LSHIFT no longer sees
// that press. Asking for one side leaves the other side's latch alone.
bool Keyboard::TakeLatch(int vk) {
    bool was = latched_[vk];
    latched_[vk] = false;
    int left = 0, right = 0;
    if (SidesOf(vk, left, right)) {
        was = was || latched_[left] || latched_[right];
        latched_[left] = latched_[right] = false;
    }
    return was;
}

int16_t Keyboard::Query(int vk) {
    if (!Valid(vk)) return 0;
    bool down = AnySideDown(vk);
    bool latched = TakeLatch(vk);
    // A fresh press still held gives both bits, a longer hold 0x8000 alone, and a tap already
    // released 1.
    int16_t state = static_cast<int16_t>((down ? 0x8000 : 0) | (latched ? 1 : 0));
    if (logPolls_) polls_.push_back(KeyPoll{vk, state != 0});
    return state;
}

std::vector<KeyPoll> Keyboard::TakePolls() {
    std::vector<KeyPoll> taken;
    taken.swap(polls_);
    return taken;
}

// Whether polls are logged is left as it was.
void Keyboard::Reset() {
    down_.fill(false);
    latched_.fill(false);
    padDown_.fill(false);
    polls_.clear();
}

Keyboard& TheKeyboard() {
    static Keyboard keyboard;
    return keyboard;
}

int16_t GetAsyncKeyState(int vk) { return TheKeyboard().Query(vk); }

uint32_t GetTickCount() {
    SystemBackend* system = CurrentSystemBackend();
    return system != nullptr ? system->TickCount() : 0;
}

}  // namespace Platform
