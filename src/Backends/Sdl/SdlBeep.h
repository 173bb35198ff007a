#pragma once
// A short, soft tone through SDL audio: the message beep.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace Platform::Sdl {

class Beeper {
public:
    Beeper() = default;
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;
    ~Beeper() { Close(); }

    // Queues the tone and returns at once; silent when no sound device opens.
    void Play();
    // Closes the device; must run before SDL_Quit.
    void Close();

private:
    bool Open();

    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<int16_t> tone_;
};

}  // namespace Platform::Sdl
