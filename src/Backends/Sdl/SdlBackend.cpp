#include "Backends/Sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>

#include "Backends/Sdl/SdlBeep.h"
#include "Backends/Sdl/SdlDesktop.h"
#include "Backends/Sdl/SdlGamepad.h"
#include "Backends/Sdl/SdlGpu.h"
#include "Backends/Sdl/SdlKeys.h"
#include "Backends/Sdl/SdlPacer.h"
#include "Backends/Sdl/SdlPresenter.h"
#include "Backends/Sdl/SdlText.h"
#include "Backends/Sdl/SdlWindowWatch.h"
#include "Backends/Sdl/SdlX11.h"
#include "Platform/FailureCause.h"
#include "Platform/KeyMessage.h"
#include "Platform/OverlayText.h"
#include "Platform/PictureScaling.h"
#include "Platform/Screenshot.h"
#include "Platform/Signals.h"
#include "Platform/VirtualKeys.h"
#include "Platform/WindowMemory.h"

namespace Platform {

namespace {

constexpr HWND TheWindow = OneWindow;
constexpr uint32_t WaitSliceMs = 100;
// One pump takes at most this many events; the rest wait for the next.
constexpr int MaxEventsPerPump = 64;
constexpr int32_t MaxWindowCoordinate = 16384;
// The window may be resized and maximised; the picture then fits it.
constexpr Uint32 WindowFlagsAtStart = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
// How long a window manager may take to tell the size of its frame.
constexpr Uint32 PlaceAskedMs = 2000;

void ReportSdlError(const char* what) { std::fprintf(stderr, "lumaris: %s: %s\n", what, SDL_GetError()); }

int ClampCoordinate(int32_t value) { return std::clamp(value, -MaxWindowCoordinate, MaxWindowCoordinate); }
int ClampSize(int32_t value) { return std::clamp(value, 1, MaxWindowCoordinate); }

// Without a display SDL falls back to drivers that show nothing, where no
// key could ever reach the window. They count only when asked for by name.
bool VideoDriverCanBeSeen() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    return SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

// A Wayland client can neither place its window nor learn where it is
// (SDL says 0,0): there the window system alone places it.
WindowPlacer Placer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && SDL_strcmp(driver, "wayland") == 0 ? WindowPlacer::Desktop : WindowPlacer::Program;
}

std::vector<ScreenRect> DisplayBounds() {
    std::vector<ScreenRect> displays;
    for (int n = 0; n < SDL_GetNumVideoDisplays(); ++n) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(n, &bounds) == 0) displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return displays;
}

}  // namespace

struct SdlBackend::Impl {
    explicit Impl(SdlOptions chosen);
    ~Impl();

    // --- windows
    HWND CreateWindow(const WindowDesign& design);
    void ShowWindow();
    void EndUnseen(const std::string& why);
    void ShowStartFailure();
    void SetWindowStyle(const WindowStyle& chosen);
    void DestroyWindow();
    void ChooseDisplay();
    void RecallPlace();
    void ApplyAskedPlace();
    void RememberPlace();
    Uint32 WindowFlags() const { return window != nullptr ? SDL_GetWindowFlags(window) : 0; }
    bool WindowVisible() const;
    bool WindowInFront() const;

    // --- the display
    DisplayStatus TakeExclusive();
    bool EnterFullScreen();
    bool FillDisplay();
    void ToggleFullScreen();
    void GoFullScreen();
    void LeaveFullScreen();
    void PlaceWindow();
    void ApplyStyle();
    DisplayStatus SetMode(uint32_t width, uint32_t height);
    bool CreateRenderer(std::string& why);
    void ApplyScaling();
    void FreeRenderer();
    void CloseDisplay();
    int RefreshRate() const;
    // Full screen, the display is the program's alone; a window shares it.
    bool HoldsFullScreen() const { return desktop.HoldsFullScreen(window != nullptr); }
    bool DisplayAvailable() const { return desktop.DisplayAvailable(window != nullptr); }
    Sdl::WindowSeen Seen() const;

    // --- presenting
    void Present(const DisplayFrame& frame, bool wait);
    void Draw(const DisplayFrame& frame);
    void DrawText();
    bool UpdateNotice();
    void KeepShown(const DisplayFrame& frame);
    void Redraw();
    void ShowDesktop();
    void BringGameBack();

    // --- the queue
    bool PeekMessage(TMsg& msg);
    bool TakeWindowDestroyed();
    void WaitMessage();
    bool WaitForEvent(uint32_t timeoutMs);
    void PumpEvents();
    void AfterPump();
    void GrabKeyboard(bool wanted);
    void UpdateKeyboardGrab();
    bool TakeEvent(TMsg& msg);
    void Queue(const SDL_Event& event);
    std::optional<TMsg> Translate(const SDL_Event& event);
    std::optional<TMsg> TranslateWindowEvent(const SDL_WindowEvent& event);
    void HandleOwnKeys(const SDL_KeyboardEvent& key);
    void TogglePause();
    void TakeScreenshot();
    TMsg KeyMessageOf(const SDL_KeyboardEvent& key);
    void QueuePadKeys(const SDL_Event& event);
    std::optional<TMsg> CloseMessage();
    std::optional<TMsg> MouseMoveMessage();

    // --- dialogs
    void ShowMessageBox(const std::string& title, const std::string& text);
    SDL_Window* DialogParent() const;

    SdlOptions options;
    bool videoReady = false;
    Sdl::Desktop desktop;                  // full screen or a window, the display held, the desktop for dialogs
    bool fillingDisplay = false;           // full screen made by hand, with no window manager to ask
    std::optional<int> display;            // the monitor asked for, once it is known to exist
    std::optional<SDL_Rect> windowPlace;   // where the window was before it went full screen, or the last run's
    std::optional<Uint32> placeAskedAtMs;  // windowPlace asked for, while the window's frame may be unknown
    bool screenshotWanted = false;         // PrintScreen: save the next frame shown
    bool paused = false;                   // Pause: frames stopped until Pause again
    KeptFrame shown;                       // the last picture shown, while it may be needed again
    uint64_t framesPresented = 0;          // one a flip: the frame's number in a trace

    SDL_Window* window = nullptr;
    WindowStyle style;
    int32_t pictureWidth = 640;
    int32_t pictureHeight = 480;

    std::deque<TMsg> posted;  // PostMessage: taken before any event
    std::deque<TMsg> events;  // translated SDL events not taken yet
    bool mouseMovePending = false;
    bool destroyedReported = false;

    // Text over the picture: the scene's (a round's end) and our own.
    std::string sceneText;
    std::string noticeText;
    Uint32 noticeUntilMs = 0;
    Sdl::TextBox textBox;

    Sdl::Presenter presenter;
    FramePacer pacer{Sdl::SystemPacerClock()};
    Sdl::Beeper beeper;
    Sdl::Gamepads gamepads;
    std::vector<PadKey> padKeys;   // the keys one pad event changed
    ScreenshotWriter screenshots;  // saves what PrintScreen took, off the frame loop
};

// --- start and end ---------------------------------------------------------------

SdlBackend::Impl::Impl(SdlOptions chosen) : options(chosen), desktop(chosen.fullScreen) {
    // The program handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is one close request, not also a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Full screen stays on the desktop when another window takes the focus,
    // so the game is back in front once that window goes away.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Docks and shells match the window to its desktop entry by this name
    // (the Wayland app_id, the X11 class); one the user set stays.
    if (!options.appId.empty()) {
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ReportSdlError("no display");
        return;
    }
    if (!VideoDriverCanBeSeen()) {
        std::fprintf(stderr, "lumaris: no display (SDL found only its %s video driver)\n", SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    videoReady = true;
    // Key presses are read as keys, never as typed text.
    SDL_StopTextInput();
    gamepads.Start(options.keys);
}

SdlBackend::Impl::~Impl() {
    DestroyWindow();
    gamepads.Stop();
    beeper.Close();
    SDL_Quit();
}

// --- windows ---------------------------------------------------------------------

HWND SdlBackend::Impl::CreateWindow(const WindowDesign& design) {
    if (!videoReady || window != nullptr) return 0;
    const char* caption = design.caption.c_str();
    ChooseDisplay();
    int left = display ? SDL_WINDOWPOS_CENTERED_DISPLAY(*display) : ClampCoordinate(design.left);
    int top = display ? SDL_WINDOWPOS_CENTERED_DISPLAY(*display) : ClampCoordinate(design.top);
    int width = ClampSize(design.width);
    int height = ClampSize(design.height);
    // An OpenGL window spares a GPU's renderer from recreating it later;
    // without a GPU it would only cost the driver's start-up.
    if (Sdl::WindowWantsOpenGl())
        window = SDL_CreateWindow(caption, left, top, width, height, WindowFlagsAtStart | SDL_WINDOW_OPENGL);
    if (window == nullptr) window = SDL_CreateWindow(caption, left, top, width, height, WindowFlagsAtStart);
    if (window == nullptr) {
        EndUnseen(std::string("SDL's ") + SDL_GetCurrentVideoDriver() +
                  " video driver cannot make a window: " + SDL_GetError());
        return 0;
    }
    Sdl::WatchWindowDestruction(window);
    RecallPlace();
    return TheWindow;
}

// A monitor that is not there (unplugged since, or a typing error) is no
// reason to fail: the window opens where the desktop puts it.
void SdlBackend::Impl::ChooseDisplay() {
    if (options.display < 0) return;
    int count = SDL_GetNumVideoDisplays();
    if (options.display < count) {
        display = options.display;
        return;
    }
    std::fprintf(stderr,
                 "lumaris: there is no display %d (this desktop has %d, numbered from 0); using the default one\n",
                 options.display, std::max(count, 0));
}

// The window opens where the last run in a window ended, when that place
// still lies on a display: at once in a window, at the first F11 from a
// start in full screen. PlaceWindow applies it (on Wayland only its size
// takes). A monitor asked for by number wins over it, and so does a scale
// asked for (--scale or the settings' scale), which says the window's size.
void SdlBackend::Impl::RecallPlace() {
    if (display || options.windowScale > 0) return;
    std::string note;
    std::optional<ScreenRect> place = RecallWindowPlace(WindowMemoryPath(), DisplayBounds(), Placer(), note);
    if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    if (!place) return;
    windowPlace = SDL_Rect{place->x, place->y, place->width, place->height};
    if (!desktop.FullScreen()) placeAskedAtMs = SDL_GetTicks();
}

// A window manager puts its frame, not the window, where a window that has
// just been shown (or has just left a full screen it started in) asks to
// be: SDL allows for the frame only once it has learnt its size from the
// window manager. Until then (for a moment at most) the place is asked for
// again after every batch of events.
void SdlBackend::Impl::ApplyAskedPlace() {
    if (!placeAskedAtMs || !windowPlace || desktop.FullScreen() || !WindowVisible()) return;
    if (Placer() == WindowPlacer::Desktop) {
        placeAskedAtMs.reset();  // it has no frame to wait for, and its place is not ours
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    bool frameKnown = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && (top > 0 || left > 0);
    if (frameKnown) SDL_SetWindowPosition(window, windowPlace->x, windowPlace->y);
    if (frameKnown || SDL_GetTicks() - *placeAskedAtMs > PlaceAskedMs) placeAskedAtMs.reset();
}

// Only an ordinary window that is shown is remembered: full screen and a
// maximised or minimised window leave the last place as it was.
void SdlBackend::Impl::RememberPlace() {
    constexpr Uint32 NotOrdinary =
        SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED;
    if (!WindowVisible() || desktop.FullScreen() || fillingDisplay || (WindowFlags() & NotOrdinary) != 0) return;
    ScreenRect place;
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.width, &place.height);
    std::string note;
    if (!RememberWindowPlace(WindowMemoryPath(), place, note) && !note.empty())
        std::fprintf(stderr, "%s\n", note.c_str());
}

// Nothing could ever be seen: once the start-up error is reported (with
// this as its cause) the run ends, rather than wait invisibly for an Esc
// nobody can aim at it.
void SdlBackend::Impl::EndUnseen(const std::string& why) {
    Platform::SetFailureCause(why + ". Nothing can be shown on this display, so the program ends.");
    // Not a close request: there may be no window to receive one.
    posted.push_back(MessageOf(WM_QUIT));
}

void SdlBackend::Impl::ShowWindow() {
    if (window != nullptr) SDL_ShowWindow(window);
}

void SdlBackend::Impl::SetWindowStyle(const WindowStyle& chosen) {
    if (window == nullptr) return;
    style = chosen;
    ApplyStyle();
}

// A window stays an ordinary decorated window with the pointer whatever the
// form asks; full screen follows the form.
void SdlBackend::Impl::ApplyStyle() {
    // Full screen has no frame anyway (FillDisplay takes it off by hand). A
    // window made borderless before it goes full screen is one that sway
    // keeps at its small size after F11 twice.
    if (!desktop.FullScreen()) SDL_SetWindowBordered(window, SDL_TRUE);
    // Hides the pointer over our window only.
    SDL_ShowCursor(desktop.FullScreen() && style.cursorHidden ? SDL_DISABLE : SDL_ENABLE);
}

void SdlBackend::Impl::DestroyWindow() {
    if (window == nullptr) return;
    RememberPlace();
    FreeRenderer();
    Sdl::PrepareDestroyedWindowForSdl();
    SDL_DestroyWindow(window);
    Sdl::SettleWindowErrors();
    window = nullptr;
    desktop.Release();
}

bool SdlBackend::Impl::WindowVisible() const {
    return window != nullptr && (WindowFlags() & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0 &&
           !Sdl::WindowDestroyedFromOutside();
}

bool SdlBackend::Impl::WindowInFront() const {
    return WindowVisible() && (WindowFlags() & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// --- the display -----------------------------------------------------------------

DisplayStatus SdlBackend::Impl::TakeExclusive() {
    if (window == nullptr) return DisplayStatus::InvalidParams;
    if (desktop.FullScreen()) {
        if (!EnterFullScreen()) return DisplayStatus::Failed;
    } else {
        PlaceWindow();
    }
    desktop.Take();
    return DisplayStatus::Ok;
}

bool SdlBackend::Impl::EnterFullScreen() {
    if (!Sdl::HasWindowManager(window)) return FillDisplay();
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Platform::SetFailureCause(std::string("The window cannot go full screen: ") + SDL_GetError());
        ReportSdlError("cannot enter full screen");
        return false;
    }
    return true;
}

// With no window manager nobody answers a request for full screen (a bare
// X server, as in kiosks): the window covers the display by itself.
bool SdlBackend::Impl::FillDisplay() {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) != 0) {
        ReportSdlError("cannot enter full screen");
        return false;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
    fillingDisplay = true;
    return true;
}

// F11: the same window, the same surfaces, the scene runs on.
void SdlBackend::Impl::ToggleFullScreen() {
    if (!desktop.MaySwitch()) return;
    if (desktop.FullScreen())
        LeaveFullScreen();
    else
        GoFullScreen();
}

void SdlBackend::Impl::GoFullScreen() {
    SDL_Rect place{};
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
    windowPlace = place;
    desktop.SetFullScreen(true);
    ApplyStyle();
    if (!EnterFullScreen()) LeaveFullScreen();
}

void SdlBackend::Impl::LeaveFullScreen() {
    GrabKeyboard(false);
    desktop.SetFullScreen(false);
    SDL_SetWindowFullscreen(window, 0);
    fillingDisplay = false;
    PlaceWindow();
    ApplyStyle();
    // A window that started in full screen gets its frame only now.
    if (windowPlace) placeAskedAtMs = SDL_GetTicks();
}

// An ordinary window where it was last, or else at the chosen multiple of
// the picture (by default the largest that fits the display comfortably),
// centred on the display.
void SdlBackend::Impl::PlaceWindow() {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_TRUE);
    if (windowPlace) {
        SDL_SetWindowSize(window, windowPlace->w, windowPlace->h);
        SDL_SetWindowPosition(window, windowPlace->x, windowPlace->y);
        return;
    }
    int on = display.value_or(std::max(SDL_GetWindowDisplayIndex(window), 0));
    SDL_Rect usable{0, 0, pictureWidth, pictureHeight};
    if (SDL_GetDisplayUsableBounds(on, &usable) != 0) SDL_GetDisplayBounds(on, &usable);
    int scale = WindowScale(options.windowScale, usable.w, usable.h, pictureWidth, pictureHeight);
    SDL_SetWindowSize(window, ClampSize(pictureWidth * scale), ClampSize(pictureHeight * scale));
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(on), SDL_WINDOWPOS_CENTERED_DISPLAY(on));
}

DisplayStatus SdlBackend::Impl::SetMode(uint32_t width, uint32_t height) {
    if (!desktop.Exclusive()) return DisplayStatus::NoExclusiveMode;
    if (width == 0 || height == 0 || width > MaxPictureSide || height > MaxPictureSide)
        return DisplayStatus::UnsupportedMode;
    pictureWidth = static_cast<int32_t>(width);
    pictureHeight = static_cast<int32_t>(height);
    if (!desktop.FullScreen()) PlaceWindow();
    std::string why;
    if (!presenter.IsOpen() && !CreateRenderer(why)) {
        EndUnseen(why);
        return DisplayStatus::UnsupportedMode;
    }
    if (!presenter.SetPictureSize(pictureWidth, pictureHeight)) return DisplayStatus::UnsupportedMode;
    Redraw();  // the form's colour until the first frame
    return DisplayStatus::Ok;
}

bool SdlBackend::Impl::CreateRenderer(std::string& why) {
    if (!presenter.Open(window, options.vsync, why)) return false;
    pacer.Start(presenter.WaitsForVsync(), RefreshRate(), options.fps);
    return true;
}

// Full screen and a window scale the picture to fit, keeping its proportions
// (bars around it), or by whole multiples only when asked. A window starts
// at a whole multiple, so it is filled until the user resizes it.
void SdlBackend::Impl::ApplyScaling() {
    presenter.SetScaling(Sdl::PictureScaling{options.integerScale, options.linearFilter});
}

void SdlBackend::Impl::FreeRenderer() {
    // A renderer whose window another program destroyed cannot be taken
    // down safely (OpenGL would draw to it once more); the process ends soon.
    if (!Sdl::WindowDestroyedFromOutside()) presenter.Close();
}

void SdlBackend::Impl::CloseDisplay() {
    FreeRenderer();
    if (window != nullptr && desktop.FullScreen() && !Sdl::WindowDestroyedFromOutside())
        SDL_SetWindowFullscreen(window, 0);
    desktop.Release();
}

int SdlBackend::Impl::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (window != nullptr && SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

Sdl::WindowSeen SdlBackend::Impl::Seen() const {
    Sdl::WindowSeen seen;
    seen.exists = window != nullptr;
    seen.visible = WindowVisible();
    seen.inFront = WindowInFront();
    seen.minimized = (WindowFlags() & SDL_WINDOW_MINIMIZED) != 0;
    return seen;
}

// --- presenting ------------------------------------------------------------------

void SdlBackend::Impl::Present(const DisplayFrame& frame, bool asked) {
    const bool wait = asked && options.vsync;
    desktop.UserActed();
    ++framesPresented;
    if (desktop.DesktopShown()) BringGameBack();
    // A hidden window shows nothing, and a present to it might block.
    if (!presenter.IsOpen() || !WindowVisible()) {
        if (wait) pacer.WaitOnePeriod();
        return;
    }
    Draw(frame);
    if (wait) pacer.WaitForTurn();
    if (!Sdl::WindowStillThere()) return;
    presenter.Show();
    if (wait) pacer.Presented();
    if (screenshotWanted && frame.Usable()) {
        screenshotWanted = false;
        screenshots.Take(frame, framesPresented);
    }
}

// Where no picture is, the form's colour shows.
void SdlBackend::Impl::Draw(const DisplayFrame& frame) {
    ApplyScaling();
    presenter.Upload(frame);
    presenter.Draw(style.color);
    sceneText = frame.overlay != nullptr ? frame.overlay : "";
    UpdateNotice();
    KeepShown(frame);
    DrawText();
}

// A paused window shows the last picture again (resized, or with a new
// line over it) and PrintScreen saves it. The framebuffer's own picture
// is read back at the pause, so a frame costs a copy only while text
// covers that picture, or where a GPU's texture cannot be read.
void SdlBackend::Impl::KeepShown(const DisplayFrame& frame) {
    const bool covered = !OverlayText(paused, sceneText, noticeText).empty();
    if (covered || !presenter.DrawsIntoFramebuffer())
        shown.Keep(frame);
    else
        shown.Forget();
}

void SdlBackend::Impl::DrawText() {
    const std::string text = OverlayText(paused, sceneText, noticeText);
    if (text.empty()) return;
    presenter.DrawOverlay(textBox.Render(text, presenter.PictureWidth()), textBox.Generation());
}

// A screenshot saved since: its path is shown for a while. True when the
// notice changed.
bool SdlBackend::Impl::UpdateNotice() {
    const std::string before = noticeText;
    if (std::string said = screenshots.TakeNotice(); !said.empty()) {
        noticeText = said;
        noticeUntilMs = SDL_GetTicks() + NoticeMs;
    }
    if (!noticeText.empty() && static_cast<int32_t>(SDL_GetTicks() - noticeUntilMs) >= 0) noticeText.clear();
    return noticeText != before;
}

// The window system lost what the window showed: show the last picture
// again, or the form's colour before there is one.
void SdlBackend::Impl::Redraw() {
    if (!presenter.IsOpen() || !WindowVisible()) return;
    ApplyScaling();
    // The framebuffer may have a new size, or hold text over the picture.
    if (paused && shown.Held()) presenter.Upload(shown.Frame());
    presenter.Draw(style.color);
    DrawText();
    if (Sdl::WindowStillThere()) presenter.Show();
}

void SdlBackend::Impl::ShowDesktop() {
    if (!desktop.ShowDesktop(window != nullptr)) return;
    GrabKeyboard(false);
    SDL_HideWindow(window);
    SDL_SetWindowFullscreen(window, 0);
}

void SdlBackend::Impl::BringGameBack() {
    EnterFullScreen();
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    desktop.Returning(SDL_GetTicks());
}

// --- the queue -------------------------------------------------------------------

// A window destroyed by another program is closed as a close request
// would close it, once.
bool SdlBackend::Impl::TakeWindowDestroyed() {
    if (destroyedReported || !Sdl::WindowDestroyedFromOutside()) return false;
    destroyedReported = true;
    return true;
}

bool SdlBackend::Impl::PeekMessage(TMsg& msg) {
    if (TakeCloseRequest() || TakeWindowDestroyed()) {
        msg = MessageOf(WM_CLOSE);
        return true;
    }
    if (!posted.empty()) {
        msg = posted.front();
        posted.pop_front();
        return true;
    }
    PumpEvents();
    // While the display is lost the game cannot show frames, so nothing
    // paces it: wait for an event at most one period instead of spinning.
    if (events.empty() && videoReady && !DisplayAvailable()) WaitForEvent(pacer.PeriodMs());
    return TakeEvent(msg);
}

void SdlBackend::Impl::WaitMessage() {
    if (!posted.empty() || !events.empty()) return;
    while (true) {
        if (TakeCloseRequest() || TakeWindowDestroyed()) {
            posted.push_back(MessageOf(WM_CLOSE));
            return;
        }
        if (!videoReady) {
            SDL_Delay(WaitSliceMs);
            continue;
        }
        if (WaitForEvent(WaitSliceMs)) return;
    }
}

// True when a message is queued afterwards.
bool SdlBackend::Impl::WaitForEvent(uint32_t timeoutMs) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs)) != 0) Queue(event);
    PumpEvents();
    return !events.empty();
}

void SdlBackend::Impl::PumpEvents() {
    if (!videoReady) return;
    SDL_Event event;
    for (int n = 0; n < MaxEventsPerPump && SDL_PollEvent(&event) != 0; ++n) Queue(event);
    AfterPump();
}

// Checked after a whole batch of events, so the window's flags already
// reflect every event in it.
void SdlBackend::Impl::AfterPump() {
    if (std::optional<TMsg> msg = desktop.AfterEvents(SDL_GetTicks(), Seen())) events.push_back(*msg);
    // No frame shows a screenshot's notice while paused.
    if (paused && UpdateNotice()) Redraw();
    ApplyAskedPlace();
    UpdateKeyboardGrab();
}

// Full screen in front takes every key, so the desktop's shortcuts (Ctrl+Alt
// and Shift+Alt with an arrow, PrintScreen) reach the game; a window, a
// dialog and another window in front leave the desktop its keys. On Wayland
// SDL asks the compositor to inhibit its shortcuts instead.
void SdlBackend::Impl::UpdateKeyboardGrab() {
    GrabKeyboard(HoldsFullScreen() && desktop.GameInFront() && WindowInFront());
}

void SdlBackend::Impl::GrabKeyboard(bool wanted) {
    if (window == nullptr || Sdl::WindowDestroyedFromOutside()) return;
    if ((SDL_GetWindowKeyboardGrab(window) == SDL_TRUE) != wanted)
        SDL_SetWindowKeyboardGrab(window, wanted ? SDL_TRUE : SDL_FALSE);
}

bool SdlBackend::Impl::TakeEvent(TMsg& msg) {
    if (events.empty()) return false;
    msg = events.front();
    events.pop_front();
    if (msg.message == WM_PAINT) desktop.PaintTaken();
    if (msg.message == WM_MOUSEMOVE) mouseMovePending = false;
    return true;
}

void SdlBackend::Impl::Queue(const SDL_Event& event) {
    if (Sdl::Gamepads::IsPadEvent(event)) {
        QueuePadKeys(event);
        return;
    }
    if (std::optional<TMsg> msg = Translate(event)) events.push_back(*msg);
}

// A pad's events become messages only where they press or release a key,
// as the keyboard's would; the raw stream of stick motion costs no frames.
void SdlBackend::Impl::QueuePadKeys(const SDL_Event& event) {
    padKeys.clear();
    gamepads.Take(event, padKeys);
    int32_t modifiers = Sdl::ModifierBitsOf(SDL_GetModState()) | gamepads.ModifierBits();
    for (const PadKey& key : padKeys) {
        if (key.down) desktop.UserActed();
        events.push_back(PadKeyMessage(key, modifiers, TheWindow));
    }
}

std::optional<TMsg> SdlBackend::Impl::Translate(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) desktop.UserActed();
    switch (event.type) {
        case SDL_KEYDOWN: HandleOwnKeys(event.key); return KeyMessageOf(event.key);
        case SDL_KEYUP: return KeyMessageOf(event.key);
        case SDL_MOUSEMOTION: return MouseMoveMessage();
        case SDL_QUIT: return CloseMessage();
        case SDL_WINDOWEVENT: return TranslateWindowEvent(event.window);
        default: return MessageOf(WM_NULL);
    }
}

std::optional<TMsg> SdlBackend::Impl::TranslateWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED: Redraw(); return desktop.Exposed(window != nullptr);
        case SDL_WINDOWEVENT_SIZE_CHANGED: Redraw(); return MessageOf(WM_NULL);
        case SDL_WINDOWEVENT_CLOSE: return CloseMessage();
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Another window has the keyboard now: let it have every key.
            GrabKeyboard(false);
            return desktop.FocusLost(window != nullptr);
        case SDL_WINDOWEVENT_HIDDEN: return desktop.Hidden(window != nullptr);
        case SDL_WINDOWEVENT_MINIMIZED: return desktop.Minimized(window != nullptr);
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // Paused, the game stays stopped until Pause again.
            if (paused) return MessageOf(WM_NULL);
            return desktop.Restored();
        default: return MessageOf(WM_NULL);
    }
}

// Keys of the display itself; they still reach the form, which ignores them.
// The settings' keys bind them, as they bind the game's.
void SdlBackend::Impl::HandleOwnKeys(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) return;
    const std::optional<GameAction> action = options.keys.ActionOf(Sdl::KeyCodesOf(key.keysym).sided);
    if (action == GameAction::FullScreen) ToggleFullScreen();
    if (action == GameAction::Screenshot) TakeScreenshot();
    if (action == GameAction::Pause) TogglePause();
}

// Pause stops the frames as minimising does, so nothing of a run changes
// while it lasts; the last picture stays, with "Paused" over it.
void SdlBackend::Impl::TogglePause() {
    TMsg change = paused ? desktop.Restored() : desktop.Paused();
    if (change.message != WM_SIZE) return;  // minimised already: nothing runs
    paused = !paused;
    // Read back before "Paused" covers it.
    if (paused && !shown.Held()) presenter.ReadBack(shown);
    events.push_back(change);
    Redraw();
}

// Paused, no frame comes to be saved: the picture shown is saved at once.
void SdlBackend::Impl::TakeScreenshot() {
    if (paused && shown.Held())
        screenshots.Take(shown.Frame(), framesPresented);
    else
        screenshotWanted = true;
}

TMsg SdlBackend::Impl::KeyMessageOf(const SDL_KeyboardEvent& key) {
    KeyCodes codes = Sdl::KeyCodesOf(key.keysym);
    int32_t modifiers = Sdl::ModifierBitsOf(key.keysym.mod) | gamepads.ModifierBits();
    return KeyMessage(codes.generic, codes.sided, key.type == SDL_KEYDOWN, modifiers, TheWindow);
}

// A close request that comes while Alt is held (on the keyboard or a pad) is
// the window manager's Alt+F4, which the program gives no default handling.
// The window manager keeps the F4 press to itself, so Alt is all we can see
// of it.
std::optional<TMsg> SdlBackend::Impl::CloseMessage() {
    bool altHeld = ((Sdl::ModifierBitsOf(SDL_GetModState()) | gamepads.ModifierBits()) & KEYMOD_ALT) != 0;
    if (altHeld) return std::nullopt;
    return MessageOf(WM_CLOSE);
}

// Every message costs the program a frame, and a mouse reports far more
// often than frames are shown: pointer moves merge too, or they would
// pile up behind each other.
std::optional<TMsg> SdlBackend::Impl::MouseMoveMessage() {
    if (mouseMovePending) return std::nullopt;
    mouseMovePending = true;
    return MessageOf(WM_MOUSEMOVE);
}

// --- dialogs ---------------------------------------------------------------------

// The program's message stays as it is; the cause, in English, is a line of
// its own under it, for a player who has no terminal to read.
void SdlBackend::Impl::ShowMessageBox(const std::string& title, const std::string& text) {
    GrabKeyboard(false);  // the box must have the keyboard
    const std::string cause = Platform::TakeFailureCause();
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    if (!cause.empty()) std::fprintf(stderr, "lumaris: %s\n", cause.c_str());
    const std::string shownText = cause.empty() ? text : text + "\n\n" + cause;
    bool shown = videoReady &&
                 SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), shownText.c_str(), DialogParent()) == 0;
    // The box had the keyboard: key releases went to it.
    if (shown) events.push_back(MessageOf(WM_KILLFOCUS));
    desktop.DialogClosed(shown);
    // The box is gone: the game is seen again even if it shows no frame.
    if (framesPresented == 0 && window != nullptr && desktop.FullScreen())
        ShowStartFailure();
    else if (desktop.DesktopShown())
        BringGameBack();
}

// A start that failed runs no frame and waits for Esc or F12: a black full
// screen would hide where the user is, so an ordinary window with its frame,
// close button and pointer waits instead.
void SdlBackend::Impl::ShowStartFailure() {
    LeaveFullScreen();
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    desktop.Returning(SDL_GetTicks());
    Redraw();
}

// The box belongs to our window only while that is an ordinary window on
// the desktop; over a full-screen or hidden window it would not be seen.
SDL_Window* SdlBackend::Impl::DialogParent() const {
    if (!desktop.GameInFront()) return nullptr;
    Uint32 unseen = SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN;
    return window != nullptr && (WindowFlags() & unseen) == 0 ? window : nullptr;
}

// --- the interface -----------------------------------------------------------------

SdlBackend::SdlBackend(SdlOptions options) : impl_(std::make_unique<Impl>(options)) {}

SdlBackend::~SdlBackend() = default;

HWND SdlBackend::CreateWindow(const WindowDesign& design) { return impl_->CreateWindow(design); }

void SdlBackend::ShowWindow(HWND window) {
    if (window == TheWindow) impl_->ShowWindow();
}

void SdlBackend::SetWindowStyle(HWND window, const WindowStyle& style) {
    if (window == TheWindow) impl_->SetWindowStyle(style);
}

void SdlBackend::DestroyWindow(HWND window) {
    if (window == TheWindow) impl_->DestroyWindow();
}

bool SdlBackend::HasDisplay() const { return impl_->videoReady; }

bool SdlBackend::PeekMessage(TMsg& msg) { return impl_->PeekMessage(msg); }

void SdlBackend::WaitMessage() { impl_->WaitMessage(); }

void SdlBackend::PostMessage(const TMsg& msg) { impl_->posted.push_back(msg); }

uint32_t SdlBackend::TickCount() { return static_cast<uint32_t>(SDL_GetTicks()); }

void SdlBackend::Beep() { impl_->beeper.Play(); }

void SdlBackend::ShowMessageBox(BoxKind, const std::string& title, const std::string& text) {
    impl_->ShowMessageBox(title, text);
}

bool SdlBackend::OpenDisplay() { return impl_->videoReady; }

void SdlBackend::CloseDisplay() { impl_->CloseDisplay(); }

DisplayStatus SdlBackend::TakeExclusive(HWND window) {
    if (window != TheWindow) return DisplayStatus::InvalidParams;
    return impl_->TakeExclusive();
}

DisplayStatus SdlBackend::SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (bitsPerPixel != 24) return DisplayStatus::UnsupportedMode;
    return impl_->SetMode(width, height);
}

uint64_t SdlBackend::LossEpoch() const { return impl_->desktop.LossEpoch(); }

bool SdlBackend::DisplayAvailable() const { return impl_->DisplayAvailable(); }

void SdlBackend::Present(const DisplayFrame& frame, bool wait) { impl_->Present(frame, wait); }

void SdlBackend::ShowDesktop() { impl_->ShowDesktop(); }

}  // namespace Platform
