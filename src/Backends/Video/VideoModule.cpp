#include "Backends/Video/VideoModule.h"

// The module's only exports; everything else in it is hidden.
extern "C" {

[[gnu::visibility("default")]] extern const char LumarisModuleStamp[] = LUMARIS_MODULE_STAMP;

[[gnu::visibility("default")]] Platform::FrameSink* LumarisVideoFile(const Platform::VideoOptions& options,
                                                                     std::string& error) {
    return Platform::VideoFile::Open(options, error).release();
}
}

// The entry point has the type the program calls it by.
[[maybe_unused]] constexpr Platform::VideoModuleEntry* VideoEntryChecked = &LumarisVideoFile;
