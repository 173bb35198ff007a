#include "Backends/Sdl/SdlModule.h"

namespace {

class SdlWindowBackend final : public Platform::WindowBackend {
public:
    explicit SdlWindowBackend(const Platform::SdlOptions& options) : sdl_(options) {}
    Platform::SystemBackend& System() override { return sdl_; }
    Platform::DisplayBackend& Display() override { return sdl_; }

private:
    Platform::SdlBackend sdl_;
};

}  // namespace

// The module's only exports; everything else in it is hidden.
extern "C" {

[[gnu::visibility("default")]] extern const char LumarisModuleStamp[] = LUMARIS_MODULE_STAMP;

[[gnu::visibility("default")]] Platform::WindowBackend* LumarisSdlBackend(const Platform::SdlOptions& options) {
    return new SdlWindowBackend(options);
}
}

// The entry point has the type the program calls it by.
[[maybe_unused]] constexpr Platform::SdlModuleEntry* SdlEntryChecked = &LumarisSdlBackend;
