/*
 * Runs a full-screen DirectDraw game form. Its start-up events build the surfaces and the scene,
 * then SetActive hooks the application's message and idle events, both of which lead to
 * UpdateFrame. A frame copies the background to the back buffer, steps and draws the actors over
 * it, judges the round and flips. The actor table in Subunit7 is shared state: StartScene fills
 * it, the object pass empties slots, and JudgeRound reads the result from it. Blits, flips and
 * locks that lose their surfaces are repaired through CheckResult, which restores memory and
 * bitmaps.
 */
#include "MainUnt7/MainUnt7.h"

#include <cstring>

#include "DDUtils/DDUtils.h"
#include "Platform/Input.h"
#include "Platform/System.h"
#include "Subunit7/Subunit7.h"

namespace MainUnt7 {

using namespace DDraw;
using Platform::Exception;
using Platform::TObject;

TBasic* Basic = nullptr;

TBasicView* BasicView() { return Basic; }

namespace {

using Subunit7::ScreenHeight;
using Subunit7::ScreenWidth;
constexpr RECT WholeScreen{0, 0, ScreenWidth, ScreenHeight};

Platform::WindowDesign DesignedWindow() {
    Platform::WindowDesign design;
    design.caption = "Lumaris";
    design.left = 201;
    design.top = 178;
    design.width = 215;
    design.height = 160;
    return design;
}

void Require(HRESULT result, const char* message) {
    if (result != DD_OK) throw Exception(message);
}

}  // namespace

TBasic::TBasic(Platform::TApplication& application) : TForm(application, DesignedWindow()) {
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, Platform::TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };
}

// --- start-up and shut-down ----------------------------------------------------

void TBasic::FormCreate(TObject*) {
    if (DirectDrawCreate(nullptr, &DDObject, nullptr) != DD_OK) {
        // FormShow, FormPaint, FormDestroy and AppException test this pointer, so it has to be
        // null after a failed creation.
        DDObject = nullptr;
        throw Exception("DirectDraw 객체 생성 실패");
    }
    Application().OnException = [this](TObject* sender, const Exception& error) { AppException(sender, error); };
    Application().OnMinimize = [this](TObject* sender) { FormMinimize(sender); };
    Application().OnRestore = [this](TObject* sender) { FormOnRestore(sender); };
    SetColor(Platform::clBlack);
    SetBorderStyle(Platform::TBorderStyle::bsNone);
    SetCursor(Platform::TCursor::crNone);
}

void TBasic::FormShow(TObject*) {
    if (DDObject == nullptr) return;
    Require(DDObject->SetCooperativeLevel(Handle(), DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE),
            "배타적 풀스크린 얻기 실패");
    // The depth of 24 bits is relied on elsewhere: ClearBackBuffer and CaptureLightStamp count
    // three bytes to a pixel.
    Require(DDObject->SetDisplayMode(ScreenWidth, ScreenHeight, 24, 0, 0), "640 x 480 x 24bit 모드 실패");

    DDSURFACEDESC desc;
    desc.dwSize = DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    Require(DDObject->CreateSurface(&desc, &Primary, nullptr), "복합 화상 공간 생성 실패");

    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    Require(Primary->GetAttachedSurface(&caps, &Surfaces[0]), "후면 버퍼 생성 실패");

    DDPIXELFORMAT format;
    format.dwSize = DDPIXELFORMAT_SIZE;
    Require(Primary->GetPixelFormat(&format), "픽셀 포맷 읽기 실패");
    // Only two places for red are understood; with another mask start-up ends here rather than
    // going on with an unknown pixel order.
    if (format.dwRBitMask == Platform::RedHighMask)
        SwapRB = false;
    else if (format.dwRBitMask == Platform::RedLowMask)
        SwapRB = true;
    else
        throw Exception("픽셀 포맷 판독 실패");

    for (int n = 1; n <= 2; ++n) Surfaces[n] = DDUtils::LoadBitmapSurface(DDObject, BitmapPath(n), 0, 0);

    DDCOLORKEY black;
    for (int n = 1; n <= 2; ++n) Require(Surfaces[n]->SetColorKey(DDCKEY_SRCBLT, &black), "투명색 지정 실패");

    // The order matters: StartScene reads the sprite sheet loaded above, and SetActive comes last
    // so that no frame runs before the scene exists.
    ClearBackBuffer();
    StartScene();
    SetActive(true);
}

void TBasic::ClearBackBuffer() {
    if (LockBack()) {
        auto* row = static_cast<uint8_t*>(LockDesc.lpSurface);
        // Rows are stepped by lPitch, which may exceed the visible width; only the pixels are
        // cleared, 640 * 3 = 1920 bytes in a 640 pixel row.
        for (int32_t y = 0; y < ScreenHeight; ++y, row += LockDesc.lPitch) std::memset(row, 0, ScreenWidth * 3);
    }
    UnlockBack();
}

void TBasic::FormKeyDown(TObject*, uint16_t& key, Platform::TShiftState shift) {
    // With Alt held the key becomes 0, so none of the tests below match: Alt+Enter does not ask
    // for a new round.
    if (shift & Platform::ssAlt) key = 0;
    if (key == Platform::VK_ESCAPE) Close();
    if (key == Platform::VK_F12) Close();
    if (key == Platform::VK_RETURN && Round != RoundEnd::None) PlayAgainWanted = true;
}

void TBasic::FormDestroy(TObject*) {
    // Unhooking comes first, so that no message or idle event can start a frame on surfaces that
    // are being released.
    SetActive(false);
    FreeActors();
    if (Primary != nullptr) Primary->Release();
    Primary = nullptr;
    Surfaces[0] = nullptr;  // went with the primary
    for (int n = 1; n <= 2; ++n) {
        if (Surfaces[n] != nullptr) Surfaces[n]->Release();
        Surfaces[n] = nullptr;
    }
    if (DDObject != nullptr) DDObject->Release();
    DDObject = nullptr;
    Application().OnException = nullptr;
}

std::string TBasic::BitmapPath(int32_t n) const {
    const std::string& exe = Application().ExeName();
    size_t slash = exe.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
    // For the executable "/opt/game/run" and n = 2 this gives "/opt/game/Test2.BMP"; without a
    // slash the bare file name remains. Widening before the minus keeps the lowest int32_t from
    // overflowing.
    return directory + "Test" + std::to_string(n < 0 ? -static_cast<int64_t>(n) : n) + ".BMP";
}

// --- the frame loop ----------------------------------------------------------------

void TBasic::SetActive(bool value) {
    // Setting the present state again changes nothing, so callers such as AppException can put
    // back a saved value without checking it.
    if (value == Active) return;
    Active = value;
    if (value) {
        Application().OnMessage = [this](Platform::TMsg& msg, bool& handled) { AppMessage(msg, handled); };
        Application().OnIdle = [this](TObject* sender, bool& done) { AppIdle(sender, done); };
    } else {
        Application().OnMessage = nullptr;
        Application().OnIdle = nullptr;
    }
}

void TBasic::AppIdle(TObject*, bool& done) {
    UpdateFrame();
    // A false done asks for idle time again, so frames keep coming while no message arrives.
    done = false;
}

// Messages drive frames too, so a steady stream of them does not hold up the animation; handled is
// left as it came.
void TBasic::AppMessage(Platform::TMsg&, bool&) { UpdateFrame(); }

void TBasic::UpdateFrame() {
    ++FrameCount;
    if (Observer != nullptr) Observer->FrameBegin(FrameCount);
    // The request is dropped each frame whether used or not, so an Enter cannot linger and end a
    // later round.
    if (PlayAgainWanted && Round != RoundEnd::None) NewRound();
    PlayAgainWanted = false;
    RenderFrame();
    // Judged after the object pass, which is what empties the slots, and only while the round is
    // on, so the first result stands.
    if (Round == RoundEnd::None) Round = JudgeRound();
    RetryUntilChecked(*this, [this] { return Primary->Flip(nullptr, DDFLIP_WAIT); });
    if (Observer != nullptr) Observer->FrameEnd(FrameCount);
}

void TBasic::RenderFrame() {
    RetryUntilChecked(
        *this, [this] { return BackBuffer()->BltFast(0, 0, BackgroundSurface(), &WholeScreen, DDBLTFAST_NOCOLORKEY); });
    RunObjectPass();
}

void TBasic::RunObjectPass() {
    using Subunit7::Actors;
    // Going downwards draws slot 1 last, so the ship lies over everything else. An actor placed in
    // a higher slot during the pass waits for the next frame.
    for (int slot = Subunit7::MaxActors; slot >= 1; --slot) {
        Subunit7::TActor* actor = Actors[slot];
        if (actor == nullptr) continue;
        if (actor->Step()) {
            actor->Draw();
        } else {
            Subunit7::Dispose(actor);
            Actors.Set(slot, nullptr);
        }
    }
}

// A lost surface that was restored gives false, so the caller repeats its call. If restoring fails
// the answer is true: the caller gets the error back instead of looping while the display is away.
// A busy blitter means another try, and other errors are accepted as final.
bool TBasic::CheckResult(HRESULT result) {
    if (result == DD_OK) return true;
    if (result == DDERR_SURFACELOST) return RestoreSurfaces() != DD_OK;
    if (result == DDERR_WASSTILLDRAWING) return false;
    return true;
}

HRESULT TBasic::RestoreSurfaces() {
    if (Primary == nullptr) return DDERR_GENERIC;
    // The primary goes first and brings its attached back buffer with it. Restore returns memory
    // without the old pixels, hence the reload once all surfaces are back.
    HRESULT result = Primary->Restore();
    if (result != DD_OK) return result;
    for (int n = 1; n <= 2; ++n) {
        if (Surfaces[n] == nullptr) return DDERR_GENERIC;
        result = Surfaces[n]->Restore();
        if (result != DD_OK) return result;
    }
    ReloadBitmaps();
    return DD_OK;
}

void TBasic::ReloadBitmaps() {
    for (int n = 1; n <= 2; ++n) DDUtils::ReloadBitmapSurface(Surfaces[n], BitmapPath(n));
}

bool TBasic::LockBack() {
    // A second call while Locked repeats the first answer, even a failed one; only UnlockBack
    // allows a new attempt.
    if (Locked) return LockHeld;
    LockDesc.dwSize = DDSURFACEDESC_SIZE;
    // With no back buffer the call yields DDERR_GENERIC, which CheckResult accepts, so the retry
    // ends at once.
    HRESULT result = RetryUntilChecked(*this, [this] {
        return BackBuffer() != nullptr ? BackBuffer()->Lock(&WholeScreen, &LockDesc, DDLOCK_WAIT, nullptr)
                                       : DDERR_GENERIC;
    });
    Locked = true;
    LockHeld = result == DD_OK;
    // A lock that failed describes no memory: make sure nobody writes through it.
    if (!LockHeld) LockDesc.lpSurface = nullptr;
    return LockHeld;
}

HRESULT TBasic::BltSprite(int32_t x, int32_t y, const RECT& source) {
    if (BackBuffer() == nullptr) return DD_OK;
    return BackBuffer()->BltFast(x, y, SpriteSurface(), &source, DDBLTFAST_SRCCOLORKEY);
}

void TBasic::UnlockBack() {
    if (!Locked) return;
    if (BackBuffer() != nullptr) BackBuffer()->Unlock(LockDesc.lpSurface);
    Locked = false;
    LockHeld = false;
}

// --- application events ---------------------------------------------------------

void TBasic::FormPaint(TObject*) {
    if (DDObject != nullptr) ReloadBitmaps();
}

void TBasic::AppException(TObject*, const Exception& error) {
    Platform::MessageBeep(Platform::MB_OK);
    const bool wasActive = Active;
    // Frames stop while the dialog is open, and a held back buffer is unlocked so that the GDI
    // surface can be shown. Both states are put back afterwards; LockBack fills LockDesc anew, so
    // a surface pointer saved earlier must not be reused.
    SetActive(false);
    const bool wasLocked = Locked;
    if (wasLocked) UnlockBack();
    if (DDObject != nullptr) DDObject->FlipToGDISurface();
    Platform::MessageDlg(error.Message, Platform::mtError, Platform::mbOK, 0);
    if (wasLocked) LockBack();
    SetActive(wasActive);
}

void TBasic::FormMinimize(TObject*) {
    // Remembered so that restoring the window does not start frames that were already stopped
    // before it was minimised.
    WasActive = Active;
    SetActive(false);
}

void TBasic::FormOnRestore(TObject*) { SetActive(WasActive); }

// --- the scene ---------------------------------------------------------------------

void TBasic::CaptureLightStamp() {
    using Subunit7::LightStamp;
    const Platform::TRect& shape = Subunit7::SpriteRects[1];
    const int32_t w = shape.Right - shape.Left;
    const int32_t h = shape.Bottom - shape.Top;
    // Element 0 holds the size, width in the low 16 bits and height above; the pixels follow row
    // by row. A 20 x 10 shape takes 201 elements and starts with 0x000A0014.
    LightStamp.assign(1 + static_cast<size_t>(w) * h, 0);
    LightStamp.Set(0, static_cast<uint32_t>(w) | (static_cast<uint32_t>(h) << 16));

    DDSURFACEDESC desc;
    desc.dwSize = DDSURFACEDESC_SIZE;
    HRESULT result =
        RetryUntilChecked(*this, [&] { return SpriteSurface()->Lock(&WholeScreen, &desc, DDLOCK_WAIT, nullptr); });
    // Without a lock nothing can be read: the stamp stays empty and lights
    // draw nothing.
    if (result != DD_OK) {
        LightStamp.clear();
        return;
    }
    const auto* base = static_cast<const uint8_t*>(desc.lpSurface);
    size_t next = 1;
    for (int32_t r = shape.Top; r < shape.Bottom; ++r)
        for (int32_t c = shape.Left; c < shape.Right; ++c) {
            const uint8_t* p = base + static_cast<ptrdiff_t>(r) * desc.lPitch + static_cast<ptrdiff_t>(c) * 3;
            // The bytes keep their memory order from the low end up: 0x10, 0x20, 0x30 become
            // 0x302010.
            LightStamp.Set(next++, p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16));
        }
    SpriteSurface()->Unlock(desc.lpSurface);
}

void TBasic::StartScene() {
    CaptureLightStamp();
    Subunit7::Actors.Set(1, Subunit7::TPlayer::Init(3, 100, 200, 5000));
    Subunit7::Actors.Set(2, Subunit7::TEnemy::Init(5, 300, 100, 10000));
}

// The ship and the enemy are made once a round, in slots 1 and 2, and
// nothing else is of their types.
RoundEnd TBasic::JudgeRound() const {
    // The cast gives null for an empty slot and for an actor of another type, so reusing the slot
    // cannot hide a loss. If both go in one frame, the ship's loss is reported.
    if (dynamic_cast<Subunit7::TPlayer*>(Subunit7::Actors[1]) == nullptr) return RoundEnd::ShipLost;
    if (dynamic_cast<Subunit7::TEnemy*>(Subunit7::Actors[2]) == nullptr) return RoundEnd::EnemyDestroyed;
    return RoundEnd::None;
}

void TBasic::NewRound() {
    FreeActors();
    StartScene();
    // Without this UpdateFrame would not judge the new round, since it calls JudgeRound only at
    // None.
    Round = RoundEnd::None;
}

void TBasic::FreeActors() {
    for (int slot = 1; slot <= Subunit7::MaxActors; ++slot) {
        Subunit7::Dispose(Subunit7::Actors[slot]);
        // Clearing the slot keeps later passes from stepping a disposed actor.
        Subunit7::Actors.Set(slot, nullptr);
    }
}

}  // namespace MainUnt7
