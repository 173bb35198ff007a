#pragma once
// The conversion of a shown picture's 3-byte rows into the 32-bit pixels
// displays have natively, in one pass at memory speed; kept apart from any
// window system so it can be tested against a plain loop.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

// A 32-bit pixel layout: where each channel sits in the little-endian word,
// as a shift, and what the remaining byte holds.
struct Layout32 {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    uint32_t fill = 0xFF000000;  // the bits no channel uses (alpha opaque)
};

// How a conversion writes its target: through the caches, or streamed past
// them, for a target another program reads next (a window's framebuffer,
// which the display server copies): its lines are then neither read in
// before they are written nor left dirty in our caches. Streaming needs rows
// that start on the vectors' alignment; other targets are written cached.
enum class Stores { Cached, Streamed };

// Converts rows of 3-byte pixels into 32-bit pixels of the given layout.
// redLow says whether red is byte 0 (else byte 2) of the source pixels.
void Convert24To32(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                   int32_t width, int32_t height, const Layout32& layout);

// The same, each pixel shown as a square of scale x scale pixels.
void Convert24To32Scaled(const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target, int32_t targetPitch,
                         int32_t width, int32_t height, int32_t scale, const Layout32& layout,
                         Stores stores = Stores::Cached);

// The ways of converting. Convert24To32Scaled and Convert24To32Fitted take
// the fastest this processor runs; each gives the same bytes as Plain.
enum class ConvertKernel {
    Plain,  // a row at a time, spread and copied: every processor
    Ssse3,  // byte shuffles writing all of a source row's output rows at once
    Avx2,   // the same, eight pixels at a time
};
bool KernelRuns(ConvertKernel kernel);
void Convert24To32ScaledWith(ConvertKernel kernel, const uint8_t* source, int32_t sourcePitch, bool redLow,
                             uint8_t* target, int32_t targetPitch, int32_t width, int32_t height, int32_t scale,
                             const Layout32& layout, Stores stores = Stores::Cached);

// A picture of one size shown at another by its nearest pixels: where every
// output column comes from, and how many output rows each source row fills.
// The positions step in 16.16 fixed point from half a step in, the rule of
// SDL's nearest stretch, so the picture shows the same pixels as when SDL
// scaled it. Built once for a pair of sizes.
class FitPlan {
public:
    FitPlan() = default;
    FitPlan(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight);

    bool Is(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight) const {
        return width == width_ && height == height_ && outWidth == outWidth_ && outHeight == outHeight_;
    }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t OutWidth() const { return outWidth_; }
    int32_t OutHeight() const { return outHeight_; }
    int32_t ColumnOf(int32_t outX) const { return columns_[static_cast<size_t>(outX)]; }
    int32_t RowsOf(int32_t y) const { return rows_[static_cast<size_t>(y)]; }

    // For the shuffle kernels: the output columns in groups of four, group g
    // read from the 16 source bytes at LoadAt(g) of its row, Offsets(g) giving
    // for each of its 16 output bytes the pixel it shows, in bytes from there.
    // None when some group's pixels lie further apart (a picture shrunk to
    // well under its size) or a row is shorter than 16 bytes.
    int32_t GroupCount() const { return static_cast<int32_t>(loadAt_.size()); }
    int32_t LoadAt(int32_t group) const { return loadAt_[static_cast<size_t>(group)]; }
    const int8_t* Offsets(int32_t group) const { return offsets_.data() + 16 * static_cast<size_t>(group); }

private:
    void PlanGroups();

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t outWidth_ = 0;
    int32_t outHeight_ = 0;
    std::vector<int32_t> columns_;  // the source column of each output column
    std::vector<int32_t> rows_;     // the output rows each source row fills, top to bottom
    std::vector<int32_t> loadAt_;
    std::vector<int8_t> offsets_;  // 16 a group, back to back
};

// Converts a picture of the plan's size into 32-bit pixels at its output
// size, in one pass over the rows: each source row once, written into every
// output row it fills. Convert24To32Fitted takes the fastest kernel.
void Convert24To32Fitted(const FitPlan& plan, const uint8_t* source, int32_t sourcePitch, bool redLow, uint8_t* target,
                         int32_t targetPitch, const Layout32& layout, Stores stores = Stores::Cached);
void Convert24To32FittedWith(ConvertKernel kernel, const FitPlan& plan, const uint8_t* source, int32_t sourcePitch,
                             bool redLow, uint8_t* target, int32_t targetPitch, const Layout32& layout,
                             Stores stores = Stores::Cached);

}  // namespace Platform
