#pragma once
// The form TBasic: start-up into full screen, the frame loop, presentation,
// recovery of lost surfaces, application events and shut-down.

#include <array>
#include <cstdint>
#include <string>

#include "DDraw/DDraw.h"
#include "MainUnt7/BasicView.h"
#include "MainUnt7/FrameObserver.h"
#include "Platform/Forms.h"

namespace MainUnt7 {

using DDraw::HRESULT;
using DDraw::IDirectDraw;
using DDraw::IDirectDrawSurface;

// How the round stands: on, or over because the ship or the enemy is gone.
enum class RoundEnd { None, ShipLost, EnemyDestroyed };

class TBasic : public Platform::TForm, public TBasicView {
public:
    explicit TBasic(Platform::TApplication& application);

    // --- fields, in their order
    bool Locked = false;
    bool WasActive = false;
    bool Active = false;
    IDirectDraw* DDObject = nullptr;
    IDirectDrawSurface* Primary = nullptr;
    std::array<IDirectDrawSurface*, 3> Surfaces{};
    // True while the lock that LockBack took actually holds the back buffer.
    bool LockHeld = false;
    // UpdateFrame calls so far.
    uint32_t FrameCount = 0;
    FrameObserver* Observer = nullptr;
    // Settled by each frame once the ship or the enemy is gone; the first
    // to go names it. Enter then asks for a new round, which the next
    // frame starts before it draws.
    RoundEnd Round = RoundEnd::None;
    bool PlayAgainWanted = false;

    IDirectDrawSurface* BackBuffer() const { return Surfaces[0]; }
    IDirectDrawSurface* SpriteSurface() const { return Surfaces[1]; }
    IDirectDrawSurface* BackgroundSurface() const { return Surfaces[2]; }

    // --- start-up and shut-down
    void FormCreate(Platform::TObject* sender);
    void FormShow(Platform::TObject* sender);
    void FormKeyDown(Platform::TObject* sender, uint16_t& key, Platform::TShiftState shift);
    void FormDestroy(Platform::TObject* sender);
    std::string BitmapPath(int32_t n) const;

    // --- the frame loop
    void SetActive(bool value);
    void AppIdle(Platform::TObject* sender, bool& done);
    void AppMessage(Platform::TMsg& msg, bool& handled);
    void UpdateFrame();
    void RenderFrame();
    bool CheckResult(HRESULT result) override;
    HRESULT RestoreSurfaces();
    void ReloadBitmaps();
    bool LockBack() override;
    void UnlockBack() override;
    HRESULT BltSprite(int32_t x, int32_t y, const DDraw::RECT& source) override;

    // --- application events
    void FormPaint(Platform::TObject* sender);
    void AppException(Platform::TObject* sender, const Platform::Exception& error);
    void FormMinimize(Platform::TObject* sender);
    void FormOnRestore(Platform::TObject* sender);

    // --- the scene
    void StartScene();
    void FreeActors();
    // Disposes every object and starts the scene again as at start-up; the
    // random seed goes on.
    void NewRound();

private:
    void ClearBackBuffer();
    void RunObjectPass();
    void CaptureLightStamp();
    RoundEnd JudgeRound() const;
};

// The one form, set by the application before the form's OnCreate runs.
extern TBasic* Basic;

}  // namespace MainUnt7
