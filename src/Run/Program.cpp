#include "Run/Program.h"

#include <cstdio>
#include <optional>

#include "MainUnt7/MainUnt7.h"
#include "Platform/Backends.h"
#include "Platform/Forms.h"
#include "Platform/Input.h"
#include "Run/Capture.h"
#include "Run/Journal.h"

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

}  // namespace

int RunProgram(const Options& options, const KeyScript* input, const Backends& backends, const std::string& exeName,
               MainUnt7::FrameObserver* watcher, RunSummary* summary) {
    CapturingDisplay display(*backends.display, options.captureDir, options.captureFrames);
    Journal journal(*backends.system, options, input, &display, watcher);
    // The program reaches the backends only through the journal and the captures.
    Platform::ScopedBackends installed(&journal, &display);
    Platform::TheKeyboard().Reset();
    Platform::TheKeyboard().LogPolls(!options.traceFile.empty() || !options.recordFile.empty());

    std::string fileError;
    if (!journal.Open(fileError)) {
        std::fprintf(stderr, "lumaris: %s\n", fileError.c_str());
        return 2;
    }
    int status = 0;
    {
        Platform::TApplication application;
        if (!exeName.empty()) application.SetExeName(exeName);
        application.Initialize();
        application.CreateForm(MainUnt7::Basic);
        MainUnt7::Basic->Observer = &journal;
        journal.Start();
        std::optional<std::string> unhandled = RunApplication(application);
        MainUnt7::Basic->Observer = nullptr;
        if (!journal.Finish(fileError)) {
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
    if (journal.ErrorsReported() > 0 && status == 0) status = 1;
    if (!journal.OutOfStep().empty()) {
        if (summary == nullptr) std::fprintf(stderr, "lumaris: replay out of step %s\n", journal.OutOfStep().c_str());
        if (status != 2) status = ExitOutOfStep;
    }
    if (summary != nullptr) *summary = RunSummary{journal.FramesCompleted(), journal.OutOfStep()};
    Platform::TheKeyboard().LogPolls(false);
    return status;
}

}  // namespace Run
