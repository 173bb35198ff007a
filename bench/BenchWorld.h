#pragma once
// The started program on the headless display, shared by every benchmark
// that needs the form: the real bitmaps, the back buffer and the light
// stamp, exactly as a run has them after start-up.

#include <cstdlib>
#include <memory>
#include <string>

#include "Backends/Headless/HeadlessBackend.h"
#include "MainUnt7/MainUnt7.h"
#include "Platform/Forms.h"

namespace Bench {

struct World {
    Platform::HeadlessBackend backend{QuietOptions()};
    Platform::ScopedBackends installed{&backend, &backend};
    std::unique_ptr<Platform::TApplication> application;

    World() {
        application = std::make_unique<Platform::TApplication>();
        application->SetExeName(std::string(LUMARIS_BIN_DIR) + "/lumaris");
        application->Initialize();
        application->CreateForm(MainUnt7::Basic);
        application->ShowMainForm();
        if (MainUnt7::Basic == nullptr || !MainUnt7::Basic->Active) std::abort();
    }

    static Platform::HeadlessOptions QuietOptions() {
        Platform::HeadlessOptions options;
        options.quiet = true;
        // The frame's own work is measured; showing it is BM_Present's.
        options.keepShownFrames = false;
        return options;
    }
};

inline World& TheWorld() {
    static World world;
    return world;
}

}  // namespace Bench
