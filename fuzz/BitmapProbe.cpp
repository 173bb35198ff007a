/*
 * Takes a byte buffer through a whole load in a setup of its own. A quiet headless display is
 * installed for the call, the bytes are registered under a fixed resource name, and the surface
 * loaded from that name has its pixel bytes summed. Resource and DirectDraw object are dropped at
 * the end, so calls can follow each other.
 */
#include "BitmapProbe.h"

#include <vector>

#include "Backends/Headless/HeadlessBackend.h"
#include "DDUtils/DDUtils.h"
#include "Platform/Exception.h"

namespace Probe {

std::optional<uint32_t> ProbeBitmapBytes(const uint8_t* data, size_t size) {
    static const char* const name = "probe.bmp";
    Platform::HeadlessOptions options;
    options.quiet = true;
    Platform::HeadlessBackend backend(options);
    // Only the display is replaced; the system backend stays whichever one is current.
    Platform::ScopedBackends installed(Platform::CurrentSystemBackend(), &backend);
    DDraw::IDirectDraw* dd = nullptr;
    std::optional<uint32_t> checksum;
    if (DDraw::DirectDrawCreate(nullptr, &dd, nullptr) == DDraw::DD_OK) {
        // As a resource of the executable, so no file is written.
        Platform::AddBitmapResource(name, std::vector<uint8_t>(data, data + size));
        try {
            DDraw::IDirectDrawSurface* surface = DDUtils::LoadBitmapSurface(dd, name, 0, 0);
            // Read every pixel, so a surface that lies about its size shows.
            uint32_t sum = 0;
            // Three bytes a pixel, without the padding that Pitch may add, so the sum depends on
            // the picture alone. It wraps modulo 2^32.
            const int32_t rowBytes = surface->Width() * 3;
            for (int32_t y = 0; y < surface->Height(); ++y) {
                const uint8_t* row = surface->Pixels() + static_cast<size_t>(y) * surface->Pitch();
                for (int32_t x = 0; x < rowBytes; ++x) sum += row[x];
            }
            checksum = sum;
            surface->Release();
        } catch (const Platform::Exception&) {
            checksum.reset();
        }
        // Reached after a rejected bitmap too, as the handler above does not return. The next call
        // uses the same name.
        Platform::ClearBitmapResources();
        dd->Release();
    }
    return checksum;
}

}  // namespace Probe
