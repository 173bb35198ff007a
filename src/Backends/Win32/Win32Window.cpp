// The only file of the Win32 backend that includes windows.h.
#include "Backends/Win32/Win32Window.h"

#include <windows.h>
#include <mmsystem.h>
#include <xinput.h>

#include <algorithm>

#include "Platform/PictureScaling.h"

namespace Platform::Win32 {

namespace {

// Our key messages' modifier bits (Platform/Messages.h cannot be included here).
constexpr int32_t ModShift = 0x1, ModCtrl = 0x2, ModAlt = 0x4;
constexpr wchar_t ClassName[] = L"LumarisWindow";

// Everything the single window needs between calls: WindowProc gets no pointer to it and reaches
// it through The(). A null window means there is none, and the functions that need a window test
// for that first.
struct State {
    HWND window = nullptr;
    WindowOptions options;
    // The size the window is scaled for, set by CreateMainWindow and SetPictureSize. Drawing uses
    // shownWidth and shownHeight instead, the size of the frame really held.
    int32_t pictureWidth = 640;
    int32_t pictureHeight = 480;
    // The window's outer rectangle when it was last an ordinary window (left
    // for full screen), or none before it has been one.
    std::optional<RECT> windowedRect;
    // Holds shownWidth * shownHeight words, rows from the top. It is empty until the first
    // PresentPixels, and Draw then paints plain black.
    std::vector<uint32_t> shown;  // the last frame, for repaints
    int32_t shownWidth = 0;
    int32_t shownHeight = 0;
    uint32_t background = 0;
    std::wstring overlayText;  // lines over the picture, or none
    // The picture with the text drawn in, at the picture's size, while there is text.
    HDC overlayDc = nullptr;
    HBITMAP overlayBitmap = nullptr;
    HGDIOBJ overlayOldBitmap = nullptr;
    uint32_t* overlayPixels = nullptr;
    int32_t overlayWidth = 0;
    int32_t overlayHeight = 0;
    HFONT font = nullptr;
    bool cursorHidden = false;
    bool minimized = false;
    // Points at the caller's vector, so it must be null again before PumpEvents returns.
    std::vector<Event>* sink = nullptr;  // while PumpEvents runs
    std::vector<Event> early;            // events outside PumpEvents (creation, dialogs)
};

using XInputGetStateCall = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
// A slot without a pad is asked again after this long.
constexpr uint64_t EmptySlotRetryMicroseconds = 1000000;

struct Pads {
    // Null when no XInput library was found; ReadPads then reports no pads.
    XInputGetStateCall getState = nullptr;
    uint64_t retryAt[XUSER_MAX_COUNT] = {};  // microseconds; 0: the slot had a pad last time
};

Pads& ThePads() {
    static Pads pads;
    return pads;
}

struct XInputButton {
    WORD bit;
    PadControl control;
};

// Buttons left out of this table are ignored by ControlsOfXInput.
constexpr XInputButton XInputButtons[] = {
    {XINPUT_GAMEPAD_DPAD_LEFT, PadDpadLeft}, {XINPUT_GAMEPAD_DPAD_RIGHT, PadDpadRight},
    {XINPUT_GAMEPAD_DPAD_UP, PadDpadUp},     {XINPUT_GAMEPAD_DPAD_DOWN, PadDpadDown},
    {XINPUT_GAMEPAD_A, PadButtonA},          {XINPUT_GAMEPAD_B, PadButtonB},
    {XINPUT_GAMEPAD_X, PadButtonX},          {XINPUT_GAMEPAD_START, PadButtonStart},
    {XINPUT_GAMEPAD_BACK, PadButtonBack},
};

State& The() {
    static State state;
    return state;
}

// The text box's sizes in the picture's own pixels; it scales with the picture.
constexpr int FontPixels = 22;
constexpr int TextPadding = 10;
constexpr int LineGap = 4;
// What of the picture shows through the box, in 256ths.
constexpr uint32_t BoxShowThrough = 256 - 170;
constexpr wchar_t TextFont[] = L"Tahoma";

// Windows also calls WindowProc while no pump runs, for example inside CreateWindowExW, SetFocus
// or a message box. Those events wait in early, and the next PumpEvents hands them over first, so
// the order is kept.
void Emit(const Event& event) {
    State& s = The();
    (s.sink != nullptr ? *s.sink : s.early).push_back(event);
}

std::wstring Wide(const std::string& text) {
    // Two calls: the first only measures, the second writes. For an empty text the measuring call
    // returns 0, the second is skipped and the result is empty.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Shift is sided by its scan code; right Ctrl and Alt only by the extended-key bit.
int SidedKey(WPARAM vk, LPARAM lParam) {
    const bool extended = (lParam & (1 << 24)) != 0;
    switch (vk) {
        case VK_SHIFT: {
            // Bits 16 to 23 hold the scan code, as both Shift keys arrive as VK_SHIFT. Scan code
            // 0x36 maps to VK_RSHIFT; whatever does not map to that counts as the left one.
            UINT sided = MapVirtualKeyW(static_cast<UINT>((lParam >> 16) & 0xFF), MAPVK_VSC_TO_VK_EX);
            return sided == VK_RSHIFT ? VK_RSHIFT : VK_LSHIFT;
        }
        case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
        default: return static_cast<int>(vk);
    }
}

// The whole monitor with the taskbar's strip, unlike rcWork, which FirstWindowedRect uses. A
// window that lies on no monitor gets the primary one.
RECT MonitorRect(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

// A window may be resized and maximised; the picture then fits it.
constexpr DWORD WindowedStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

// The outer rectangle of a window whose inner area is the given one.
RECT OuterOf(int32_t left, int32_t top, int32_t width, int32_t height) {
    // The frame grows outwards from the inner area, so the outer left and top usually lie before
    // the given ones. OrdinaryWindowPlace reports the inner area, and this turns it back into the
    // same window.
    RECT frame{left, top, left + width, top + height};
    AdjustWindowRect(&frame, WindowedStyle, FALSE);
    return frame;
}

// The first ordinary window: at the remembered place, else at the scale's
// size, centred on the chosen monitor or where Windows put it.
RECT FirstWindowedRect() {
    State& s = The();
    if (s.options.place) {
        const ScreenRect& place = *s.options.place;
        return OuterOf(place.x, place.y, place.width, place.height);
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(s.window, MONITOR_DEFAULTTOPRIMARY), &info);
    // Around an empty area only the frame is left, so its width and height are what the borders
    // and caption take. With a frame of 16 x 39, a work area of 1920 x 1040 leaves room for an
    // inner area of 1904 x 1001.
    const RECT border = OuterOf(0, 0, 0, 0);
    const int32_t roomW = info.rcWork.right - info.rcWork.left - (border.right - border.left);
    const int32_t roomH = info.rcWork.bottom - info.rcWork.top - (border.bottom - border.top);
    const int32_t scale = WindowScale(s.options.scale, roomW, roomH, s.pictureWidth, s.pictureHeight);
    const RECT size = OuterOf(0, 0, s.pictureWidth * scale, s.pictureHeight * scale);
    const LONG outerW = size.right - size.left, outerH = size.bottom - size.top;
    RECT now{};
    GetWindowRect(s.window, &now);
    // Without a chosen monitor only the size changes and the corner stays. With one, the window is
    // centred in the work area: an outer width of 1296 on a work area 1920 wide starts 312 from
    // its left edge.
    LONG left = now.left, top = now.top;
    if (s.options.monitor) {
        left = info.rcWork.left + (info.rcWork.right - info.rcWork.left - outerW) / 2;
        top = info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - outerH) / 2;
    }
    return RECT{left, top, left + outerW, top + outerH};
}

// Puts the window into the state options.fullScreen asks for, and shows it in either case. Callers
// change the options or windowedRect first and then call this.
void Place() {
    State& s = The();
    if (s.window == nullptr) return;
    if (s.options.fullScreen) {
        RECT monitor = MonitorRect(s.window);
        // The style goes first: SetWindowPos with SWP_FRAMECHANGED makes Windows work out the
        // frame again from it. Without that flag the old borders could stay in effect.
        SetWindowLongPtrW(s.window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(s.window, HWND_TOP, monitor.left, monitor.top, monitor.right - monitor.left,
                     monitor.bottom - monitor.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        return;
    }
    // Worked out once and then kept, so coming back from full screen finds the same rectangle.
    // SetPictureSize resets it to have it worked out anew.
    if (!s.windowedRect) s.windowedRect = FirstWindowedRect();
    const RECT& frame = *s.windowedRect;
    SetWindowLongPtrW(s.window, GWL_STYLE, WindowedStyle);
    SetWindowPos(s.window, HWND_NOTOPMOST, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

// Describes 32-bit rows without padding or palette, the layout shared by the frames in shown and
// the overlay's bitmap.
BITMAPINFO TopDownInfo(int32_t width, int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void FreeOverlay() {
    State& s = The();
    if (s.overlayDc != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC, so the DC gets its old one
        // back first. Deleting the DC before the font releases the font in the same way.
        SelectObject(s.overlayDc, s.overlayOldBitmap);
        DeleteDC(s.overlayDc);
    }
    if (s.overlayBitmap != nullptr) DeleteObject(s.overlayBitmap);
    if (s.font != nullptr) DeleteObject(s.font);
    s.overlayDc = nullptr;
    s.overlayBitmap = nullptr;
    s.overlayPixels = nullptr;
    s.font = nullptr;
    s.overlayWidth = s.overlayHeight = 0;
}

// A bitmap of the shown picture's size with a DC to draw text on it.
bool OverlaySurface() {
    State& s = The();
    // The bitmap and font are kept from frame to frame and built again only when the shown
    // picture's size changes.
    if (s.overlayDc != nullptr && s.overlayWidth == s.shownWidth && s.overlayHeight == s.shownHeight) return true;
    FreeOverlay();
    BITMAPINFO info = TopDownInfo(s.shownWidth, s.shownHeight);
    void* bits = nullptr;
    s.overlayBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    s.overlayDc = CreateCompatibleDC(nullptr);
    // Either object may exist without the other here; FreeOverlay tests each one and clears the
    // fields, so the next call tries again. PictureWithText then shows the picture without its
    // text.
    if (s.overlayBitmap == nullptr || s.overlayDc == nullptr || bits == nullptr) {
        FreeOverlay();
        return false;
    }
    s.overlayOldBitmap = SelectObject(s.overlayDc, s.overlayBitmap);
    s.overlayPixels = static_cast<uint32_t*>(bits);
    s.overlayWidth = s.shownWidth;
    s.overlayHeight = s.shownHeight;
    // The negative height asks for the height of the characters rather than of the whole line
    // cell. If no font can be made, the text is drawn in the DC's default one.
    s.font = CreateFontW(-FontPixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, TextFont);
    if (s.font != nullptr) SelectObject(s.overlayDc, s.font);
    return true;
}

// Splits at line feeds and drops empty lines: "a", two line feeds and "b" give just "a" and "b". A
// trailing line feed adds nothing.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The box darkens what lies under it, so the picture still shows through.
void Darken(RECT box) {
    State& s = The();
    // Clipped to the bitmap, because the loops below write straight into its memory and a box with
    // many lines can be taller than the picture.
    box.left = std::max<LONG>(box.left, 0), box.top = std::max<LONG>(box.top, 0);
    box.right = std::min<LONG>(box.right, s.overlayWidth), box.bottom = std::min<LONG>(box.bottom, s.overlayHeight);
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x) {
            uint32_t& pixel = s.overlayPixels[static_cast<size_t>(y) * static_cast<size_t>(s.overlayWidth) + x];
            // BoxShowThrough is 86, so a full 255 becomes 255 * 86 >> 8 = 85, about a third of its
            // brightness.
            const uint32_t red = (pixel >> 16 & 0xFF) * BoxShowThrough >> 8;
            const uint32_t green = (pixel >> 8 & 0xFF) * BoxShowThrough >> 8;
            const uint32_t blue = (pixel & 0xFF) * BoxShowThrough >> 8;
            pixel = red << 16 | green << 8 | blue;
        }
}

// The shown picture with the text box centred on it, or the picture itself
// when there is no text (or no bitmap for it).
const uint32_t* PictureWithText() {
    State& s = The();
    if (s.overlayText.empty() || !OverlaySurface()) return s.shown.data();
    // GDI may put off its drawing, so it must be finished before the bitmap's memory is touched
    // directly. The flush at the end does the same for the text before the caller reads the
    // pixels.
    GdiFlush();
    // Starts from the untouched frame each time; otherwise repeated redraws would darken the box
    // further and write text over text. The sizes match because OverlaySurface has just made sure
    // of it.
    std::copy(s.shown.begin(), s.shown.end(), s.overlayPixels);
    const std::vector<std::wstring> lines = LinesOf(s.overlayText);
    std::vector<SIZE> sizes(lines.size());
    LONG width = 0, height = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        GetTextExtentPoint32W(s.overlayDc, lines[n].c_str(), static_cast<int>(lines[n].size()), &sizes[n]);
        width = std::max(width, sizes[n].cx);
        // The gap counts only between lines: three lines of 27 give 27 + 31 + 31 = 89.
        height += sizes[n].cy + (n == 0 ? 0 : LineGap);
    }
    // A line wider than the picture (a long path) loses the middle of its path.
    const LONG boxW = std::min<LONG>(width + 2 * TextPadding, s.overlayWidth), boxH = height + 2 * TextPadding;
    const LONG left = (s.overlayWidth - boxW) / 2, top = (s.overlayHeight - boxH) / 2;
    Darken(RECT{left, top, left + boxW, top + boxH});
    SetBkMode(s.overlayDc, TRANSPARENT);
    SetTextColor(s.overlayDc, RGB(255, 255, 255));
    LONG y = top + TextPadding;
    for (size_t n = 0; n < lines.size(); ++n) {
        RECT place{left + TextPadding, y, left + boxW - TextPadding, y + sizes[n].cy};
        DrawTextW(s.overlayDc, lines[n].c_str(), static_cast<int>(lines[n].size()), &place,
                  DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        y += sizes[n].cy + LineGap;
    }
    GdiFlush();
    return s.overlayPixels;
}

// Paints the whole client area from the kept frame, for WM_PAINT as well as for Redraw. Picture
// and bars together cover every pixel, which is why WM_ERASEBKGND has nothing to do.
void Draw(HDC dc) {
    State& s = The();
    RECT client{};
    GetClientRect(s.window, &client);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    if (s.shown.empty()) {
        FillRect(dc, &client, black);
        DeleteObject(black);
        return;
    }
    const Rect picture = PictureRect(client.right, client.bottom, s.shownWidth, s.shownHeight, s.options.integerScale);
    // The bars around the picture; the picture itself is drawn over at once.
    Rect bars[4];
    const int count = BarsAround(client.right, client.bottom, picture, bars);
    for (int n = 0; n < count; ++n) {
        const RECT band{bars[n].x, bars[n].y, bars[n].x + bars[n].w, bars[n].y + bars[n].h};
        FillRect(dc, &band, black);
    }
    DeleteObject(black);
    BITMAPINFO info = TopDownInfo(s.shownWidth, s.shownHeight);
    const int32_t w = picture.w, h = picture.h;
    // At whole multiples, such as 1280 x 960 for a frame of 640 x 480, pixels are simply repeated
    // even when smoothing is on. At 1000 x 750 the smooth option picks HALFTONE.
    const bool whole = w % s.shownWidth == 0 && h % s.shownHeight == 0;
    SetStretchBltMode(dc, s.options.smooth && !whole ? HALFTONE : COLORONCOLOR);
    // Windows requires the brush origin to be set after choosing HALFTONE, or the brush may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, picture.x, picture.y, w, h, 0, 0, s.shownWidth, s.shownHeight, PictureWithText(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

// Turns window messages into events and leaves the decisions to whoever pumps them; only the
// full-screen keys are acted on here. It already runs during CreateWindowExW, before s.window is
// set, so that field may still be null.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = The();
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (down && (lParam & (1 << 30)) != 0) return 0;  // the keyboard's own repeat
            const std::vector<int>& switches = s.options.fullScreenKeys;
            // Both press and release are swallowed, so the form never sees half of a full-screen
            // key. The switch happens on the press, and repeats were dropped above, so holding the
            // key switches once.
            if (std::find(switches.begin(), switches.end(), SidedKey(wParam, lParam)) != switches.end()) {
                if (down) ToggleFullScreen();
                return 0;
            }
            Event event;
            event.kind = EventKind::Key;
            event.vk = static_cast<int>(wParam);
            event.sided = SidedKey(wParam, lParam);
            event.down = down;
            // GetKeyState follows the messages taken from the queue, so these are the modifiers as
            // they stood at this key event, even if it is handled late.
            event.modifiers = HeldKeyboardModifiers();
            Emit(event);
            // Not to DefWindowProc: Alt there starts the window menu.
            return 0;
        }
        case WM_SYSCHAR: return 0;  // no menu mnemonic, no beep for Alt+key
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command for itself, so they are masked off
            // before comparing.
            if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        // Kept from DefWindowProc, which would destroy the window at once. It stays open until the
        // program itself decides to close it.
        case WM_CLOSE: Emit(Event{EventKind::Close}); return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also marks the window as painted. Without it Windows would keep producing
            // WM_PAINT, and the loop in PumpEvents would not come to an end.
            HDC dc = BeginPaint(window, &paint);
            Draw(dc);
            EndPaint(window, &paint);
            Emit(Event{EventKind::Paint});
            return 0;
        }
        case WM_ERASEBKGND: return 1;  // Draw paints every pixel
        case WM_KILLFOCUS: Emit(Event{EventKind::FocusLost}); break;
        case WM_SETFOCUS: Emit(Event{EventKind::FocusGained}); break;
        case WM_SIZE:
            // WM_SIZE comes for every change of size; the flag lets through only the change into
            // or out of the minimised state, so Minimized and Restored alternate.
            if (wParam == SIZE_MINIMIZED && !s.minimized) {
                s.minimized = true;
                Emit(Event{EventKind::Minimized});
            } else if (wParam != SIZE_MINIMIZED && s.minimized) {
                s.minimized = false;
                Emit(Event{EventKind::Restored});
            }
            InvalidateRect(window, nullptr, FALSE);
            break;
        case WM_SETCURSOR:
            // Only over the picture: the borders keep their resize arrows. TRUE stops Windows from
            // setting the class's arrow again.
            if (LOWORD(lParam) == HTCLIENT && s.cursorHidden) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Makes the window hidden; ShowMainWindow gives it its final size and place. Returns false when a
// window already exists or Windows refuses one.
bool CreateMainWindow(const std::string& caption, int32_t width, int32_t height, const WindowOptions& options) {
    State& s = The();
    if (s.window != nullptr) return false;
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The class outlives the window, and registering the same name again would fail, so a window
    // created after a destroyed one reuses it.
    if (!registered) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        windowClass.lpszClassName = ClassName;
        if (RegisterClassExW(&windowClass) == 0) return false;
        registered = true;
    }
    s.options = options;
    s.options.scale = std::max(0, options.scale);
    if (width > 0 && height > 0) {
        s.pictureWidth = width;
        s.pictureHeight = height;
    }
    // On the chosen monitor from the start, so full screen covers that one.
    const int left = options.monitor ? options.monitor->x : CW_USEDEFAULT;
    const int top = options.monitor ? options.monitor->y : CW_USEDEFAULT;
    s.window = CreateWindowExW(0, ClassName, Wide(caption).c_str(), WindowedStyle & ~WS_VISIBLE, left, top,
                               s.pictureWidth, s.pictureHeight, nullptr, nullptr, instance, nullptr);
    if (s.window == nullptr) return false;
    timeBeginPeriod(1);  // Sleep(1) lasts a millisecond, not a tick of 15.6
    return true;
}

// Place comes first, so the window has its final style and size before it takes the focus. The
// focus event raised here waits in early until the next PumpEvents.
void ShowMainWindow() {
    State& s = The();
    if (s.window == nullptr) return;
    Place();
    ShowWindow(s.window, SW_SHOW);
    SetForegroundWindow(s.window);
    SetFocus(s.window);
    InvalidateRect(s.window, nullptr, FALSE);
}

// May be called again without harm: the backend does so from DestroyWindow and from its
// destructor. The test on the window also keeps timeEndPeriod paired with the timeBeginPeriod of a
// successful creation.
void DestroyMainWindow() {
    State& s = The();
    if (s.window == nullptr) return;
    DestroyWindow(s.window);
    s.window = nullptr;
    FreeOverlay();
    timeEndPeriod(1);
}

// A changed cursor setting shows at the next WM_SETCURSOR, which Windows sends when the mouse
// moves over the window.
void SetWindowLook(uint32_t colorBgr, bool cursorHidden) {
    State& s = The();
    s.background = colorBgr;
    s.cursorHidden = cursorHidden;
}

void SetPictureSize(int32_t width, int32_t height) {
    State& s = The();
    // An unchanged size must do nothing: going on would reset windowedRect and move or resize a
    // window the user has arranged.
    if (width <= 0 || height <= 0 || (width == s.pictureWidth && height == s.pictureHeight)) return;
    s.pictureWidth = width;
    s.pictureHeight = height;
    // The window takes the new picture's scale where it stands, unless it
    // opens at the last run's place and size.
    if (!s.options.place) s.windowedRect.reset();
    Place();
}

void ToggleFullScreen() {
    State& s = The();
    if (s.window == nullptr) return;
    if (!s.options.fullScreen) {
        // A maximised window goes full screen from, and comes back to, its ordinary rectangle.
        if (IsZoomed(s.window)) ShowWindow(s.window, SW_RESTORE);
        // Read after the restore above and before Place changes the window; later it would be the
        // full-screen rectangle.
        RECT frame{};
        GetWindowRect(s.window, &frame);
        s.windowedRect = frame;
    }
    s.options.fullScreen = !s.options.fullScreen;
    Place();
    InvalidateRect(s.window, nullptr, FALSE);
}

// The place in this list is the display number the settings use: the primary monitor is put at the
// front as 0, the others follow in the order Windows lists them. A monitor that cannot be queried
// is left out, and those after it move up.
std::vector<ScreenRect> MonitorBounds() {
    std::vector<ScreenRect> monitors;
    auto add = [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        auto& list = *reinterpret_cast<std::vector<ScreenRect>*>(data);
        const RECT& r = info.rcMonitor;
        const ScreenRect bounds{r.left, r.top, r.right - r.left, r.bottom - r.top};
        if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0)
            list.insert(list.begin(), bounds);
        else
            list.push_back(bounds);
        return TRUE;
    };
    // The callback can capture nothing, as it must convert to a plain function pointer, so the
    // list travels through the LPARAM.
    EnumDisplayMonitors(nullptr, nullptr, add, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Gives the inner area in screen coordinates, without the frame, the form FirstWindowedRect takes
// back through OuterOf. Full-screen, maximised, minimised and hidden windows give none.
std::optional<ScreenRect> OrdinaryWindowPlace() {
    State& s = The();
    if (s.window == nullptr || s.options.fullScreen || IsZoomed(s.window) || IsIconic(s.window) ||
        !IsWindowVisible(s.window))
        return std::nullopt;
    RECT client{};
    GetClientRect(s.window, &client);
    POINT corner{0, 0};
    ClientToScreen(s.window, &corner);
    return ScreenRect{corner.x, corner.y, client.right, client.bottom};
}

// The rate of the monitor the window is on now, in whole hertz, or 0 when it is not known.
int RefreshRate() {
    State& s = The();
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (s.window == nullptr ||
        !GetMonitorInfoW(MonitorFromWindow(s.window, MONITOR_DEFAULTTOPRIMARY), reinterpret_cast<MONITORINFO*>(&info)))
        return 0;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    // 0 and 1 stand for the hardware's default rate.
    return mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
}

// Appends to the list without clearing it, and returns once the queue is empty; it does not wait.
void PumpEvents(std::vector<Event>& events) {
    State& s = The();
    events.insert(events.end(), s.early.begin(), s.early.end());
    s.early.clear();
    s.sink = &events;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // No TranslateMessage: characters are not wanted, and it would turn
        // Alt+key into menu mnemonics.
        DispatchMessageW(&msg);
    }
    s.sink = nullptr;
}

void WaitForEvents(int32_t timeoutMs) {
    // Events in early have left Windows' queue and would not end the wait below, so they would lie
    // there until the timeout.
    if (!The().early.empty()) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeoutMs), QS_ALLINPUT);
}

void PresentPixels(const uint32_t* pixels, int32_t width, int32_t height) {
    State& s = The();
    if (s.window == nullptr || width <= 0 || height <= 0) return;
    // A copy, so that WM_PAINT can repaint at any time, whatever the caller does with its buffer
    // afterwards.
    s.shown.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    s.shownWidth = width;
    s.shownHeight = height;
    Redraw();
}

// Only stores the text; it appears with the next PresentPixels, Redraw or repaint. An empty text
// removes the box.
void SetOverlayText(const std::string& text) { The().overlayText = Wide(text); }

void Redraw() {
    State& s = The();
    if (s.window == nullptr) return;
    HDC dc = GetDC(s.window);
    Draw(dc);
    ReleaseDC(s.window, dc);
}

// GetKeyState sets the top bit of its 16-bit result for a key held down, which makes the value
// negative.
int32_t HeldKeyboardModifiers() {
    int32_t bits = 0;
    if (GetKeyState(VK_SHIFT) < 0) bits |= ModShift;
    if (GetKeyState(VK_CONTROL) < 0) bits |= ModCtrl;
    if (GetKeyState(VK_MENU) < 0) bits |= ModAlt;
    return bits;
}

bool StartPads(const std::vector<std::string>& dlls) {
    Pads& pads = ThePads();
    // Starting again forgets the slots' waiting times, so each slot is asked at the next reading.
    pads = Pads{};
    for (const std::string& dll : dlls) {
        HMODULE module = LoadLibraryW(Wide(dll).c_str());
        if (module == nullptr) continue;
        pads.getState = reinterpret_cast<XInputGetStateCall>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "XInputGetState")));
        // The first library with the function wins and stays loaded, since getState points into
        // it. One without the function is released and the next name tried.
        if (pads.getState != nullptr) return true;
        FreeLibrary(module);
    }
    return false;
}

void ReadPads(std::vector<PadControls>& held) {
    held.clear();
    Pads& pads = ThePads();
    if (pads.getState == nullptr) return;
    const uint64_t now = NowMicroseconds();
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
        // Asking an empty slot can be slow, so it is left alone for a second. A slot found empty
        // at 5000000 is asked again from 6000000, so a newly connected pad may take that long to
        // be noticed.
        if (pads.retryAt[slot] > now) continue;
        XINPUT_STATE state{};
        if (pads.getState(slot, &state) != ERROR_SUCCESS) {
            pads.retryAt[slot] = now + EmptySlotRetryMicroseconds;
            continue;
        }
        pads.retryAt[slot] = 0;
        // Only connected pads are added, so an index in held is not the slot's number.
        held.push_back(ControlsOfXInput(state.Gamepad.wButtons, state.Gamepad.sThumbLX, state.Gamepad.sThumbLY));
    }
}

PadControls ControlsOfXInput(uint16_t buttons, int16_t stickX, int16_t stickY) {
    PadControls held{};
    for (const XInputButton& button : XInputButtons) held[button.control] = (buttons & button.bit) != 0;
    SetStickAxis(held, false, stickX);
    // Widened before the sign is turned: -32768 becomes 32768, which does not fit in 16 bits.
    SetStickAxis(held, true, -int32_t{stickY});  // ours has up negative
    return held;
}

uint64_t NowMicroseconds() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Whole seconds and the rest are converted apart, because the full count times 1000000 would
    // overflow in time. At 10000000 ticks a second, 25000000 ticks give 2 seconds and 5000000
    // ticks over: 2000000 + 500000 = 2500000.
    return static_cast<uint64_t>(now.QuadPart / frequency) * 1000000u +
           static_cast<uint64_t>(now.QuadPart % frequency) * 1000000u / static_cast<uint64_t>(frequency);
}

// Sleeps to a millisecond short of the time, then waits out the rest.
void SleepUntilMicroseconds(uint64_t when) {
    for (uint64_t now = NowMicroseconds(); now < when; now = NowMicroseconds()) {
        // With 5000 microseconds left it sleeps 4 milliseconds, and the loop then looks at the
        // clock again. From 1500 down it only yields, as even a short Sleep could overshoot; this
        // relies on the timeBeginPeriod of CreateMainWindow.
        if (when - now > 1500)
            Sleep(static_cast<DWORD>((when - now - 1000) / 1000));
        else
            Sleep(0);
    }
}

void PlayBeep() { MessageBeep(MB_OK); }

void ShowErrorBox(const std::string& title, const std::string& text) {
    // Blocks until the box is closed. Its own message loop still calls WindowProc, so the window
    // repaints and, outside a pump, its events gather in early. Without a window the box has no
    // owner.
    MessageBoxW(The().window, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace Platform::Win32
