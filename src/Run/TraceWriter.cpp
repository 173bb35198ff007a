/*
 * Writes one line per finished frame, joining the journal's record of it with the random seed as
 * it stands at frame end.
 */
#include "Run/TraceWriter.h"

#include "Run/Journal.h"
#include "Run/Trace.h"
#include "Subunit7/Real6.h"

namespace Run {

bool TraceWriter::Open(const std::string& path, std::string& error) {
    if (file_.Open(path)) return true;
    error = FailureMessage();
    return false;
}

std::string TraceWriter::FailureMessage() const {
    return "cannot write trace " + file_.Path() + ": " + file_.Failure();
}

void TraceWriter::FrameEnd(uint32_t frame) {
    // With no open file the frame is skipped before any line is built.
    if (!file_.IsOpen()) return;
    file_.Write(
        TraceLine(frame, journal_.FrameTick(), journal_.FrameReadings(), Subunit7::RandSeed(), journal_.FramePolls()) +
        '\n');
}

}  // namespace Run
