#pragma once
// The benchmark mode: a headless run on the virtual clock as fast as it
// can, each frame timed, ending in one line a user can compare between
// machines.

#include <cstdint>
#include <string>
#include <vector>

#include "MainUnt7/FrameObserver.h"
#include "Run/KeyScript.h"
#include "Run/Options.h"
#include "Run/Program.h"

namespace Run {

// Frames when a benchmark is given neither --frames nor --input.
inline constexpr uint64_t BenchmarkFrames = 3000;

// Every weapon held while the ship weaves up and down: the table fills in
// the first frames and stays full.
KeyScript HeavyScript(uint64_t frames);

// Before each frame, the heaviest table (Run/HeavyScene.h), then the next
// observer's FrameBegin, so a timer there leaves the setting out: every
// frame draws the enemy and a full table, however the previous one ended.
class HeavyFight final : public MainUnt7::FrameObserver {
public:
    explicit HeavyFight(MainUnt7::FrameObserver& next) : next_(next) {}
    void FrameBegin(uint32_t frame) override;
    void FrameEnd(uint32_t frame) override;

private:
    MainUnt7::FrameObserver& next_;
};

// Frame times in constant memory, however long the run: to the microsecond
// below 65.536 ms, to the millisecond below 65.536 s, and the longest time
// for anything above. The figures print to the microsecond.
class FrameTimes {
public:
    FrameTimes();
    void Add(double seconds);
    uint64_t Count() const { return count_; }
    // The time below which the share q of the times lie (nearest rank), in seconds.
    double Quantile(double q) const;

private:
    static constexpr size_t Buckets = 1u << 16;
    std::vector<uint64_t> micro_;  // bucket n: n microseconds
    std::vector<uint64_t> milli_;  // bucket n: n milliseconds
    uint64_t longer_ = 0;
    double longest_ = 0;
    uint64_t count_ = 0;
};

struct BenchmarkFigures {
    uint64_t frames = 0;
    double seconds = 0;   // from the first frame's start to the last one's end
    double medianMs = 0;  // frame times
    double p99Ms = 0;
};

// The figures of these frame times (seconds) over a run of that length.
BenchmarkFigures FiguresOf(const FrameTimes& times, double seconds);
BenchmarkFigures FiguresOf(const std::vector<double>& frameSeconds, double seconds);
std::string BenchmarkLine(const BenchmarkFigures& figures);

// Runs the program on the backends as RunProgram does, playing input or
// the heavy script, and prints the line on standard output. With the heavy
// script every frame starts from the heaviest table (Run/HeavyScene.h).
int RunBenchmark(const Options& options, const KeyScript* input, const Backends& backends);

}  // namespace Run
