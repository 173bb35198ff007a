/*
 * Loads bitmaps by name and draws them onto DirectDraw surfaces. LoadBitmapSurface makes a new
 * off-screen surface of the bitmap's size, ReloadBitmapSurface refills an existing one, and both
 * copy through DDCopyBitmap. A failure to load the bitmap, create the surface or get its DC is
 * thrown as an Exception; two small owner classes release the bitmap and the memory DC even then.
 */
#include "DDUtils/DDUtils.h"

#include "Platform/Exception.h"

namespace DDUtils {

using namespace DDraw;
using Platform::Exception;
using Platform::HBITMAP;
using Platform::HDC;

namespace {

// Owns a bitmap handle until the routine that loaded it ends.
class BitmapHandle {
public:
    explicit BitmapHandle(HBITMAP bitmap) : bitmap_(bitmap) {}
    ~BitmapHandle() {
        if (bitmap_ != nullptr) Platform::DeleteObject(bitmap_);
    }
    // A copy would delete the same handle a second time.
    BitmapHandle(const BitmapHandle&) = delete;
    BitmapHandle& operator=(const BitmapHandle&) = delete;
    HBITMAP get() const { return bitmap_; }

private:
    HBITMAP bitmap_;
};

class MemoryDC {
public:
    MemoryDC() : dc_(Platform::CreateCompatibleDC(nullptr)) {}
    ~MemoryDC() {
        if (dc_ != nullptr) Platform::DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// The resource of that name first, then the file.
HBITMAP LoadBitmap(const std::string& name, int32_t width, int32_t height) {
    HBITMAP bitmap = Platform::LoadImageA(Platform::GetModuleHandleA(nullptr), name.c_str(), Platform::IMAGE_BITMAP,
                                          width, height, Platform::LR_CREATEDIBSECTION);
    if (bitmap == nullptr)
        bitmap = Platform::LoadImageA(0, name.c_str(), Platform::IMAGE_BITMAP, width, height,
                                      Platform::LR_LOADFROMFILE | Platform::LR_CREATEDIBSECTION);
    return bitmap;
}

[[noreturn]] void RaiseUnableToLoad(const std::string& name) {
    // The name is data, never a format string.
    throw Exception("Unable to load bitmap " + name);
}

}  // namespace

void DDCopyBitmap(IDirectDrawSurface* surface, HBITMAP bitmap, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (surface == nullptr || bitmap == nullptr) throw Exception("Invalid parameters for DDCopyBitmap");
    // A lost surface gets its memory back here but not its picture, which the copy below supplies.
    surface->Restore();
    // Goes away when this function ends, so the bitmap is no longer selected into a live DC when
    // the caller's BitmapHandle deletes it.
    MemoryDC memory;
    Platform::SelectObject(memory.get(), bitmap);
    Platform::BITMAP info;
    Platform::GetObjectA(bitmap, Platform::BITMAP_SIZE, &info);
    // Each 0 stands for the bitmap's own side: for a 64 x 32 bitmap, width 0 and height 16 copy 64
    // x 16.
    if (width == 0) width = info.bmWidth;
    if (height == 0) height = info.bmHeight;
    DDSURFACEDESC desc;
    desc.dwSize = DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
    // When the description cannot be read its size stays 0 and the copy
    // below draws nothing.
    surface->GetSurfaceDesc(&desc);
    HDC target = nullptr;
    if (surface->GetDC(&target) != DD_OK) throw Exception("GetDC failed for DirectDraw surface");
    // The source rectangle is stretched over the whole surface, so 64 x 32 pixels on a 128 x 64
    // surface come out doubled.
    Platform::StretchBlt(target, 0, 0, static_cast<int32_t>(desc.dwWidth), static_cast<int32_t>(desc.dwHeight),
                         memory.get(), x, y, width, height, Platform::SRCCOPY);
    surface->ReleaseDC(target);
}

// The surface returned belongs to the caller, who must release it.
IDirectDrawSurface* LoadBitmapSurface(IDirectDraw* dd, const std::string& name, int32_t width, int32_t height) {
    BitmapHandle bitmap(LoadBitmap(name, width, height));
    if (bitmap.get() == nullptr) RaiseUnableToLoad(name);
    Platform::BITMAP info;
    Platform::GetObjectA(bitmap.get(), Platform::BITMAP_SIZE, &info);
    DDSURFACEDESC desc;
    desc.dwSize = DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    // Takes the size of the bitmap as loaded, so the copy below is not stretched.
    desc.dwWidth = static_cast<uint32_t>(info.bmWidth);
    desc.dwHeight = static_cast<uint32_t>(info.bmHeight);
    IDirectDrawSurface* surface = nullptr;
    // A null dd is reported in the same way as a failed call.
    if (dd == nullptr || dd->CreateSurface(&desc, &surface, nullptr) != DD_OK) throw Exception("CreateSurface failed");
    try {
        DDCopyBitmap(surface, bitmap.get(), 0, 0, 0, 0);
    } catch (...) {
        // The caller never receives the surface, so it must not outlive us.
        surface->Release();
        throw;
    }
    return surface;
}

// The surface keeps its size; a bitmap of another size is stretched to it. A null surface is
// caught by DDCopyBitmap, after the bitmap has been loaded.
void ReloadBitmapSurface(IDirectDrawSurface* surface, const std::string& name) {
    BitmapHandle bitmap(LoadBitmap(name, 0, 0));
    if (bitmap.get() == nullptr) RaiseUnableToLoad(name);
    DDCopyBitmap(surface, bitmap.get(), 0, 0, 0, 0);
}

}  // namespace DDUtils
