/*
 * Runs the program with a timer as its frame observer and prints one line of figures at the end.
 * Without input, RunBenchmark plays HeavyScript and puts HeavyFight in front of the timer, so the
 * scene is built before a frame's clock starts. The timer collects into FrameTimes, whose
 * quantiles FiguresOf turns into milliseconds for BenchmarkLine.
 */
#include "Run/Benchmark.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "MainUnt7/FrameObserver.h"
#include "Run/HeavyScene.h"
#include "Run/StandardOutput.h"

namespace Run {

namespace {

using Clock = std::chrono::steady_clock;

// Times each frame from its start to the end of its flip.
class FrameTimer final : public MainUnt7::FrameObserver {
public:
    void FrameBegin(uint32_t) override {
        begin_ = Clock::now();
        // The count stays 0 until a frame has ended, so later frames leave the run's start alone.
        if (times_.Count() == 0) first_ = begin_;
    }
    void FrameEnd(uint32_t) override {
        last_ = Clock::now();
        times_.Add(std::chrono::duration<double>(last_ - begin_).count());
    }
    const FrameTimes& Times() const { return times_; }
    // Spans the gaps between frames too, so the frame rate includes scene building that the single
    // frame times leave out.
    double Seconds() const { return times_.Count() == 0 ? 0 : std::chrono::duration<double>(last_ - first_).count(); }

private:
    FrameTimes times_;
    Clock::time_point begin_, first_, last_;
};

}  // namespace

FrameTimes::FrameTimes() : micro_(Buckets), milli_(Buckets) {}

// Each time lands in one place: 0.0165 s in micro_[16500], 0.07 s (70000 microseconds, too many
// for micro_) in milli_[70], and 100 s only raises longest_. Negative times count as 0.
void FrameTimes::Add(double seconds) {
    ++count_;
    const double micro = std::round(std::max(seconds, 0.0) * 1e6);
    if (micro < static_cast<double>(Buckets)) {
        ++micro_[static_cast<size_t>(micro)];
        return;
    }
    const double milli = std::round(seconds * 1e3);
    if (milli < static_cast<double>(Buckets)) {
        ++milli_[static_cast<size_t>(milli)];
        return;
    }
    ++longer_;
    longest_ = std::max(longest_, seconds);
}

double FrameTimes::Quantile(double q) const {
    if (count_ == 0) return 0;
    const auto rank = std::max<uint64_t>(static_cast<uint64_t>(std::ceil(q * static_cast<double>(count_))), 1);
    uint64_t below = 0;
    for (size_t n = 0; n < Buckets; ++n)
        if ((below += micro_[n]) >= rank) return static_cast<double>(n) / 1e6;
    for (size_t n = 0; n < Buckets; ++n)
        if ((below += milli_[n]) >= rank) return static_cast<double>(n) / 1e3;
    return longest_;
}

void HeavyFight::FrameBegin(uint32_t frame) {
    BuildHeavyScene();
    next_.FrameBegin(frame);
}

void HeavyFight::FrameEnd(uint32_t frame) { next_.FrameEnd(frame); }

KeyScript HeavyScript(uint64_t frames) {
    const uint16_t weapons = KeyCtrl | KeyAlt | KeyShift;
    // To the left edge first, where bullets and lights cross the whole screen,
    // then up and down for ever: the keys of any count, made as they are read.
    return KeyScript::Repeating({HeldFor(50, uint16_t(weapons | KeyLeft))},
                                {HeldFor(40, uint16_t(weapons | KeyUp)), HeldFor(40, uint16_t(weapons | KeyDown))},
                                frames);
}

BenchmarkFigures FiguresOf(const FrameTimes& times, double seconds) {
    BenchmarkFigures figures;
    figures.frames = times.Count();
    figures.seconds = seconds;
    figures.medianMs = 1000 * times.Quantile(0.5);
    figures.p99Ms = 1000 * times.Quantile(0.99);
    return figures;
}

// These times pass through the same buckets, so they are rounded as in a timed run.
BenchmarkFigures FiguresOf(const std::vector<double>& frameSeconds, double seconds) {
    FrameTimes times;
    for (double s : frameSeconds) times.Add(s);
    return FiguresOf(times, seconds);
}

std::string BenchmarkLine(const BenchmarkFigures& f) {
    const double fps = f.seconds > 0 ? static_cast<double>(f.frames) / f.seconds : 0;
    char line[200];
    std::snprintf(line, sizeof line,
                  "lumaris benchmark: %llu frames in %.3f s, %.1f frames/s, frame time median %.3f ms, "
                  "99th percentile %.3f ms",
                  static_cast<unsigned long long>(f.frames), f.seconds, fps, f.medianMs, f.p99Ms);
    return line;
}

int RunBenchmark(const Options& options, const KeyScript* input, const Backends& backends) {
    Options timed = options;
    KeyScript heavy;
    const bool fight = input == nullptr;
    if (fight) {
        if (!timed.frames) timed.frames = BenchmarkFrames;
        heavy = HeavyScript(*timed.frames);
        // The script is declared outside this block because input must stay valid until RunProgram
        // returns.
        input = &heavy;
    }
    FrameTimer timer;
    HeavyFight heavyFight(timer);
    MainUnt7::FrameObserver* observer = fight ? static_cast<MainUnt7::FrameObserver*>(&heavyFight) : &timer;
    const int status = RunProgram(timed, input, backends, {}, observer);
    std::string error;
    // The line is printed whatever status the run gave; a failed write replaces that status with
    // 2.
    if (!WriteStandardOutput(BenchmarkLine(FiguresOf(timer.Times(), timer.Seconds())) + "\n", error)) {
        std::fprintf(stderr, "lumaris: %s\n", error.c_str());
        return 2;
    }
    return status;
}

}  // namespace Run
