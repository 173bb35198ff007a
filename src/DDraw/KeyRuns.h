#pragma once
// The opaque runs of a surface's rectangles under a source colour key: for
// every row of the rectangle, the spans of pixels whose value lies outside
// the key's range, and the spans' bytes packed back to back. A keyed blit
// then copies whole spans from one small block instead of testing each
// pixel or reading the sheet's scattered rows. Built on the first keyed blit
// of a rectangle; whoever may change the surface's pixels must call
// Invalidate, which forgets every rectangle.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DDraw {

class KeyRuns {
public:
    // A run in bytes, as the copy uses it: 3 bytes a pixel.
    struct Run {
        uint32_t start;  // 3 x its first column of the surface
        uint32_t bytes;  // 3 x its length
        uint32_t at;     // offset of its first byte in the packed bytes
    };
    // Columns [left, right) and rows [top, bottom) of the surface.
    struct Area {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const Area&) const = default;
    };

    // The ways of copying runs. Packed::Copy takes the fastest this
    // processor runs; each writes the same bytes as Plain and no others.
    enum class Kernel {
        Plain,  // one memcpy a run: every processor
        Avx2,   // 32-byte moves, a run's last one ending on its last byte
        // 16-byte moves so, where vectors are that wide (WebAssembly SIMD, NEON)
        Vector16,
    };
    static bool KernelRuns(Kernel kernel);

    // A rectangle's runs as plain pointers, for the copy kernels.
    struct View {
        const Run* runs = nullptr;
        const uint32_t* rowStart = nullptr;  // row y's runs are [rowStart[y - area.top], rowStart[y - area.top + 1])
        const uint8_t* bytes = nullptr;
        Area area;
    };

    // The runs of one rectangle under one key.
    class Packed {
    public:
        // Copies the runs of rows [clip.top, clip.bottom) that lie in columns
        // [clip.left, clip.right), inside the rectangle: row y's column x
        // goes to origin + (y - clip.top) * pitch + 3 * x.
        void Copy(const Area& clip, uint8_t* origin, ptrdiff_t pitch) const;
        void CopyWith(Kernel kernel, const Area& clip, uint8_t* origin, ptrdiff_t pitch) const;

        const Area& Covers() const { return area_; }
        View Rows() const { return View{runs_.data(), rowStart_.data(), bytes_.data(), area_}; }

    private:
        friend class KeyRuns;
        bool Matches(const Area& area, uint32_t low, uint32_t high) const {
            return area == area_ && low == low_ && high == high_;
        }
        void Build(const uint8_t* pixels, int32_t pitch, const Area& area, uint32_t low, uint32_t high);

        Area area_;
        uint32_t low_ = 0;
        uint32_t high_ = 0;
        std::vector<Run> runs_;
        std::vector<uint32_t> rowStart_;  // row y's runs are [rowStart_[y - top], rowStart_[y - top + 1])
        std::vector<uint8_t> bytes_;
    };

    void Invalidate() { used_ = 0; }
    // The rectangle's runs, built from the pixels unless kept since the last
    // Invalidate; the reference holds until the next call.
    const Packed& For(const uint8_t* pixels, int32_t pitch, const Area& area, uint32_t low, uint32_t high);

private:
    // A sheet has a handful of sprites; beyond that the oldest is rebuilt.
    static constexpr size_t MaxAreas = 16;

    std::vector<Packed> packed_;  // [0, used_) are valid; memory is kept for rebuilding
    size_t used_ = 0;
    size_t next_ = 0;  // the one to replace when all are in use
};

}  // namespace DDraw
