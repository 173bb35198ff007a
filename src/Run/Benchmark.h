#pragma once
// The benchmark mode: a headless run on the virtual clock as fast as it
// can, each frame timed, ending in one line a user can compare between
// machines.

#include <cstdint>
#include <string>
#include <vector>

#include "Run/KeyScript.h"
#include "Run/Options.h"
#include "Run/Program.h"

namespace Run {

// Frames when a benchmark is given neither --frames nor --input.
inline constexpr uint64_t BenchmarkFrames = 3000;

// Every weapon held while the ship weaves up and down: the table fills in
// the first frames and stays full.
KeyScript HeavyScript(uint64_t frames);

struct BenchmarkFigures {
    uint64_t frames = 0;
    double seconds = 0;     // from the first frame's start to the last one's end
    double medianMs = 0;    // frame times
    double p99Ms = 0;
};

// The figures of these frame times (seconds) over a run of that length.
BenchmarkFigures FiguresOf(std::vector<double> frameSeconds, double seconds);
std::string BenchmarkLine(const BenchmarkFigures& figures);

// Runs the program on the backends as RunProgram does, playing input or
// the heavy script, and prints the line on standard output.
int RunBenchmark(const Options& options, const KeyScript* input, const Backends& backends);

}  // namespace Run
