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
    // Room for a usual run at once; a longer one grows as it goes.
    explicit FrameTimer(uint64_t expected) {
        times_.reserve(static_cast<size_t>(std::min<uint64_t>(expected, 1u << 16)));
    }
    void FrameBegin(uint32_t) override {
        begin_ = Clock::now();
        if (times_.empty()) first_ = begin_;
    }
    void FrameEnd(uint32_t) override {
        last_ = Clock::now();
        times_.push_back(std::chrono::duration<double>(last_ - begin_).count());
    }
    const std::vector<double>& Times() const { return times_; }
    double Seconds() const { return times_.empty() ? 0 : std::chrono::duration<double>(last_ - first_).count(); }

private:
    std::vector<double> times_;
    Clock::time_point begin_, first_, last_;
};

// The value below which the share q of the sorted values lie (nearest rank).
double Quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

}  // namespace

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

BenchmarkFigures FiguresOf(std::vector<double> frameSeconds, double seconds) {
    std::sort(frameSeconds.begin(), frameSeconds.end());
    BenchmarkFigures figures;
    figures.frames = frameSeconds.size();
    figures.seconds = seconds;
    figures.medianMs = 1000 * Quantile(frameSeconds, 0.5);
    figures.p99Ms = 1000 * Quantile(frameSeconds, 0.99);
    return figures;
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
        input = &heavy;
    }
    FrameTimer timer(timed.frames ? *timed.frames : input->TotalFrames());
    HeavyFight heavyFight(timer);
    MainUnt7::FrameObserver* observer = fight ? static_cast<MainUnt7::FrameObserver*>(&heavyFight) : &timer;
    const int status = RunProgram(timed, input, backends, {}, observer);
    std::string error;
    if (!WriteStandardOutput(BenchmarkLine(FiguresOf(timer.Times(), timer.Seconds())) + "\n", error)) {
        std::fprintf(stderr, "lumaris: %s\n", error.c_str());
        return 2;
    }
    return status;
}

}  // namespace Run
