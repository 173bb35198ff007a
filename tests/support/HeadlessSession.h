#pragma once
// Whole runs of the program in this process on the headless backend, with
// the bitmaps beside a stand-in executable in a directory of their own, so
// every platform the suite runs on can play, record and trace them; and the
// key script that replays a trace.

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Formats/Sha256.h"
#include "Run/KeyScript.h"
#include "Run/Program.h"
#include "support/GameWorld.h"

namespace TestSupport {

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Outcome {
    int status = -1;
    Run::RunSummary summary;
    std::string trace;
};

class Session {
public:
    Session() {
        for (const char* name : {"Test1.BMP", "Test2.BMP"})
            std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir_.File(name));
    }

    // Plays a key script or recording headless, tracing it.
    Outcome Play(const std::string& input, const std::string& recordTo = {}) {
        std::string error;
        std::optional<Run::KeyScript> script = Run::KeyScript::Parse(input, error);
        EXPECT_TRUE(script) << error;
        Run::Options options;
        options.display = Run::DisplayMode::Headless;
        options.traceFile = dir_.File("trace");
        options.recordFile = recordTo;
        Platform::HeadlessBackend backend(QuietOptions());
        ResetScene();
        Outcome outcome;
        outcome.status = Run::RunProgram(options, script ? &*script : nullptr, {&backend, &backend},
                                         dir_.File("lumaris"), nullptr, &outcome.summary);
        ResetScene();
        outcome.trace = ReadFile(dir_.File("trace"));
        return outcome;
    }

    // Plays the keys and gives the recording made of them.
    std::string Record(const std::string& keys) {
        Outcome made = Play(keys, dir_.File("rec"));
        EXPECT_EQ(made.status, 0);
        recordedTrace_ = made.trace;
        return ReadFile(dir_.File("rec"));
    }

    std::string BitmapsSha256() const {
        Platform::Sha256 sha;
        for (const char* name : {"Test1.BMP", "Test2.BMP"}) sha.Add(ReadFile(dir_.File(name)));
        return sha.Hex();
    }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const std::string& RecordedTrace() const { return recordedTrace_; }

private:
    TempDir dir_;
    std::string recordedTrace_;
};

// The text of array field `name` of a trace line, without its brackets, or
// nothing when the line has no such field.
inline std::optional<std::string> TraceArray(const std::string& line, const std::string& name) {
    const size_t at = line.find("\"" + name + "\":[");
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + name.size() + 4;
    return line.substr(from, line.find(']', from) - from);
}

// A key script of one line per frame of the trace: the keys the ship's poll
// saw and the clock readings the line gives ("ticks", else "tick").
inline std::string ScriptOfTrace(const std::string& trace) {
    std::string script;
    for (const std::string& line : SplitLines(trace)) {
        std::string keys;
        for (char c : TraceArray(line, "keys").value_or(""))
            if (c == ',')
                keys += '+';
            else if (c != '"')
                keys += c;
        std::string readings = TraceArray(line, "ticks").value_or("");
        if (readings.empty()) {
            const size_t tick = line.find("\"tick\":") + 7;
            readings = line.substr(tick, line.find(',', tick) - tick);
        }
        script += "1 " + (keys.empty() ? std::string("-") : keys) + " @" + readings + "\n";
    }
    return script;
}

}  // namespace TestSupport
