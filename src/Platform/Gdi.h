#pragma once
// Our GDI: bitmaps loaded from BMP files as device-independent sections,
// memory and surface device contexts, and a nearest-neighbour StretchBlt.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct GdiBitmap;
struct GdiDC;
using HBITMAP = GdiBitmap*;
using HGDIOBJ = GdiBitmap*;
using HDC = GdiDC*;
using HINSTANCE = uintptr_t;
using HMODULE = uintptr_t;
using BOOL = int32_t;

inline constexpr uint32_t IMAGE_BITMAP = 0;
inline constexpr uint32_t LR_LOADFROMFILE = 0x10;
inline constexpr uint32_t LR_CREATEDIBSECTION = 0x2000;
inline constexpr uint32_t SRCCOPY = 0x00CC0020;

// The record GetObjectA fills for a bitmap; callers pass BITMAP_SIZE.
struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 0;
    uint16_t bmBitsPixel = 0;
    void* bmBits = nullptr;
};
inline constexpr int32_t BITMAP_SIZE = 24;

// What a surface's pixels are while nothing else has changed them since: the
// last StretchBlt from a bitmap onto them. The same stretch of the same
// bitmap pixels again would change nothing, so it is skipped (every repaint
// reloads both bitmaps). The surface clears it whenever its pixels may change
// in any other way.
struct StretchRecord {
    uint64_t bitmap = 0;    // the source bitmap's pixels by their number; 0: not known
    int32_t place[8] = {};  // destination x, y, width, height; source x, y, width, height
    bool swapped = false;   // red and blue exchanged
    bool wrote = false;     // a stretch wrote the pixels since the surface last looked
};

// A block of pixels of 3 bytes each that a device context draws on.
struct PixelTarget {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    bool redLow = false;              // red in byte 0 (else byte 2)
    StretchRecord* record = nullptr;  // a surface's: what its pixels hold
};

HMODULE GetModuleHandleA(const char* moduleName);
// Loads a bitmap resource (instance set, no LR_LOADFROMFILE) or a BMP file;
// cx, cy other than 0 resize the picture. Null when nothing could be loaded.
HBITMAP LoadImageA(HINSTANCE instance, const char* name, uint32_t type, int32_t cx, int32_t cy, uint32_t flags);
int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out);
HDC CreateCompatibleDC(HDC reference);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL StretchBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);
BOOL DeleteDC(HDC dc);
BOOL DeleteObject(HGDIOBJ object);

// A device context drawing straight onto a surface's pixels (GetDC).
HDC CreateTargetDC(const PixelTarget& target);

// The executable's bitmap resources. It ships none; tests may add some.
void AddBitmapResource(const std::string& name, std::vector<uint8_t> bmpFile);
void ClearBitmapResources();

// Handles alive now, for leak checks.
int LiveGdiBitmaps();
int LiveGdiDCs();
// Files read by LoadImageA since the start, for tests that count reloads.
int GdiFilesRead();
// StretchBlt calls that wrote pixels since the start, for tests that count
// the copies a reload makes.
int GdiStretchesWritten();

}  // namespace Platform
