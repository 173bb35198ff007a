#pragma once
// The trace of a run: after every frame, one line of what the frame was
// (Run/Trace.h), with the clock reading and the polls the journal kept.

#include <string>

#include "MainUnt7/FrameObserver.h"
#include "Run/LineFile.h"

namespace Run {

class Journal;

class TraceWriter final : public MainUnt7::FrameObserver {
public:
    explicit TraceWriter(const Journal& journal) : journal_(journal) {}

    // false with an error message when the file cannot be written.
    bool Open(const std::string& path, std::string& error);
    void Close() { file_.Close(); }
    bool Failed() const { return file_.Failed(); }
    std::string FailureMessage() const;

    void FrameBegin(uint32_t) override {}
    // Told after the journal, whose record of the frame is complete then.
    void FrameEnd(uint32_t frame) override;

private:
    const Journal& journal_;
    LineFile file_;
};

}  // namespace Run
