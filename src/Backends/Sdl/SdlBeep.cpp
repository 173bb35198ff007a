#include "Backends/Sdl/SdlBeep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Sdl {

namespace {

constexpr int SampleRate = 48000;
constexpr double ToneSeconds = 0.15;
constexpr double PitchHz = 880.0;
constexpr double OvertoneShare = 0.2;  // a little of the octave above makes it round
constexpr double FadeInSeconds = 0.008;
constexpr double FadeOutSeconds = 0.07;
constexpr double Loudness = 0.3;

// Rises smoothly from 0 at x = 0 to 1 at x = 1.
double Smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

std::vector<int16_t> MakeTone() {
    const auto count = static_cast<size_t>(SampleRate * ToneSeconds);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / SampleRate;
        double envelope = Smooth(t / FadeInSeconds) * Smooth((ToneSeconds - t) / FadeOutSeconds);
        double phase = 2.0 * std::numbers::pi * PitchHz * t;
        double wave = (std::sin(phase) + OvertoneShare * std::sin(2.0 * phase)) / (1.0 + OvertoneShare);
        samples[i] = static_cast<int16_t>(std::lround(wave * envelope * Loudness * 32767.0));
    }
    return samples;
}

}  // namespace

bool Beeper::Open() {
    if (tried_) return device_ != 0;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    // No changes allowed: SDL converts to whatever the device really plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) return false;
    tone_ = MakeTone();
    return true;
}

void Beeper::Play() {
    if (!Open()) return;
    const auto bytes = static_cast<Uint32>(tone_.size() * sizeof(int16_t));
    // Beeps in quick succession do not pile up behind each other.
    if (SDL_GetQueuedAudioSize(device_) > bytes) return;
    SDL_QueueAudio(device_, tone_.data(), bytes);
    SDL_PauseAudioDevice(device_, 0);
}

void Beeper::Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace Platform::Sdl
