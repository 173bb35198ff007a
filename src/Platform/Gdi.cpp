/*
 * Provides a few GDI calls on 24-bit pixels in plain memory. LoadImageA decodes a file or a
 * registered resource into a bitmap, SelectObject puts it in a context, and StretchBlt copies
 * between two contexts, each showing either its selected bitmap or a surface's target. Each new or
 * redrawn set of pixels gets a new number, and a surface's record of its last stretch uses it to
 * skip a repeated one. The decoded files, the resources and the counters are statics without
 * locks, so calls must not overlap between threads.
 */
#include "Platform/Gdi.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "Formats/BmpDecoder.h"
#include "Formats/BmpFault.h"
#include "Platform/FailureCause.h"

namespace Platform {

// Top-down, blue green red, packed rows.
using SharedPixels = std::shared_ptr<std::vector<uint8_t>>;

struct GdiBitmap {
    int32_t width = 0;
    int32_t height = 0;
    // Shared with the file it was decoded from and the other bitmaps loaded
    // from it, until it is drawn on; then its own. (Our callers change a
    // bitmap's pixels only through StretchBlt, never through bmBits.)
    SharedPixels pixels;
    uint64_t number = 0;  // of its pixels: the same for the same pixels
};

// While a bitmap is selected it hides target. The pointer does not own the bitmap, so a bitmap
// must outlive its use through the context.
struct GdiDC {
    PixelTarget target;          // set for a surface's context
    HBITMAP selected = nullptr;  // set for a memory context
};

namespace {

int liveBitmaps = 0;
int liveDCs = 0;
int filesRead = 0;
int stretchesWritten = 0;
uint64_t lastPixelsNumber = 0;

// Numbers start at 1, which leaves 0 for a stretch whose source is a surface and has no number.
uint64_t NewPixelsNumber() { return ++lastPixelsNumber; }

std::map<std::string, std::vector<uint8_t>>& Resources() {
    static std::map<std::string, std::vector<uint8_t>> resources;
    return resources;
}

// A picture as bitmaps are made from it.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    SharedPixels pixels;
    uint64_t number = 0;
};

Picture PictureOf(DecodedBitmap&& decoded) {
    return Picture{decoded.Width, decoded.Height, std::make_shared<std::vector<uint8_t>>(std::move(decoded.Pixels)),
                   NewPixelsNumber()};
}

HBITMAP NewBitmap(const Picture& picture) {
    // A failed allocation here gives null, as GDI reports failure, not an exception. The pixels
    // are shared with the picture, not copied.
    auto* bitmap = new (std::nothrow) GdiBitmap;
    if (bitmap == nullptr) return nullptr;
    bitmap->width = picture.width;
    bitmap->height = picture.height;
    bitmap->pixels = picture.pixels;
    bitmap->number = picture.number;
    ++liveBitmaps;
    return bitmap;
}

// Nearest-neighbour resize, used when LoadImageA is asked for a size.
DecodedBitmap Resized(const DecodedBitmap& source, int32_t width, int32_t height) {
    DecodedBitmap out;
    out.Width = width;
    out.Height = height;
    out.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int32_t y = 0; y < height; ++y) {
        // Rounds down, so going from 3 rows to 6 reads rows 0, 0, 1, 1, 2, 2 and the last stays
        // inside the source. 64 bits keep the product from overflowing.
        int64_t sy = static_cast<int64_t>(y) * source.Height / height;
        for (int32_t x = 0; x < width; ++x) {
            int64_t sx = static_cast<int64_t>(x) * source.Width / width;
            const uint8_t* from = &source.Pixels[static_cast<size_t>((sy * source.Width + sx) * 3)];
            uint8_t* to = &out.Pixels[(static_cast<size_t>(y) * width + x) * 3];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return out;
}

std::optional<DecodedBitmap> DecodeSized(std::span<const uint8_t> file, int32_t cx, int32_t cy) {
    std::optional<DecodedBitmap> decoded = DecodeBmp(file);
    if (!decoded || (cx == 0 && cy == 0)) return decoded;
    if (cx < 0 || cy < 0 || cx > MaxBitmapSide || cy > MaxBitmapSide) return std::nullopt;
    // A zero keeps that side as it is in the file, with no scaling in proportion: cx 64 and cy 0
    // turn a 32 by 48 picture into 64 by 48.
    int32_t width = cx != 0 ? cx : decoded->Width;
    int32_t height = cy != 0 ? cy : decoded->Height;
    // Two sides within their limit can still make too large an area, so this is checked before
    // Resized allocates it.
    if (static_cast<int64_t>(width) * height > MaxBitmapPixels) return std::nullopt;
    return Resized(*decoded, width, height);
}

PixelTarget TargetOf(HDC dc) {
    if (dc->selected == nullptr) return dc->target;
    PixelTarget t;
    t.bits = dc->selected->pixels->data();
    t.width = dc->selected->width;
    t.height = dc->selected->height;
    // A bitmap's rows are packed, with blue first, whatever the surface it is later drawn to uses.
    t.pitch = dc->selected->width * 3;
    t.redLow = false;
    return t;
}

// StretchBlt at the same size: whole clipped rows at once.
void CopyUnscaled(const PixelTarget& to, int32_t x, int32_t y, const PixelTarget& from, int32_t sourceX,
                  int32_t sourceY, int32_t width, int32_t height, bool swap) {
    // The columns i and rows j that land on both: 0 <= x + i < to.width, 0 <= sourceX + i < from.width.
    const int64_t firstI = std::max<int64_t>({0, -int64_t{x}, -int64_t{sourceX}});
    // Ten columns at x -3 onto a target 5 wide, from column 0 of a source at least 10 wide: i runs
    // from 3 up to 8, which fills target columns 0 to 4.
    const int64_t endI = std::min<int64_t>({width, int64_t{to.width} - x, int64_t{from.width} - sourceX});
    const int64_t firstJ = std::max<int64_t>({0, -int64_t{y}, -int64_t{sourceY}});
    const int64_t endJ = std::min<int64_t>({height, int64_t{to.height} - y, int64_t{from.height} - sourceY});
    // With nothing in common the difference can be negative, and as a size_t it would become a
    // huge count.
    if (endI <= firstI || endJ <= firstJ) return;
    const size_t count = static_cast<size_t>(endI - firstI);
    for (int64_t j = firstJ; j < endJ; ++j) {
        const uint8_t* p = from.bits + (sourceY + j) * from.pitch + (sourceX + firstI) * 3;
        uint8_t* q = to.bits + (y + j) * to.pitch + (x + firstI) * 3;
        if (!swap) {
            std::memcpy(q, p, count * 3);
            continue;
        }
        for (size_t i = 0; i < count; ++i, p += 3, q += 3) {
            const uint8_t first = p[0];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = first;
        }
    }
}

// The last few bitmap files decoded, by name with their bytes: loading the
// same file again (every repaint and restore reads it) skips the decoding
// when the bytes are unchanged.
struct DecodedFile {
    std::string name;
    std::vector<uint8_t> bytes;
    // The size asked for, not the picture's own: one file loaded at two sizes takes two entries.
    int32_t cx = 0, cy = 0;
    Picture picture;
};
constexpr size_t KeptDecodedFiles = 4;

std::vector<DecodedFile>& DecodedFiles() {
    static std::vector<DecodedFile> files;
    return files;
}

std::optional<Picture> DecodeFile(const std::string& name, const std::vector<uint8_t>& bytes, int32_t cx, int32_t cy) {
    std::vector<DecodedFile>& kept = DecodedFiles();
    // A hit returns the picture with its old pixel number, which lets StretchBlt recognise a
    // reloaded bitmap as already drawn. A file whose bytes changed gets a new entry beside the old
    // one.
    for (const DecodedFile& file : kept)
        if (file.name == name && file.cx == cx && file.cy == cy && file.bytes == bytes) return file.picture;
    std::optional<DecodedBitmap> decoded = DecodeSized(bytes, cx, cy);
    if (!decoded) return std::nullopt;
    // The entry added first goes, even if it was used last. Bitmaps made from it keep their pixels
    // through the shared pointer.
    if (kept.size() == KeptDecodedFiles) kept.erase(kept.begin());
    // The bytes must be copied, because the next load overwrites the read buffer they come from.
    kept.push_back(DecodedFile{name, bytes, cx, cy, PictureOf(std::move(*decoded))});
    return kept.back().picture;
}

// Every file is read into this one buffer, which keeps its memory: reading
// the same files at every repaint takes no fresh memory of their size.
std::vector<uint8_t>& ReadBuffer() {
    static std::vector<uint8_t> buffer;
    return buffer;
}

// A bitmap about to be drawn on stops sharing its pixels.
void OwnPixels(GdiBitmap& bitmap) {
    // Without its own copy, the drawing would also show in the kept file and in the other bitmaps
    // loaded from it.
    if (bitmap.pixels.use_count() > 1) bitmap.pixels = std::make_shared<std::vector<uint8_t>>(*bitmap.pixels);
    // Needed even when nothing was shared: the pixels are about to change, and a record holding
    // the old number must no longer match.
    bitmap.number = NewPixelsNumber();
}

// Whether the stretch would write what the target's pixels hold already.
bool AlreadyStretched(const StretchRecord* record, const StretchRecord& wanted) {
    // A source numbered 0 is a surface, whose pixels can change without a new number, so that
    // stretch is never skipped.
    return record != nullptr && wanted.bitmap != 0 && record->bitmap == wanted.bitmap &&
           std::equal(std::begin(wanted.place), std::end(wanted.place), std::begin(record->place)) &&
           record->swapped == wanted.swapped;
}

}  // namespace

// The 1 passes LoadImageA's test for an instance with resources; a named module gives 0, which
// finds none.
HMODULE GetModuleHandleA(const char* moduleName) { return moduleName == nullptr ? 1 : 0; }

// A load from a file sets the failure cause either way, and success clears it with an empty
// string. A resource that is not found or cannot be decoded gives null and leaves the cause as it
// was.
HBITMAP LoadImageA(HINSTANCE instance, const char* name, uint32_t type, int32_t cx, int32_t cy, uint32_t flags) {
    if (name == nullptr || type != IMAGE_BITMAP) return nullptr;
    std::optional<Picture> picture;
    if ((flags & LR_LOADFROMFILE) != 0) {
        std::vector<uint8_t>& file = ReadBuffer();
        const bool read = ReadWholeFileInto(name, file);
        // Counts attempts, so a read that failed is included.
        ++filesRead;
        if (read) picture = DecodeFile(name, file, cx, cy);
        // The program's only bitmaps are the two it is installed with.
        SetFailureCause(picture ? std::string() : DescribeBmpFault(name) + " Reinstalling lumaris restores it.");
    } else if (instance != 0) {
        auto found = Resources().find(name);
        if (found != Resources().end()) {
            std::optional<DecodedBitmap> resource = DecodeSized(found->second, cx, cy);
            if (resource) picture = PictureOf(std::move(*resource));
        }
    }
    if (!picture) return nullptr;
    return NewBitmap(*picture);
}

int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out) {
    if (object == nullptr || out == nullptr || size < BITMAP_SIZE) return 0;
    auto* info = static_cast<BITMAP*>(out);
    *info = BITMAP{};
    info->bmWidth = object->width;
    info->bmHeight = object->height;
    // Rows have no padding: a width of 5 gives 15 bytes, so callers must step by this value and
    // not by a rounded one.
    info->bmWidthBytes = object->width * 3;
    info->bmPlanes = 1;
    info->bmBitsPixel = 24;
    info->bmBits = object->pixels->data();
    return BITMAP_SIZE;
}

HDC CreateCompatibleDC(HDC) {
    auto* dc = new (std::nothrow) GdiDC;
    if (dc != nullptr) ++liveDCs;
    return dc;
}

HDC CreateTargetDC(const PixelTarget& target) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc != nullptr) dc->target = target;
    return dc;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    // A new context has nothing selected, so the first call returns null. Selecting null again
    // brings back the context's own target.
    if (dc == nullptr) return nullptr;
    HGDIOBJ previous = dc->selected;
    dc->selected = object;
    return previous;
}

BOOL StretchBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    if (dest == nullptr || source == nullptr || rop != SRCCOPY) return 0;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;
    // Must come before TargetOf, which takes a raw pointer to the pixels: replacing them
    // afterwards would leave the drawing in the shared copy.
    if (dest->selected != nullptr) OwnPixels(*dest->selected);
    PixelTarget to = TargetOf(dest);
    PixelTarget from = TargetOf(source);
    if (to.bits == nullptr || from.bits == nullptr) return 0;
    bool swap = to.redLow != from.redLow;
    const StretchRecord wanted{source->selected != nullptr ? source->selected->number : 0,
                               {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight},
                               swap,
                               true};
    if (AlreadyStretched(to.record, wanted)) return 1;
    ++stretchesWritten;
    // Only the latest stretch is remembered, so two different ones taking turns on a surface are
    // written each time.
    if (to.record != nullptr) *to.record = wanted;
    // At equal sizes the scaling below would map each pixel to itself, so copying whole rows gives
    // the same result.
    if (width == sourceWidth && height == sourceHeight) {
        CopyUnscaled(to, x, y, from, sourceX, sourceY, width, height, swap);
        return 1;
    }
    for (int32_t j = 0; j < height; ++j) {
        int64_t ty = static_cast<int64_t>(y) + j;
        // Drawing 4 rows from 2 with sourceY 10 reads rows 10, 10, 11, 11.
        int64_t sy = sourceY + static_cast<int64_t>(j) * sourceHeight / height;
        // Clipping skips single rows and pixels but leaves the rectangles alone, so a partly
        // hidden picture keeps its scale.
        if (ty < 0 || ty >= to.height || sy < 0 || sy >= from.height) continue;
        for (int32_t i = 0; i < width; ++i) {
            int64_t tx = static_cast<int64_t>(x) + i;
            int64_t sx = sourceX + static_cast<int64_t>(i) * sourceWidth / width;
            if (tx < 0 || tx >= to.width || sx < 0 || sx >= from.width) continue;
            const uint8_t* p = from.bits + sy * from.pitch + sx * 3;
            uint8_t* q = to.bits + ty * to.pitch + tx * 3;
            q[0] = swap ? p[2] : p[0];
            q[1] = p[1];
            q[2] = swap ? p[0] : p[2];
        }
    }
    return 1;
}

BOOL DeleteDC(HDC dc) {
    if (dc == nullptr) return 0;
    // The selected bitmap stays alive; whoever loaded it still has to call DeleteObject.
    delete dc;
    --liveDCs;
    return 1;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == nullptr) return 0;
    // The pixels are freed only with their last holder, so a kept decoded file can still serve the
    // next load. A context that has this bitmap selected must not be used until another is
    // selected.
    delete object;
    --liveBitmaps;
    return 1;
}

void AddBitmapResource(const std::string& name, std::vector<uint8_t> bmpFile) {
    // Replaces a resource of the same name. The file stays encoded and is decoded at each load, so
    // two loads of a resource share no pixels.
    Resources()[name] = std::move(bmpFile);
}
void ClearBitmapResources() { Resources().clear(); }

// Creations minus deletions: a count that keeps growing points to a missing DeleteObject.
int LiveGdiBitmaps() { return liveBitmaps; }
int LiveGdiDCs() { return liveDCs; }
// A running total that nothing here resets, so compare two readings to measure one step.
int GdiFilesRead() { return filesRead; }
int GdiStretchesWritten() { return stretchesWritten; }

}  // namespace Platform
