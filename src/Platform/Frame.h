#pragma once
// The shown frame: what our DirectDraw gives a backend to show, and the one
// place its pixel order, its checks and its conversion to RGB are written.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

// A 3-byte pixel's order, given as the pixel format's red mask (the way a
// DirectDraw surface states it).
inline constexpr uint32_t RedHighMask = 0xFF0000;  // blue, green, red: red is byte 2, as bitmaps store it
inline constexpr uint32_t RedLowMask = 0x0000FF;   // red, green, blue: red is byte 0

constexpr bool RedIsLow(uint32_t redMask) { return redMask == RedLowMask; }
// Red's byte in a pixel of that order; blue is 2 minus it.
constexpr int RedByte(uint32_t redMask) { return RedIsLow(redMask) ? 0 : 2; }

// The largest side of a picture a backend shows or saves: larger is a broken frame.
inline constexpr int32_t MaxPictureSide = 4096;

// A shown picture: rows of 3-byte pixels.
struct DisplayFrame {
    const uint8_t* pixels = nullptr;  // top-left pixel
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t redMask = RedHighMask;
    // Lines ("\n" between them) a display shows over the picture, never in
    // it, so captures stay the scene's alone; null for none.
    const char* overlay = nullptr;

    // Pixels, both sides from 1 to MaxPictureSide, and whole rows.
    bool Usable() const;
    // The picture as packed rows of red, green, blue, into rgb (its memory is
    // kept from call to call); empty when not usable.
    void ToRgb(std::vector<uint8_t>& rgb) const;
    // The same into rows of 4-byte pixels (red, green, blue, and a fourth
    // byte left as it is): target holds width * height * 4 bytes.
    void ToRgbx(uint8_t* target) const;

private:
    void CopyChannels(uint8_t* target, size_t targetBytesPerPixel) const;
};

// A shown picture kept past its Present (whose frame is gone after the
// call), for a window that must show or save it again without a new frame.
class KeptFrame {
public:
    // Copies the frame's rows (its overlay is not kept); false if not usable.
    bool Keep(const DisplayFrame& frame);
    // Room for a picture of that size and order, to be filled through Rows().
    void Resize(int32_t width, int32_t height, uint32_t redMask);
    uint8_t* Rows() { return bytes_.data(); }
    void Forget() { width_ = 0; }
    bool Held() const { return width_ > 0; }
    DisplayFrame Frame() const;

private:
    std::vector<uint8_t> bytes_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t redMask_ = RedHighMask;
};

}  // namespace Platform
