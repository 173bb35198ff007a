#include "DDraw/KeyRuns.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMARIS_X86_MOVES 1
#endif

namespace DDraw {

namespace {

// Copies the runs of the clip's rows through `move(to, from, bytes)`, cut to
// the clip's columns unless it spans the rectangle's. Inlined into each
// kernel, so the moves take that kernel's instructions. Everything is read
// into locals first: the moves write through bytes the compiler must assume
// could change anything.
template <class Move>
__attribute__((always_inline)) inline void CopyRuns(const KeyRuns::View& view, const KeyRuns::Area& clip,
                                                    uint8_t* origin, ptrdiff_t pitch, Move move) {
    const KeyRuns::Run* const runs = view.runs;
    const uint8_t* const bytes = view.bytes;
    const uint32_t* rowEnd = view.rowStart + (clip.top - view.area.top) + 1;
    const KeyRuns::Run* run = runs + rowEnd[-1];
    const KeyRuns::Run* const last = runs + view.rowStart[clip.bottom - view.area.top];
    if (clip.left == view.area.left && clip.right == view.area.right) {
        for (; run != last; origin += pitch)
            for (const KeyRuns::Run* const end = runs + *rowEnd++; run != end; ++run)
                move(origin + run->start, bytes + run->at, run->bytes);
        return;
    }
    const uint32_t left = 3 * static_cast<uint32_t>(clip.left), right = 3 * static_cast<uint32_t>(clip.right);
    for (; run != last; origin += pitch)
        for (const KeyRuns::Run* const end = runs + *rowEnd++; run != end; ++run) {
            const uint32_t from = std::max(run->start, left), to = std::min(run->start + run->bytes, right);
            if (from < to) move(origin + from, bytes + run->at + (from - run->start), to - from);
        }
}

struct PlainMove {
    void operator()(uint8_t* to, const uint8_t* from, size_t n) const { std::memcpy(to, from, n); }
};

// A library memcpy picks its way by the length on every call, which costs
// as much as the move itself for the few hundred bytes of a sprite's run
// (in WebAssembly each is a call out of the module). These move a run in
// vectors, the last one ending on the run's last byte: some bytes are
// written twice, none outside the run.

// Two moves of N bytes, the second ending on byte n - 1: any n in [N, 2N].
template <size_t N>
__attribute__((always_inline)) inline void MoveTwo(uint8_t* to, const uint8_t* from, size_t n) {
    uint8_t head[N], tail[N];
    std::memcpy(head, from, N);
    std::memcpy(tail, from + n - N, N);
    std::memcpy(to, head, N);
    std::memcpy(to + n - N, tail, N);
}

// 1 to 31 bytes in two overlapping moves of the largest size that fits.
__attribute__((always_inline)) inline void MoveShort(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 16)
        MoveTwo<16>(to, from, n);
    else if (n >= 8)
        MoveTwo<8>(to, from, n);
    else if (n >= 4)
        MoveTwo<4>(to, from, n);
    else if (n >= 2)
        MoveTwo<2>(to, from, n);
    else
        to[0] = from[0];
}

#if defined(__wasm_simd128__) || defined(__ARM_NEON)
#define LUMARIS_VECTOR16_MOVES 1
// In 16-byte moves, which the compiler makes vector loads and stores.
struct Vector16Move {
    void operator()(uint8_t* to, const uint8_t* from, size_t n) const {
        if (n < 32) {
            MoveShort(to, from, n);
            return;
        }
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    }
};
#endif

#ifdef LUMARIS_X86_MOVES
struct Avx2Move {
    __attribute__((target("avx2"))) void operator()(uint8_t* to, const uint8_t* from, size_t n) const {
        if (n < 32) {
            MoveShort(to, from, n);
            return;
        }
        for (size_t i = 0; i + 32 < n; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + n - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n - 32)));
    }
};

__attribute__((target("avx2"))) void CopyAvx2(const KeyRuns::View& view, const KeyRuns::Area& clip, uint8_t* origin,
                                              ptrdiff_t pitch) {
    CopyRuns(view, clip, origin, pitch, Avx2Move{});
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

KeyRuns::Kernel Fastest() {
    for (KeyRuns::Kernel kernel : {KeyRuns::Kernel::Avx2, KeyRuns::Kernel::Vector16})
        if (KeyRuns::KernelRuns(kernel)) return kernel;
    return KeyRuns::Kernel::Plain;
}

uint32_t PixelValue(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

}  // namespace

void KeyRuns::Packed::Build(const uint8_t* pixels, int32_t pitch, const Area& area, uint32_t low, uint32_t high) {
    runs_.clear();
    rowStart_.clear();
    bytes_.clear();
    rowStart_.reserve(static_cast<size_t>(area.bottom - area.top) + 1);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        auto keyed = [&](int32_t at) {
            const uint32_t value = PixelValue(row + 3 * static_cast<ptrdiff_t>(at));
            return value >= low && value <= high;
        };
        int32_t x = area.left;
        while (x < area.right) {
            while (x < area.right && keyed(x)) ++x;
            if (x == area.right) break;
            const int32_t begin = x;
            while (x < area.right && !keyed(x)) ++x;
            runs_.push_back(Run{3 * static_cast<uint32_t>(begin), 3 * static_cast<uint32_t>(x - begin),
                                static_cast<uint32_t>(bytes_.size())});
            bytes_.insert(bytes_.end(), row + 3 * static_cast<ptrdiff_t>(begin), row + 3 * static_cast<ptrdiff_t>(x));
        }
    }
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    area_ = area;
    low_ = low;
    high_ = high;
}

bool KeyRuns::KernelRuns(Kernel kernel) {
    switch (kernel) {
        case Kernel::Plain: return true;
#ifdef LUMARIS_X86_MOVES
        case Kernel::Avx2: return HasAvx2();
#else
        case Kernel::Avx2: return false;
#endif
#ifdef LUMARIS_VECTOR16_MOVES
        case Kernel::Vector16: return true;
#else
        case Kernel::Vector16: return false;
#endif
    }
    return false;
}

void KeyRuns::Packed::Copy(const Area& clip, uint8_t* origin, ptrdiff_t pitch) const {
    CopyWith(Fastest(), clip, origin, pitch);
}

// A kernel this processor does not run falls back to the plain one.
void KeyRuns::Packed::CopyWith(Kernel kernel, const Area& clip, uint8_t* origin, ptrdiff_t pitch) const {
    if (!KernelRuns(kernel)) kernel = Kernel::Plain;
    switch (kernel) {
#ifdef LUMARIS_X86_MOVES
        case Kernel::Avx2: CopyAvx2(Rows(), clip, origin, pitch); return;
#endif
#ifdef LUMARIS_VECTOR16_MOVES
        case Kernel::Vector16: CopyRuns(Rows(), clip, origin, pitch, Vector16Move{}); return;
#endif
        default: CopyRuns(Rows(), clip, origin, pitch, PlainMove{}); return;
    }
}

const KeyRuns::Packed& KeyRuns::For(const uint8_t* pixels, int32_t pitch, const Area& area, uint32_t low,
                                    uint32_t high) {
    for (size_t i = 0; i < used_; ++i)
        if (packed_[i].Matches(area, low, high)) return packed_[i];
    size_t slot = used_;
    if (used_ < MaxAreas) {
        ++used_;
        if (packed_.size() < used_) packed_.emplace_back();
    } else {
        slot = next_;
        next_ = (next_ + 1) % MaxAreas;
    }
    packed_[slot].Build(pixels, pitch, area, low, high);
    return packed_[slot];
}

}  // namespace DDraw
