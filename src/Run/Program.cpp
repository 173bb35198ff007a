#include "Run/Program.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "MainUnt7/MainUnt7.h"
#include "Platform/Backends.h"
#include "Platform/Forms.h"
#include "Platform/FrameSink.h"
#include "Platform/Input.h"
#include "Run/Capture.h"
#include "Run/Journal.h"
#include "Run/OutputFiles.h"
#include "Run/RunCourse.h"
#include "Run/TraceWriter.h"

namespace Run {

namespace {

// Runs the application to its end; the message of an error that ended it.
std::optional<std::string> RunApplication(Platform::TApplication& application) {
    // An error escaping the per-message hook ends the loop and the program.
    try {
        application.Run();
    } catch (const Platform::Exception& error) {
        return error.Message;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// The files of the run: the trace, the recording, the captures.
struct Outputs {
    const Options& options;
    TraceWriter& trace;
    Journal& journal;
    CapturingDisplay& capture;
    Platform::FrameSink* video;

    bool Open(std::string& error) {
        if (!options.traceFile.empty() && !trace.Open(options.traceFile, error)) return false;
        if (!options.recordFile.empty() && !journal.OpenRecording(options.recordFile, error)) return false;
        if (!options.captureDir.empty() && !PrepareCaptureDir(options.captureDir, error)) return false;
        return capture.LockDirectory(error);
    }
    bool Failed() const {
        return trace.Failed() || journal.Failed() || !capture.Failure().empty() ||
               (video != nullptr && !video->Failure().empty());
    }
    // The first failure, during the run or now, as the error message.
    bool Finish(std::string& error) {
        journal.Finish();
        trace.Close();
        if (video != nullptr) video->Finish();
        error.clear();
        if (trace.Failed())
            error = trace.FailureMessage();
        else if (journal.Failed())
            error = journal.FailureMessage();
        else if (!capture.Failure().empty())
            error = "cannot write capture " + capture.Failure();
        else if (video != nullptr && !video->Failure().empty())
            error = "cannot write video " + video->Failure();
        return error.empty();
    }
};

}  // namespace

int RunProgram(const Options& options, const KeyScript* input, const Backends& backends, const std::string& exeName,
               MainUnt7::FrameObserver* watcher, RunSummary* summary) {
    CapturingDisplay display(*backends.display, options.captureDir, options.captureFrames, backends.video,
                             options.keys);
    Journal journal(*backends.system, options, input);
    TraceWriter trace(journal);
    RunCourse course(journal, options.frames, input, &display);
    std::vector<MainUnt7::FrameObserver*> observers{&journal, &trace};
    if (watcher != nullptr) observers.push_back(watcher);
    course.Watch(observers);
    Outputs outputs{options, trace, journal, display, backends.video};
    course.EndWhen([&outputs, &journal] { return outputs.Failed() || !journal.OutOfStep().empty(); });
    // The program reaches the backends only through the course, the journal
    // and the captures.
    Platform::ScopedBackends installed(&course, &display);
    Platform::TheKeyboard().Reset();
    Platform::TheKeyboard().LogPolls(!options.traceFile.empty() || !options.recordFile.empty());

    std::string fileError;
    if (!outputs.Open(fileError)) {
        std::fprintf(stderr, "lumaris: %s\n", fileError.c_str());
        return 2;
    }
    int status = 0;
    {
        Platform::TApplication application;
        if (!exeName.empty()) application.SetExeName(exeName);
        application.Initialize();
        application.CreateForm(MainUnt7::Basic);
        MainUnt7::Basic->Observer = &course;
        // The recording's header is written now (it names the bitmaps): a
        // failure ends the run before the first frame, as other bitmaps do.
        journal.Start();
        if (outputs.Failed() || !journal.OutOfStep().empty()) course.End();
        course.Start();
        std::optional<std::string> unhandled = RunApplication(application);
        MainUnt7::Basic->Observer = nullptr;
        if (!outputs.Finish(fileError)) {
            std::fprintf(stderr, "lumaris: %s\n", fileError.c_str());
            status = 2;
        }
        // Give the display back before reporting, so the report is seen.
        application.DestroyForms();
        MainUnt7::Basic = nullptr;
        if (unhandled) {
            application.ShowException(Platform::Exception(*unhandled));
            status = 1;
        }
        if (!backends.system->HasDisplay()) status = 1;
    }
    // A run in which an error was shown did not go as it should, in any mode.
    if (course.ErrorsReported() > 0 && status == 0) status = 1;
    if (!journal.OutOfStep().empty()) {
        if (summary == nullptr) std::fprintf(stderr, "lumaris: replay out of step %s\n", journal.OutOfStep().c_str());
        if (status != 2) status = ExitOutOfStep;
    }
    if (summary != nullptr) *summary = RunSummary{journal.FramesCompleted(), journal.OutOfStep()};
    Platform::TheKeyboard().LogPolls(false);
    return status;
}

}  // namespace Run
