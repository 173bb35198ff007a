#pragma once
// A whole program on the headless display, in this process: the bitmaps
// beside a stand-in executable path in a temporary directory, the
// application, and the form, driven step by step by a test.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Backends/Headless/HeadlessBackend.h"
#include "MainUnt7/MainUnt7.h"
#include "Platform/Forms.h"
#include "Platform/Input.h"
#include "Subunit7/Subunit7.h"
#include "support/Files.h"

namespace TestSupport {

inline Platform::HeadlessOptions QuietOptions() {
    Platform::HeadlessOptions options;
    options.quiet = true;
    return options;
}

// Resets the scene's globals so each test starts as a fresh process would.
inline void ResetScene() {
    for (size_t slot = 0; slot <= Subunit7::MaxActors; ++slot) {
        Subunit7::Dispose(Subunit7::Actors[slot]);
        Subunit7::Actors.Set(slot, nullptr);
    }
    Subunit7::LightStamp.clear();
    Subunit7::SetRandSeed(0);
    Subunit7::ActorAllocationFails = nullptr;
    Platform::TheKeyboard().Reset();
}

class GameWorld {
public:
    explicit GameWorld(Platform::HeadlessOptions options = QuietOptions(), bool withBitmaps = true)
        : backend(options), installed(&backend, &backend) {
        if (withBitmaps) {
            for (const char* name : {"Test1.BMP", "Test2.BMP"})
                std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir.File(name));
        }
        ResetScene();
        application = std::make_unique<Platform::TApplication>();
        application->SetExeName(dir.File("lumaris"));
        application->Initialize();
    }

    ~GameWorld() {
        if (application) application->DestroyForms();
        MainUnt7::Basic = nullptr;
        application.reset();
        ResetScene();
    }

    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    MainUnt7::TBasic& Create() {
        application->CreateForm(MainUnt7::Basic);
        return *MainUnt7::Basic;
    }
    // Creates the form and shows it: start-up up to the running frame loop.
    MainUnt7::TBasic& Start() {
        Create();
        application->ShowMainForm();
        return *MainUnt7::Basic;
    }
    MainUnt7::TBasic& Basic() { return *MainUnt7::Basic; }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Basic().UpdateFrame();
    }
    std::string BitmapFile(int n) const { return dir.File("Test" + std::to_string(n) + ".BMP"); }
    Platform::FaultPlan& Faults() { return *backend.Faults(); }

    TempDir dir;
    Platform::HeadlessBackend backend;
    Platform::ScopedBackends installed;
    std::unique_ptr<Platform::TApplication> application;
};

// The pixel at (x, y) of a surface as {byte 0, byte 1, byte 2}.
struct Pixel {
    uint8_t b0, b1, b2;
    bool operator==(const Pixel&) const = default;
};
inline Pixel PixelAt(const DDraw::IDirectDrawSurface* surface, int32_t x, int32_t y) {
    const uint8_t* p = surface->Pixels() + static_cast<ptrdiff_t>(y) * surface->Pitch() + x * 3;
    return Pixel{p[0], p[1], p[2]};
}

}  // namespace TestSupport
