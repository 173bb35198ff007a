/*
 * Emulates DirectDraw in memory: surfaces are heap blocks of 24-bit pixels, and a display backend
 * supplies exclusive mode, the display mode and presentation. DirectDrawCreate opens the display;
 * SetCooperativeLevel and then SetDisplayMode must succeed before a primary surface and its back
 * buffer can be made, while offscreen surfaces need neither. Pixels are written through Lock,
 * BltFast or a device context, and Flip swaps the pair's pixel blocks and presents the front one.
 * A surface counts as lost while its stored epoch differs from the backend's, until Restore. The
 * display object lists its surfaces and deletes the leftovers at its own Release.
 */
#include "DDraw/DDraw.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace DDraw {

namespace {

// Counts display objects, not surfaces: up in DirectDrawCreate, down in IDirectDraw::Release.
int liveObjects = 0;

// Both limits apply to offscreen surfaces. The side limit alone would let through 16384 x 16384 =
// 268,435,456 pixels; the area limit stops at 67,108,864, which is 16384 x 4096.
constexpr int32_t MaxSurfaceSide = 16384;
constexpr int64_t MaxSurfacePixels = int64_t{1} << 26;

// Intersection of two rectangles; empty when Right <= Left or Bottom <= Top.
RECT Intersect(const RECT& a, const RECT& b) {
    // Rectangles that do not overlap give an inverted result, not a tidied one: columns 0 to 10
    // and 20 to 30 give Left 20, Right 10. Callers must test for that before using it.
    return RECT{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(const RECT& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The three bytes in memory order, the first one lowest: 0x10, 0x20, 0x30 give 0x302010. Colour
// keys are compared in this form, whichever end red is at.
uint32_t PixelValue(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

// Lets the backend's fault plan, if it has one, fail a call before it does anything. Callers test
// the result as a condition, which works because DD_OK is zero.
HRESULT Injected(DisplayBackend& backend, DDCall call, const void* object) {
    FaultPlan* plan = backend.Faults();
    return plan != nullptr ? plan->Before(call, object) : DD_OK;
}

// Failed leaves the switch and ends as DDERR_GENERIC, as would a value outside the enumeration.
HRESULT ResultOf(Platform::DisplayStatus status) {
    switch (status) {
        case Platform::DisplayStatus::Ok: return DD_OK;
        case Platform::DisplayStatus::InvalidParams: return DDERR_INVALIDPARAMS;
        case Platform::DisplayStatus::NoExclusiveMode: return DDERR_NOEXCLUSIVEMODE;
        case Platform::DisplayStatus::UnsupportedMode: return DDERR_UNSUPPORTEDMODE;
        case Platform::DisplayStatus::Failed: break;
    }
    return DDERR_GENERIC;
}

}  // namespace

int LiveDirectDrawObjects() { return liveObjects; }

// --- the display object ---------------------------------------------------

HRESULT DirectDrawCreate(void* guid, IDirectDraw** object, void* outer) {
    if (object == nullptr) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    // The result is already null here, so a caller that ignores the error holds no stale pointer.
    if (guid != nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    DisplayBackend* currentBackend = Platform::CurrentDisplayBackend();
    if (currentBackend == nullptr) return DDERR_NODISPLAY;
    // Asked before the display is opened, so an injected failure leaves nothing to close. No
    // object exists yet, hence the null.
    if (HRESULT fault = Injected(*currentBackend, DDCall::DirectDrawCreate, nullptr)) return fault;
    if (!currentBackend->OpenDisplay()) return DDERR_NODISPLAY;
    auto* created = new (std::nothrow) IDirectDraw(*currentBackend);
    if (created == nullptr) {
        // A successful OpenDisplay needs its CloseDisplay. Normally IDirectDraw::Release makes
        // that call, but here there is no object to do it.
        currentBackend->CloseDisplay();
        return DDERR_OUTOFMEMORY;
    }
    ++liveObjects;
    *object = created;
    return DD_OK;
}

HRESULT IDirectDraw::SetCooperativeLevel(HWND window, uint32_t flags) {
    if (HRESULT fault = Injected(backend_, DDCall::SetCooperativeLevel, this)) return fault;
    uint32_t exclusiveFullScreen = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;
    // Both bits are needed, so a windowed level is refused. This early return leaves exclusive_ as
    // it was.
    if ((flags & exclusiveFullScreen) != exclusiveFullScreen || window == 0) return DDERR_INVALIDPARAMS;
    HRESULT result = ResultOf(backend_.TakeExclusive(window));
    // A refusal by the backend also clears exclusivity held from before, and SetDisplayMode then
    // fails until a later request succeeds.
    exclusive_ = result == DD_OK;
    return result;
}

HRESULT IDirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t, uint32_t) {
    if (HRESULT fault = Injected(backend_, DDCall::SetDisplayMode, this)) return fault;
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    // The bound of 4096 is checked while the sizes are unsigned, so the casts below cannot turn
    // negative.
    if (bitsPerPixel != 24 || width == 0 || height == 0 || width > 4096 || height > 4096) return DDERR_UNSUPPORTEDMODE;
    HRESULT result = ResultOf(backend_.SetMode(width, height, bitsPerPixel));
    // The size is recorded on success only, because CreatePrimary takes the primary's size from
    // it. A failed change keeps the earlier mode on record.
    if (result == DD_OK) {
        modeSet_ = true;
        modeWidth_ = static_cast<int32_t>(width);
        modeHeight_ = static_cast<int32_t>(height);
    }
    return result;
}

int32_t IDirectDraw::PitchFor(int32_t width) const {
    // Rounds a row up to a multiple of 4 bytes: width 5 is 15 bytes and becomes 16, width 4 stays
    // at 12. The backend can add more, so rows must be stepped by the pitch and not by width * 3.
    int32_t packed = (width * 3 + 3) & ~3;
    return packed + backend_.ExtraPitch();
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer) {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (HRESULT fault = Injected(backend_, DDCall::CreateSurface, this)) return fault;
    if (desc == nullptr || desc->dwSize != DDSURFACEDESC_SIZE || outer != nullptr) return DDERR_INVALIDPARAMS;
    if ((desc->dwFlags & DDSD_CAPS) == 0) return DDERR_INVALIDPARAMS;
    // The primary bit decides first: a descriptor that also asks for an offscreen surface still
    // goes to CreatePrimary.
    if ((desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0) return CreatePrimary(*desc, surface);
    return CreateOffscreen(*desc, surface);
}

// Allocation is a separate step because the constructor has no result to report failure with. The
// surface joins the list only once it has its pixels, so a failed one can simply be deleted.
IDirectDrawSurface* IDirectDraw::NewSurface(int32_t width, int32_t height) {
    auto* surface = new (std::nothrow) IDirectDrawSurface(this, width, height, PitchFor(width));
    if (surface == nullptr) return nullptr;
    if (!surface->Allocate()) {
        delete surface;
        return nullptr;
    }
    surfaces_.push_back(surface);
    return surface;
}

HRESULT IDirectDraw::CreatePrimary(const DDSURFACEDESC& desc, IDirectDrawSurface** surface) {
    // The primary takes its size from the mode, not from the descriptor, so a mode must have been
    // set.
    if (!modeSet_) return DDERR_NOEXCLUSIVEMODE;
    uint32_t chain = DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if ((desc.dwFlags & DDSD_BACKBUFFERCOUNT) == 0 || desc.dwBackBufferCount != 1 ||
        (desc.ddsCaps.dwCaps & chain) != chain)
        return DDERR_INVALIDPARAMS;
    // One primary at a time; SurfaceGone clears the slot when it is released.
    if (primary_ != nullptr) return DDERR_GENERIC;
    IDirectDrawSurface* front = NewSurface(modeWidth_, modeHeight_);
    IDirectDrawSurface* back = front != nullptr ? NewSurface(modeWidth_, modeHeight_) : nullptr;
    if (back == nullptr) {
        // The front is not yet marked as primary, so Release treats it as a plain surface: it is
        // unlisted and deleted, with no search for a back buffer.
        if (front != nullptr) front->Release();
        return DDERR_OUTOFMEMORY;
    }
    front->primary_ = true;
    back->backBuffer_ = true;
    // Linked both ways: the front needs the back for Flip and GetAttachedSurface, and the back
    // needs the front to pass on Restore.
    front->attached_ = back;
    back->attached_ = front;
    primary_ = front;
    *surface = front;
    return DD_OK;
}

HRESULT IDirectDraw::CreateOffscreen(const DDSURFACEDESC& desc, IDirectDrawSurface** surface) {
    uint32_t sized = DDSD_WIDTH | DDSD_HEIGHT;
    if ((desc.dwFlags & sized) != sized || (desc.ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN) == 0)
        return DDERR_INVALIDPARAMS;
    // The sides are checked before the casts to int32_t, and the product is taken in 64 bits so it
    // cannot wrap.
    if (desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > MaxSurfaceSide || desc.dwHeight > MaxSurfaceSide ||
        static_cast<int64_t>(desc.dwWidth) * desc.dwHeight > MaxSurfacePixels)
        return DDERR_INVALIDPARAMS;
    IDirectDrawSurface* created = NewSurface(static_cast<int32_t>(desc.dwWidth), static_cast<int32_t>(desc.dwHeight));
    if (created == nullptr) return DDERR_OUTOFMEMORY;
    *surface = created;
    return DD_OK;
}

HRESULT IDirectDraw::FlipToGDISurface() {
    if (HRESULT fault = Injected(backend_, DDCall::FlipToGDISurface, this)) return fault;
    backend_.ShowDesktop();
    return DD_OK;
}

// Takes the surface off the list without deleting it; the caller does that. A surface left on the
// list would be deleted a second time by IDirectDraw::Release.
void IDirectDraw::SurfaceGone(IDirectDrawSurface* surface) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
    if (surface == primary_) primary_ = nullptr;
}

uint32_t IDirectDraw::Release() {
    // The plan sees the call, but its answer is dropped: a release goes ahead regardless.
    Injected(backend_, DDCall::Release, this);
    // Whatever the program left behind goes with the object.
    while (!surfaces_.empty()) {
        // Front and back are both on the list, so plain deletion covers the pair. Surface pointers
        // the program still holds are dangling after this.
        IDirectDrawSurface* surface = surfaces_.back();
        surfaces_.pop_back();
        delete surface;
    }
    primary_ = nullptr;
    backend_.CloseDisplay();
    --liveObjects;
    delete this;
    // There is no reference count: the first Release destroys the object.
    return 0;
}

// --- surfaces ---------------------------------------------------------------

IDirectDrawSurface::IDirectDrawSurface(IDirectDraw* owner, int32_t width, int32_t height, int32_t pitch)
    : owner_(owner), width_(width), height_(height), pitch_(pitch) {}

IDirectDrawSurface::~IDirectDrawSurface() {
    // The context goes first, since it was set up on these pixels and on stretched_.
    if (dc_ != nullptr) Platform::DeleteDC(dc_);
    FreePixels();
}

bool IDirectDrawSurface::Allocate() {
    size_t bytes = static_cast<size_t>(pitch_) * static_cast<size_t>(height_);
    pixels_ = new (std::nothrow) uint8_t[bytes];
    if (pixels_ == nullptr) return false;
    std::memset(pixels_, 0, bytes);
    // Taking the current epoch is what makes a new surface count as not lost.
    epoch_ = owner_->backend_.LossEpoch();
    return true;
}

void IDirectDrawSurface::FreePixels() {
    delete[] pixels_;
    pixels_ = nullptr;
}

// A change of the backend's epoch loses the existing surfaces at once, without visiting them: one
// stamped 3 is lost when the backend says 4, until Restore stamps it 4.
bool IDirectDrawSurface::Lost() const { return epoch_ != owner_->backend_.LossEpoch(); }

HRESULT IDirectDrawSurface::IsLost() const { return Lost() ? DDERR_SURFACELOST : DD_OK; }

HRESULT IDirectDrawSurface::Before(DDCall call) const { return Injected(owner_->backend_, call, this); }

HRESULT IDirectDrawSurface::GetAttachedSurface(const DDSCAPS* caps, IDirectDrawSurface** attached) {
    if (attached == nullptr) return DDERR_INVALIDPARAMS;
    *attached = nullptr;
    if (HRESULT fault = Before(DDCall::GetAttachedSurface)) return fault;
    // Only the primary answers, and only for its back buffer. The pointer is lent: no count is
    // raised, and the back buffer goes when the primary does.
    if (caps == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0 || !primary_) return DDERR_INVALIDPARAMS;
    *attached = attached_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetPixelFormat(DDPIXELFORMAT* format) {
    if (HRESULT fault = Before(DDCall::GetPixelFormat)) return fault;
    if (format == nullptr || format->dwSize != DDPIXELFORMAT_SIZE) return DDERR_INVALIDPARAMS;
    uint32_t red = owner_->backend_.RedMask();
    format->dwFlags = 0x40;  // RGB
    format->dwRGBBitCount = 24;
    format->dwRBitMask = red;
    format->dwGBitMask = 0x00FF00;
    // Blue takes the end that red does not; green is in the middle in both orders.
    format->dwBBitMask = Platform::RedIsLow(red) ? Platform::RedHighMask : Platform::RedLowMask;
    return DD_OK;
}

HRESULT IDirectDrawSurface::SetColorKey(uint32_t flags, const DDCOLORKEY* key) {
    if (HRESULT fault = Before(DDCall::SetColorKey)) return fault;
    if (flags != DDCKEY_SRCBLT) return DDERR_INVALIDPARAMS;
    // A null key turns keying off, and BltFast then copies every pixel even when asked for the
    // source key.
    hasColorKey_ = key != nullptr;
    if (key != nullptr) colorKey_ = *key;
    return DD_OK;
}

HRESULT IDirectDrawSurface::Lock(const RECT* rect, DDSURFACEDESC* desc, uint32_t, void*) {
    if (HRESULT fault = Before(DDCall::Lock)) return fault;
    if (desc == nullptr || desc->dwSize != DDSURFACEDESC_SIZE) return DDERR_INVALIDPARAMS;
    if (Lost()) return DDERR_SURFACELOST;
    // A lock and a device context exclude each other, and neither can be held twice.
    if (locked_ || dc_ != nullptr) return DDERR_SURFACEBUSY;
    RECT whole{0, 0, width_, height_};
    RECT area = rect != nullptr ? *rect : whole;
    // An area reaching outside the surface is refused, not clipped as in BltFast.
    if (IsEmpty(area) || Intersect(area, whole) != area) return DDERR_INVALIDRECT;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<uint32_t>(area.Right - area.Left);
    desc->dwHeight = static_cast<uint32_t>(area.Bottom - area.Top);
    desc->lPitch = pitch_;
    // Points at the area's first pixel, while the pitch stays that of the whole surface: area (10,
    // 2) with a pitch of 1920 starts at byte 2 * 1920 + 10 * 3 = 3870.
    desc->lpSurface = pixels_ + static_cast<ptrdiff_t>(area.Top) * pitch_ + static_cast<ptrdiff_t>(area.Left) * 3;
    locked_ = true;
    // Pixels known to be a stretched bitmap are kept to compare at the
    // unlock: a lock that only read them (the light stamp reads the sprite
    // sheet at every round's start) leaves them known.
    if (stretched_.bitmap != 0) beforeLock_.assign(pixels_, pixels_ + static_cast<size_t>(pitch_) * height_);
    return DD_OK;
}

HRESULT IDirectDrawSurface::Unlock(void*) {
    if (HRESULT fault = Before(DDCall::Unlock)) return fault;
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    // Nothing but the lock's holder could touch the pixels meanwhile: no
    // blit, flip or device context takes a locked surface.
    const bool unchanged = stretched_.bitmap != 0 && beforeLock_.size() == static_cast<size_t>(pitch_) * height_ &&
                           std::memcmp(beforeLock_.data(), pixels_, beforeLock_.size()) == 0;
    // Swapping with an empty vector gives the copy's memory back, which clear() need not do.
    std::vector<uint8_t>().swap(beforeLock_);
    if (!unchanged) PixelsMayChange();
    return DD_OK;
}

HRESULT IDirectDrawSurface::BltFast(int32_t x, int32_t y, IDirectDrawSurface* source, const RECT* sourceRect,
                                    uint32_t flags) {
    if (HRESULT fault = Before(DDCall::BltFast)) return fault;
    if (source == nullptr) return DDERR_INVALIDPARAMS;
    if (Lost() || source->Lost()) return DDERR_SURFACELOST;
    if (locked_ || source->locked_ || dc_ != nullptr || source->dc_ != nullptr) return DDERR_SURFACEBUSY;
    RECT from = sourceRect != nullptr ? *sourceRect : RECT{0, 0, source->width_, source->height_};
    // An inverted rectangle is an error; an empty one passes and ends below as a successful copy
    // of nothing.
    if (from.Right < from.Left || from.Bottom < from.Top) return DDERR_INVALIDRECT;
    // Copy only the part that lies on both surfaces.
    RECT onSource = Intersect(from, RECT{0, 0, source->width_, source->height_});
    // dx and dy lead from source to destination coordinates, in 64 bits so that extreme positions
    // cannot overflow. With x = -5 and source columns 10 to 20, dx is -15 and left becomes max(10,
    // 15) = 15, which lands on column 0.
    int64_t dx = static_cast<int64_t>(x) - from.Left;
    int64_t dy = static_cast<int64_t>(y) - from.Top;
    int64_t left = std::max<int64_t>(onSource.Left, -dx);
    int64_t top = std::max<int64_t>(onSource.Top, -dy);
    int64_t right = std::min<int64_t>(onSource.Right, width_ - dx);
    int64_t bottom = std::min<int64_t>(onSource.Bottom, height_ - dy);
    if (right <= left || bottom <= top) return DD_OK;
    // Comes after the empty case, so a blit that misses the surface keeps what is known about its
    // pixels.
    PixelsMayChange();
    bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) != 0 && source->hasColorKey_;
    if (!keyed)
        CopyRows(*source, left, top, right, bottom, dx, dy);
    else if (source == this)
        CopyKeyedPixels(*source, left, top, right, bottom, dx, dy);  // runs would go stale as it copies
    else
        CopyKeyedRows(*source, onSource, left, top, right, bottom, dx, dy);
    return DD_OK;
}

// Source rows [top, bottom), columns [left, right), to (left + dx, top + dy).
void IDirectDrawSurface::CopyRows(const IDirectDrawSurface& source, int64_t left, int64_t top, int64_t right,
                                  int64_t bottom, int64_t dx, int64_t dy) {
    const uint8_t* p = source.pixels_ + top * source.pitch_ + left * 3;
    uint8_t* q = pixels_ + (top + dy) * pitch_ + (left + dx) * 3;
    const size_t bytes = static_cast<size_t>(right - left) * 3;
    // Whole rows without padding between them are one block.
    const bool oneBlock = &source != this && pitch_ == source.pitch_ && bytes == static_cast<size_t>(pitch_);
    // Four pixels in a 12-byte row qualify; five are 15 bytes in a 16-byte row and are copied row
    // by row.
    if (oneBlock) {
        std::memcpy(q, p, bytes * static_cast<size_t>(bottom - top));
        return;
    }
    if (&source != this) {
        for (int64_t sy = top; sy < bottom; ++sy, p += source.pitch_, q += pitch_) std::memcpy(q, p, bytes);
        return;
    }
    // Onto itself: rows moving down go from the bottom up, so each is read
    // before it is overwritten, as if copied from a copy.
    if (dy > 0) {
        for (int64_t sy = bottom - 1; sy >= top; --sy)
            std::memmove(q + (sy - top) * pitch_, p + (sy - top) * source.pitch_, bytes);
        return;
    }
    // Moving up, or staying in the same rows, is read before it is overwritten from the top down.
    // With dy 0 the overlap lies within a row, which memmove handles.
    for (int64_t sy = top; sy < bottom; ++sy, p += source.pitch_, q += pitch_) std::memmove(q, p, bytes);
}

// Copies the opaque runs of each row of the source rectangle, clipped to
// [left, right), from the rectangle's packed bytes.
void IDirectDrawSurface::CopyKeyedRows(IDirectDrawSurface& source, const RECT& onSource, int64_t left, int64_t top,
                                       int64_t right, int64_t bottom, int64_t dx, int64_t dy) {
    const uint32_t low = source.colorKey_.dwColorSpaceLowValue, high = source.colorKey_.dwColorSpaceHighValue;
    const KeyRuns::Area area{onSource.Left, onSource.Top, onSource.Right, onSource.Bottom};
    // Asks for the runs of the unclipped source rectangle, so a sprite partly off the edge uses
    // the same area as when it is fully visible; the clip narrows the copy afterwards.
    const KeyRuns::Packed& runs = source.keyRuns_.For(source.pixels_, source.pitch_, area, low, high);
    const KeyRuns::Area clip{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                             static_cast<int32_t>(bottom)};
    // The pointer stands for source column 0 of row top, not column left, to match a clip in
    // source coordinates.
    runs.Copy(clip, pixels_ + (top + dy) * pitch_ + dx * 3, pitch_);
}

// A surface keyed onto itself, pixel by pixel, in the order that reads
// every pixel before it is overwritten: as if copied from a copy.
void IDirectDrawSurface::CopyKeyedPixels(const IDirectDrawSurface& source, int64_t left, int64_t top, int64_t right,
                                         int64_t bottom, int64_t dx, int64_t dy) {
    const uint32_t low = source.colorKey_.dwColorSpaceLowValue, high = source.colorKey_.dwColorSpaceHighValue;
    // Moving right within a row goes from the right: shifted by 1, column 3 is read before column
    // 2 is written onto it. When dy is not 0, source and destination rows differ and the row order
    // alone is enough.
    const bool upward = dy > 0, leftward = dy == 0 && dx > 0;
    const int64_t rows = bottom - top, columns = right - left;
    for (int64_t j = 0; j < rows; ++j) {
        const int64_t sy = upward ? bottom - 1 - j : top + j;
        for (int64_t i = 0; i < columns; ++i) {
            const int64_t sx = leftward ? right - 1 - i : left + i;
            const uint8_t* p = source.pixels_ + sy * source.pitch_ + sx * 3;
            const uint32_t value = PixelValue(p);
            // The key is an inclusive range over the whole 24-bit value, not channel by channel;
            // equal bounds make one colour transparent.
            if (value >= low && value <= high) continue;
            uint8_t* q = pixels_ + (sy + dy) * pitch_ + (sx + dx) * 3;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
}

HRESULT IDirectDrawSurface::Flip(IDirectDrawSurface* target, uint32_t flags) {
    if (HRESULT fault = Before(DDCall::Flip)) return fault;
    // Past this test attached_ is set, as a primary is handed out only with its back buffer.
    if (!primary_ || (target != nullptr && target != attached_)) return DDERR_NOTFLIPPABLE;
    if (Lost() || attached_->Lost()) return DDERR_SURFACELOST;
    if (locked_ || attached_->locked_ || dc_ != nullptr || attached_->dc_ != nullptr) return DDERR_SURFACEBUSY;
    // Only the pixel blocks change places, so the program's surface pointers keep their roles, and
    // the back buffer now holds the previous front picture. Both have the mode's size and the same
    // pitch computation, so the blocks are interchangeable.
    std::swap(pixels_, attached_->pixels_);
    PixelsMayChange();
    attached_->PixelsMayChange();
    Platform::DisplayFrame frame{pixels_, width_, height_, pitch_, owner_->backend_.RedMask()};
    owner_->backend_.Present(frame, (flags & DDFLIP_WAIT) != 0);
    return DD_OK;
}

HRESULT IDirectDrawSurface::Restore() {
    if (HRESULT fault = Before(DDCall::Restore)) return fault;
    DisplayBackend& backend = owner_->backend_;
    FaultPlan* plan = backend.Faults();
    // A planned failure is used up even when the display is unavailable. For a back buffer these
    // checks run here and again in its primary's Restore.
    if ((plan != nullptr && plan->ConsumeRestoreFailure()) || !backend.DisplayAvailable()) return DDERR_NOEXCLUSIVEMODE;
    // The back buffer belongs to the primary's chain and comes back with it.
    if (backBuffer_) return attached_->Restore();
    for (IDirectDrawSurface* s : {this, primary_ ? attached_ : nullptr}) {
        // A surface that is not lost keeps its contents.
        if (s == nullptr || !s->Lost()) continue;
        // The memory is given back with its old contents discarded.
        std::memset(s->pixels_, 0, static_cast<size_t>(s->pitch_) * static_cast<size_t>(s->height_));
        s->epoch_ = backend.LossEpoch();
        // A lock held across the loss ends here, so a later Unlock reports DDERR_NOTLOCKED.
        s->locked_ = false;
        s->PixelsMayChange();
    }
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC* desc) {
    // Lost and locked surfaces answer too, since no pixels are touched.
    if (HRESULT fault = Before(DDCall::GetSurfaceDesc)) return fault;
    if (desc == nullptr || desc->dwSize != DDSURFACEDESC_SIZE) return DDERR_INVALIDPARAMS;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH;
    desc->dwWidth = static_cast<uint32_t>(width_);
    desc->dwHeight = static_cast<uint32_t>(height_);
    desc->lPitch = pitch_;
    desc->ddsCaps.dwCaps = primary_      ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX
                           : backBuffer_ ? DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX
                                         : DDSCAPS_OFFSCREENPLAIN;
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetDC(HDC* dc) {
    if (dc == nullptr) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (HRESULT fault = Before(DDCall::GetDC)) return fault;
    if (Lost()) return DDERR_SURFACELOST;
    if (locked_ || dc_ != nullptr) return DDERR_SURFACEBUSY;
    // Nothing reads or writes the pixels but the context until it is handed
    // back, and the context writes only by StretchBlt, which says so.
    Platform::PixelTarget target{pixels_,    width_, height_, pitch_, Platform::RedIsLow(owner_->backend_.RedMask()),
                                 &stretched_};
    // A non-null dc_ is also the mark that makes Lock, BltFast and Flip report the surface busy
    // until ReleaseDC.
    dc_ = Platform::CreateTargetDC(target);
    if (dc_ == nullptr) return DDERR_OUTOFMEMORY;
    *dc = dc_;
    return DD_OK;
}

HRESULT IDirectDrawSurface::ReleaseDC(HDC dc) {
    // The null test matters: without it, null would match dc_ when no context is out.
    if (dc == nullptr || dc != dc_) return DDERR_INVALIDPARAMS;
    Platform::DeleteDC(dc_);
    dc_ = nullptr;
    // Only the key runs are dropped, and only after a write; stretched_ keeps its record of the
    // bitmap. Clearing the flag lets the next context start afresh.
    if (stretched_.wrote) keyRuns_.Invalidate();
    stretched_.wrote = false;
    return DD_OK;
}

uint32_t IDirectDrawSurface::Release() {
    Before(DDCall::Release);
    // The back buffer is never released alone: it goes with its primary.
    if (backBuffer_) return 1;
    IDirectDrawSurface* back = primary_ ? attached_ : nullptr;
    // Must come before the deletion, while the owner can still be told; for a primary it also
    // frees the slot for a new one.
    owner_->SurfaceGone(this);
    if (back != nullptr) {
        owner_->SurfaceGone(back);
        delete back;
    }
    delete this;
    return 0;
}

}  // namespace DDraw
