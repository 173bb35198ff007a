#include "Run/Program.h"

#include <cstdio>
#include <optional>

#include "MainUnt7/MainUnt7.h"
#include "Platform/Forms.h"
#include "Platform/Headless/HeadlessBackend.h"
#include "Platform/Input.h"
#include "Platform/System.h"
#include "Run/Session.h"

namespace Run {

int RunProgram(const Options& options, const KeyScript* script, const Backends& backends, const std::string& exeName,
               MainUnt7::FrameObserver* watcher) {
    Platform::ScopedBackends installed(backends.system, backends.display);
    Platform::TheKeyboard().Reset();
    Platform::TheKeyboard().LogPolls(!options.traceFile.empty() || !options.recordFile.empty());

    int status = 0;
    std::string fileError;
    {
        Session session(options, script, backends.headless, watcher);
        if (!session.Open(fileError)) {
            std::fprintf(stderr, "lumaris: %s\n", fileError.c_str());
            return 2;
        }
        Platform::TApplication application;
        if (!exeName.empty()) application.SetExeName(exeName);
        application.Initialize();
        application.CreateForm(MainUnt7::Basic);
        MainUnt7::Basic->Observer = &session;
        // A key script with no frames is used up before the first one.
        if (script != nullptr && script->TotalFrames() == 0) MainUnt7::Basic->Close();

        // An error escaping the per-message hook ends the loop and the program.
        std::optional<std::string> unhandled;
        try {
            application.Run();
        } catch (const Platform::Exception& error) {
            unhandled = error.Message;
        } catch (const std::exception& error) {
            unhandled = error.what();
        }
        MainUnt7::Basic->Observer = nullptr;
        if (!session.Finish(fileError)) {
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
    if (backends.headless != nullptr && backends.headless->ErrorsReported() > 0 && status == 0) status = 1;
    Platform::TheKeyboard().LogPolls(false);
    return status;
}

}  // namespace Run
