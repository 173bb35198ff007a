#include "Backends/Web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <deque>
#include <vector>

#include "Backends/Web/WebKeys.h"
#include "Platform/DisplayHold.h"
#include "Platform/FramePacer.h"
#include "Platform/KeyMessage.h"
#include "Platform/Signals.h"
#include "Platform/VirtualKeys.h"

// --- the page's side ------------------------------------------------------------
// Module.lumaris holds what the page and this backend share: the canvas, the
// waiter a page event wakes, and the frame statistics the page shows.

EM_JS(void, lumaris_web_init, (), {
    var canvas = Module.canvas || document.getElementById('canvas');
    Module.lumaris = Module.lumaris || {};
    var shared = Module.lumaris;
    shared.canvas = canvas;
    shared.context = canvas.getContext('2d', {alpha : false});
    shared.waiter = null;
    shared.stats = {frames : 0, busyMs : 0, maxBusyMs : 0, putMs : 0, shown : 0, firstShownAt : 0, lastShownAt : 0, wokeAt : null};
});

EM_JS(void, lumaris_web_set_canvas_size, (int width, int height), {
    var canvas = Module.lumaris.canvas;
    if (canvas.width != width) canvas.width = width;
    if (canvas.height != height) canvas.height = height;
});

EM_JS(void, lumaris_web_set_style, (int red, int green, int blue, int cursorHidden), {
    var canvas = Module.lumaris.canvas;
    var colour = 'rgb(' + red + ',' + green + ',' + blue + ')';
    canvas.style.backgroundColor = colour;
    if (canvas.parentElement) canvas.parentElement.style.backgroundColor = colour;
    canvas.style.cursor = cursorHidden ? 'none' : 'auto';
});

// Text the display shows over the picture, as text of the page; "" hides it.
EM_JS(void, lumaris_web_set_notice, (const char* text), {
    var overlay = document.getElementById('overlay');
    if (overlay) overlay.textContent = UTF8ToString(text);
});

EM_JS(void, lumaris_web_put_frame, (const uint8_t* rgba, int width, int height), {
    var started = performance.now();
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.lumaris.context.putImageData(new ImageData(pixels, width, height), 0, 0);
    Module.lumaris.stats.putMs += performance.now() - started;
});

// Until the next animation frame (the display's refresh): its time in
// milliseconds, or -1 when the timer ended the wait (a hidden page gets no
// animation frames). The time from the end of a frame's last wait to the
// start of the next frame's first (workDone) is the frame's work, kept for
// the page's statistics.
EM_ASYNC_JS(double, lumaris_web_wait_frame, (int workDone), {
    var stats = Module.lumaris.stats;
    if (workDone && stats.wokeAt !== null) {
        var busy = performance.now() - stats.wokeAt;
        stats.frames++;
        stats.busyMs += busy;
        if (busy > stats.maxBusyMs) stats.maxBusyMs = busy;
    }
    var at = await new Promise(function(resolve) {
        var done = false;
        requestAnimationFrame(function(time) {
            if (done) return;
            done = true;
            resolve(time);
        });
        setTimeout(function() {
            if (done) return;
            done = true;
            resolve(-1);
        }, 250);
    });
    stats.wokeAt = performance.now();
    return at;
});

// The animation frame at this time shows the frame.
EM_JS(void, lumaris_web_frame_shown, (double at), {
    var stats = Module.lumaris.stats;
    if (stats.shown++ == 0) stats.firstShownAt = at;
    stats.lastShownAt = at;
});

// Until a page event arrives or the time is up.
EM_ASYNC_JS(void, lumaris_web_wait_event, (int timeoutMs), {
    var shared = Module.lumaris;
    await new Promise(function(resolve) {
        var timer = setTimeout(function() {
            shared.waiter = null;
            resolve();
        }, timeoutMs);
        shared.waiter = function() {
            clearTimeout(timer);
            resolve();
        };
    });
    // Waiting is not work: the next frame's time starts now.
    if (shared.stats.wokeAt !== null) shared.stats.wokeAt = performance.now();
});

EM_JS(void, lumaris_web_wake, (), {
    var waiter = Module.lumaris.waiter;
    Module.lumaris.waiter = null;
    if (waiter) waiter();
});

// The page's modal dialog with the box's caption and text; resolves when it is
// closed (its button, Enter or Esc).
EM_ASYNC_JS(int, lumaris_web_show_dialog, (const char* title, const char* text), {
    var dialog = document.getElementById('lumaris-dialog');
    if (!dialog || typeof dialog.showModal != 'function') return 0;
    dialog.querySelector('.caption').textContent = UTF8ToString(title);
    dialog.querySelector('.text').textContent = UTF8ToString(text);
    await new Promise(function(resolve) {
        dialog.addEventListener('close', function() { resolve(); }, {once : true});
        dialog.showModal();
        var button = dialog.querySelector('button');
        if (button) button.focus();
    });
    return 1;
});

// A short soft tone: 880 Hz with a little of the octave above, faded in and
// out. Beeps in quick succession do not pile up behind each other.
EM_JS(void, lumaris_web_beep, (), {
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) return;
    var shared = Module.lumaris;
    if (!shared.audio) shared.audio = new AudioContextType();
    var audio = shared.audio;
    if (audio.state == 'suspended') audio.resume();
    var now = audio.currentTime;
    if (shared.beepEndsAt && now < shared.beepEndsAt) return;
    var length = 0.15;
    shared.beepEndsAt = now + length;
    var gain = audio.createGain();
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(0.3, now + 0.008);
    gain.gain.setValueAtTime(0.3, now + length - 0.07);
    gain.gain.linearRampToValueAtTime(0, now + length);
    gain.connect(audio.destination);
    [[880, 1 / 1.2], [1760, 0.2 / 1.2]].forEach(function(tone) {
        var oscillator = audio.createOscillator();
        var share = audio.createGain();
        oscillator.frequency.value = tone[0];
        share.gain.value = tone[1];
        oscillator.connect(share);
        share.connect(gain);
        oscillator.start(now);
        oscillator.stop(now + length);
    });
});

// One turn of the browser's event loop: a message to ourselves, which,
// unlike a timer, is not held back to 4 ms when such turns follow each other.
EM_ASYNC_JS(void, lumaris_web_give_turn, (), {
    if (!Module.lumarisTurns) Module.lumarisTurns = new MessageChannel();
    var turns = Module.lumarisTurns;
    await new Promise(function(resolve) {
        turns.port1.onmessage = function() { resolve(); };
        turns.port2.postMessage(0);
    });
});

EM_JS(int, lumaris_web_page_hidden, (), { return document.hidden ? 1 : 0; });

EM_JS(int, lumaris_web_stop_asked, (), { return Module.lumarisStopAsked ? 1 : 0; });

EM_JS(void, lumaris_web_program_end, (int status), {
    if (Module.onLumarisEnd) Module.onLumarisEnd(status);
});

namespace Platform {

namespace {

constexpr HWND TheWindow = OneWindow;

// The page's clock in nanoseconds. The page cannot sleep: its frames wait
// for animation frames (FramePacer::RefreshShowsFrame), never on this.
class PageClock final : public PacerClock {
public:
    uint64_t Now() override { return static_cast<uint64_t>(emscripten_get_now() * 1e6); }
    uint64_t Frequency() override { return 1'000'000'000; }
    void SleepUntil(uint64_t) override {}
};

PacerClock& TheClock() {
    static PageClock clock;
    return clock;
}
constexpr int WaitSliceMs = 100;
// While the display is lost no frame paces the loop: it looks for events at
// about the display's rate instead of spinning.
constexpr int LostDisplayPollMs = 16;

}  // namespace

struct WebBackend::Impl {
    explicit Impl(int32_t fps);
    ~Impl();

    // --- page events
    bool Key(const EmscriptenKeyboardEvent& event, bool down);
    void FocusLost();
    void FocusGained();
    void VisibilityChanged(bool hidden);
    void Queue(const TMsg& msg);
    bool HasKeyboard() const { return window != 0 && !dialogOpen; }

    // --- the display
    void LoseDisplay();
    void WaitForFramesTurn();

    std::deque<TMsg> posted;  // PostMessage: taken before any event
    std::deque<TMsg> events;  // page events not taken yet
    std::vector<uint8_t> rgba;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    std::string notice;  // shown over the canvas
    HWND window = 0;
    // The page has no windowed mode: the canvas is the program's alone, as
    // full screen is on the desktop, so leaving the front always loses it.
    DisplayHold hold;
    bool dialogOpen = false;
    // Animation frames come at the display's refresh, whatever it is: the
    // pacer lets the early ones go by, so the scene keeps its own pace.
    FramePacer pacer{TheClock()};
};

// --- page events -------------------------------------------------------------------

namespace {

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* event, void* impl) {
    return static_cast<WebBackend::Impl*>(impl)->Key(*event, type == EMSCRIPTEN_EVENT_KEYDOWN) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnFocusEvent(int type, const EmscriptenFocusEvent*, void* impl) {
    auto* backend = static_cast<WebBackend::Impl*>(impl);
    if (type == EMSCRIPTEN_EVENT_BLUR)
        backend->FocusLost();
    else
        backend->FocusGained();
    return EM_FALSE;
}

EM_BOOL OnVisibilityEvent(int, const EmscriptenVisibilityChangeEvent* event, void* impl) {
    static_cast<WebBackend::Impl*>(impl)->VisibilityChanged(event->hidden != 0);
    return EM_FALSE;
}

const char* const PageWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;

}  // namespace

WebBackend::Impl::Impl(int32_t fps) {
    lumaris_web_init();
    pacer.StartAtRefreshes(fps);
    emscripten_set_keydown_callback(PageWindow, this, true, OnKeyEvent);
    emscripten_set_keyup_callback(PageWindow, this, true, OnKeyEvent);
    emscripten_set_blur_callback(PageWindow, this, true, OnFocusEvent);
    emscripten_set_focus_callback(PageWindow, this, true, OnFocusEvent);
    emscripten_set_visibilitychange_callback(this, true, OnVisibilityEvent);
}

WebBackend::Impl::~Impl() {
    emscripten_set_keydown_callback(PageWindow, nullptr, true, nullptr);
    emscripten_set_keyup_callback(PageWindow, nullptr, true, nullptr);
    emscripten_set_blur_callback(PageWindow, nullptr, true, nullptr);
    emscripten_set_focus_callback(PageWindow, nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
}

// True when the browser's own action for the key is to be suppressed.
bool WebBackend::Impl::Key(const EmscriptenKeyboardEvent& event, bool down) {
    // The dialog has the keyboard while it is open.
    if (!HasKeyboard()) return false;
    KeyCodes codes = Web::KeyCodesOf(event.code);
    int32_t modifiers = Web::ModifierBitsOf(event.shiftKey != 0, event.ctrlKey != 0, event.altKey != 0);
    Queue(KeyMessage(codes.generic, codes.sided, down, modifiers, TheWindow));
    return Web::IsGameKey(codes.generic);
}

// The page lost the keyboard: as on the desktop, key releases no longer reach
// us, and the display (with every surface's memory) is lost.
void WebBackend::Impl::FocusLost() {
    if (dialogOpen) return;  // our own dialog took it
    LoseDisplay();
    Queue(MessageOf(WM_KILLFOCUS));
}

void WebBackend::Impl::FocusGained() {
    if (!lumaris_web_page_hidden()) hold.Regain();
    Queue(MessageOf(WM_NULL));
}

// A hidden page is the desktop's minimised window.
void WebBackend::Impl::VisibilityChanged(bool hidden) {
    if (hidden) {
        Queue(MessageOf(WM_KILLFOCUS));
        LoseDisplay();
        if (hold.ReportMinimized()) Queue(MessageOf(WM_SIZE, SIZE_MINIMIZED));
        return;
    }
    hold.Regain();
    if (hold.ReportRestored()) Queue(MessageOf(WM_SIZE, SIZE_RESTORED));
}

void WebBackend::Impl::Queue(const TMsg& msg) {
    events.push_back(msg);
    lumaris_web_wake();
}

void WebBackend::Impl::LoseDisplay() { hold.Lose(true); }

// The pacer's clock counts nanoseconds; an animation frame's time is the
// page's clock (performance.now()) in milliseconds.
void WebBackend::Impl::WaitForFramesTurn() {
    constexpr double TicksPerMs = 1e6;
    for (bool workDone = true;; workDone = false) {
        const double at = lumaris_web_wait_frame(workDone ? 1 : 0);
        if (at < 0) return;  // no animation frames: the timer paces the hidden page
        if (pacer.RefreshShowsFrame(static_cast<uint64_t>(at * TicksPerMs))) {
            lumaris_web_frame_shown(at);
            return;
        }
    }
}

// --- the interface ---------------------------------------------------------------

WebBackend::WebBackend(int32_t fps) : impl_(std::make_unique<Impl>(fps)) {}

WebBackend::~WebBackend() = default;

HWND WebBackend::CreateWindow(const WindowDesign&) {
    if (impl_->window != 0) return 0;
    impl_->window = TheWindow;
    return TheWindow;
}

// The canvas is always on the page; showing it paints it, as on a desktop.
void WebBackend::ShowWindow(HWND window) {
    if (window == TheWindow) impl_->Queue(MessageOf(WM_PAINT));
}

void WebBackend::SetWindowStyle(HWND window, const WindowStyle& style) {
    if (window != TheWindow) return;
    lumaris_web_set_style(static_cast<int>(style.color & 0xFF), static_cast<int>((style.color >> 8) & 0xFF),
                          static_cast<int>((style.color >> 16) & 0xFF), style.cursorHidden ? 1 : 0);
}

void WebBackend::DestroyWindow(HWND window) {
    if (window != TheWindow) return;
    impl_->window = 0;
    impl_->hold.Release();
}

bool WebBackend::PeekMessage(TMsg& msg) {
    if (TakeCloseRequest()) {
        msg = MessageOf(WM_CLOSE);
        return true;
    }
    std::deque<TMsg>& posted = impl_->posted;
    std::deque<TMsg>& events = impl_->events;
    if (posted.empty() && events.empty() && !DisplayAvailable()) lumaris_web_wait_event(LostDisplayPollMs);
    std::deque<TMsg>& from = !posted.empty() ? posted : events;
    if (from.empty()) return false;
    msg = from.front();
    from.pop_front();
    return true;
}

void WebBackend::WaitMessage() {
    while (impl_->posted.empty() && impl_->events.empty()) lumaris_web_wait_event(WaitSliceMs);
}

void WebBackend::PostMessage(const TMsg& msg) { impl_->posted.push_back(msg); }

uint32_t WebBackend::TickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }

void WebBackend::Beep() { lumaris_web_beep(); }

void WebBackend::ShowMessageBox(BoxKind, const std::string& title, const std::string& text) {
    impl_->dialogOpen = true;
    bool shown = lumaris_web_show_dialog(title.c_str(), text.c_str()) != 0;
    if (!shown) std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    // The dialog had the keyboard: key releases went to it.
    impl_->Queue(MessageOf(WM_KILLFOCUS));
    impl_->dialogOpen = false;
}

void WebBackend::CloseDisplay() { impl_->hold.Release(); }

DisplayStatus WebBackend::TakeExclusive(HWND window) {
    if (window != TheWindow || impl_->window == 0) return DisplayStatus::InvalidParams;
    // A page opened in the background starts without the display.
    impl_->hold.Take(!lumaris_web_page_hidden());
    return DisplayStatus::Ok;
}

DisplayStatus WebBackend::SetMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    if (!impl_->hold.Exclusive()) return DisplayStatus::NoExclusiveMode;
    if (bitsPerPixel != 24 || width == 0 || height == 0 || width > MaxPictureSide || height > MaxPictureSide)
        return DisplayStatus::UnsupportedMode;
    lumaris_web_set_canvas_size(static_cast<int>(width), static_cast<int>(height));
    impl_->canvasWidth = static_cast<int32_t>(width);
    impl_->canvasHeight = static_cast<int32_t>(height);
    return DisplayStatus::Ok;
}

uint64_t WebBackend::LossEpoch() const { return impl_->hold.LossEpoch(); }

bool WebBackend::DisplayAvailable() const { return impl_->hold.Available(true); }

void WebBackend::Present(const DisplayFrame& frame, bool wait) {
    if (frame.Usable()) {
        if (frame.width != impl_->canvasWidth || frame.height != impl_->canvasHeight) {
            lumaris_web_set_canvas_size(frame.width, frame.height);
            impl_->canvasWidth = frame.width;
            impl_->canvasHeight = frame.height;
        }
        const size_t bytes = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4;
        if (impl_->rgba.size() != bytes) impl_->rgba.assign(bytes, 0xFF);
        frame.ToRgbx(impl_->rgba.data());  // the canvas's alpha was set once
        lumaris_web_put_frame(impl_->rgba.data(), frame.width, frame.height);
    }
    const char* notice = frame.overlay != nullptr ? frame.overlay : "";
    if (impl_->notice != notice) {
        impl_->notice = notice;
        lumaris_web_set_notice(notice);
    }
    if (wait) impl_->WaitForFramesTurn();
}

void ReportProgramEnd(int status) { lumaris_web_program_end(status); }

void YieldToPage() {
    // Long enough for a few frames of work, short enough for a page that answers.
    constexpr double SliceMs = 25;
    static double sliceStart = emscripten_get_now();
    if (emscripten_get_now() - sliceStart < SliceMs) return;
    lumaris_web_give_turn();
    sliceStart = emscripten_get_now();
    if (lumaris_web_stop_asked()) AskToClose();
}

}  // namespace Platform
