// The only file of the Win32 backend that includes windows.h.
#include "Backends/Win32/Win32Window.h"

#include <windows.h>
#include <mmsystem.h>
#include <xinput.h>

#include <algorithm>

namespace Platform::Win32 {

namespace {

// Our key messages' modifier bits (Platform/Messages.h cannot be included here).
constexpr int32_t ModShift = 0x1, ModCtrl = 0x2, ModAlt = 0x4;
constexpr wchar_t ClassName[] = L"LumarisWindow";

struct State {
    HWND window = nullptr;
    WindowOptions options;
    int32_t pictureWidth = 640;
    int32_t pictureHeight = 480;
    RECT windowedRect{};          // where the window was before full screen
    std::vector<uint32_t> shown;  // the last frame, for repaints
    int32_t shownWidth = 0;
    int32_t shownHeight = 0;
    uint32_t background = 0;
    bool cursorHidden = false;
    bool minimized = false;
    std::vector<Event>* sink = nullptr;  // while PumpEvents runs
    std::vector<Event> early;            // events outside PumpEvents (creation, dialogs)
};

using XInputGetStateCall = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
// A slot without a pad is asked again after this long.
constexpr uint64_t EmptySlotRetryMicroseconds = 1000000;

struct Pads {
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

void Emit(const Event& event) {
    State& s = The();
    (s.sink != nullptr ? *s.sink : s.early).push_back(event);
}

std::wstring Wide(const std::string& text) {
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
            UINT sided = MapVirtualKeyW(static_cast<UINT>((lParam >> 16) & 0xFF), MAPVK_VSC_TO_VK_EX);
            return sided == VK_RSHIFT ? VK_RSHIFT : VK_LSHIFT;
        }
        case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
        default: return static_cast<int>(vk);
    }
}

RECT MonitorRect(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

void Place() {
    State& s = The();
    if (s.window == nullptr) return;
    if (s.options.fullScreen) {
        RECT monitor = MonitorRect(s.window);
        SetWindowLongPtrW(s.window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(s.window, HWND_TOP, monitor.left, monitor.top, monitor.right - monitor.left,
                     monitor.bottom - monitor.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        return;
    }
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    int32_t scale = s.options.scale;
    if (scale == 0) {  // the largest whole scale whose window fits on the monitor
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(s.window, MONITOR_DEFAULTTOPRIMARY), &info);
        RECT border{0, 0, 0, 0};
        AdjustWindowRect(&border, style, FALSE);
        const int32_t roomW = info.rcWork.right - info.rcWork.left - (border.right - border.left);
        const int32_t roomH = info.rcWork.bottom - info.rcWork.top - (border.bottom - border.top);
        scale = std::max(1, std::min(roomW / s.pictureWidth, roomH / s.pictureHeight));
    }
    RECT frame{0, 0, s.pictureWidth * scale, s.pictureHeight * scale};
    AdjustWindowRect(&frame, style, FALSE);
    SetWindowLongPtrW(s.window, GWL_STYLE, style);
    SetWindowPos(s.window, HWND_NOTOPMOST, s.windowedRect.left, s.windowedRect.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

// The picture's place in the client area: as large as it fits with its
// proportions kept, the rest black bars.
RECT PictureRect(const RECT& client, int32_t width, int32_t height) {
    const int32_t areaW = client.right - client.left, areaH = client.bottom - client.top;
    int32_t w = areaW, h = static_cast<int32_t>(static_cast<int64_t>(areaW) * height / width);
    if (h > areaH) {
        h = areaH;
        w = static_cast<int32_t>(static_cast<int64_t>(areaH) * width / height);
    }
    const int32_t left = (areaW - w) / 2, top = (areaH - h) / 2;
    return RECT{left, top, left + w, top + h};
}

void Draw(HDC dc) {
    State& s = The();
    RECT client{};
    GetClientRect(s.window, &client);
    HBRUSH bars = CreateSolidBrush(RGB(0, 0, 0));
    if (s.shown.empty()) {
        FillRect(dc, &client, bars);
        DeleteObject(bars);
        return;
    }
    RECT picture = PictureRect(client, s.shownWidth, s.shownHeight);
    // The bars around the picture; the picture itself is drawn over at once.
    RECT bands[4] = {{client.left, client.top, client.right, picture.top},
                     {client.left, picture.bottom, client.right, client.bottom},
                     {client.left, picture.top, picture.left, picture.bottom},
                     {picture.right, picture.top, client.right, picture.bottom}};
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, bars);
    DeleteObject(bars);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = s.shownWidth;
    info.bmiHeader.biHeight = -s.shownHeight;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int32_t w = picture.right - picture.left, h = picture.bottom - picture.top;
    const bool whole = w % s.shownWidth == 0 && h % s.shownHeight == 0;
    SetStretchBltMode(dc, s.options.smooth && !whole ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, picture.left, picture.top, w, h, 0, 0, s.shownWidth, s.shownHeight, s.shown.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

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
            if (std::find(switches.begin(), switches.end(), SidedKey(wParam, lParam)) != switches.end()) {
                if (down) ToggleFullScreen();
                return 0;
            }
            Event event;
            event.kind = EventKind::Key;
            event.vk = static_cast<int>(wParam);
            event.sided = SidedKey(wParam, lParam);
            event.down = down;
            event.modifiers = HeldKeyboardModifiers();
            Emit(event);
            // Not to DefWindowProc: Alt there starts the window menu.
            return 0;
        }
        case WM_SYSCHAR: return 0;  // no menu mnemonic, no beep for Alt+key
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_CLOSE: Emit(Event{EventKind::Close}); return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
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

bool CreateMainWindow(const std::string& caption, int32_t width, int32_t height, const WindowOptions& options) {
    State& s = The();
    if (s.window != nullptr) return false;
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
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
    s.window =
        CreateWindowExW(0, ClassName, Wide(caption).c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                        CW_USEDEFAULT, s.pictureWidth, s.pictureHeight, nullptr, nullptr, instance, nullptr);
    if (s.window == nullptr) return false;
    GetWindowRect(s.window, &s.windowedRect);
    timeBeginPeriod(1);  // Sleep(1) lasts a millisecond, not a tick of 15.6
    return true;
}

void ShowMainWindow() {
    State& s = The();
    if (s.window == nullptr) return;
    Place();
    ShowWindow(s.window, SW_SHOW);
    SetForegroundWindow(s.window);
    SetFocus(s.window);
    InvalidateRect(s.window, nullptr, FALSE);
}

void DestroyMainWindow() {
    State& s = The();
    if (s.window == nullptr) return;
    DestroyWindow(s.window);
    s.window = nullptr;
    timeEndPeriod(1);
}

void SetWindowLook(uint32_t colorBgr, bool cursorHidden) {
    State& s = The();
    s.background = colorBgr;
    s.cursorHidden = cursorHidden;
}

void SetPictureSize(int32_t width, int32_t height) {
    State& s = The();
    if (width <= 0 || height <= 0 || (width == s.pictureWidth && height == s.pictureHeight)) return;
    s.pictureWidth = width;
    s.pictureHeight = height;
    Place();
}

void ToggleFullScreen() {
    State& s = The();
    if (s.window == nullptr) return;
    if (!s.options.fullScreen) GetWindowRect(s.window, &s.windowedRect);
    s.options.fullScreen = !s.options.fullScreen;
    Place();
    InvalidateRect(s.window, nullptr, FALSE);
}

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
    if (!The().early.empty()) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeoutMs), QS_ALLINPUT);
}

void PresentPixels(const uint32_t* pixels, int32_t width, int32_t height) {
    State& s = The();
    if (s.window == nullptr || width <= 0 || height <= 0) return;
    s.shown.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    s.shownWidth = width;
    s.shownHeight = height;
    HDC dc = GetDC(s.window);
    Draw(dc);
    ReleaseDC(s.window, dc);
}

int32_t HeldKeyboardModifiers() {
    int32_t bits = 0;
    if (GetKeyState(VK_SHIFT) < 0) bits |= ModShift;
    if (GetKeyState(VK_CONTROL) < 0) bits |= ModCtrl;
    if (GetKeyState(VK_MENU) < 0) bits |= ModAlt;
    return bits;
}

bool StartPads(const std::vector<std::string>& dlls) {
    Pads& pads = ThePads();
    pads = Pads{};
    for (const std::string& dll : dlls) {
        HMODULE module = LoadLibraryW(Wide(dll).c_str());
        if (module == nullptr) continue;
        pads.getState = reinterpret_cast<XInputGetStateCall>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "XInputGetState")));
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
        if (pads.retryAt[slot] > now) continue;
        XINPUT_STATE state{};
        if (pads.getState(slot, &state) != ERROR_SUCCESS) {
            pads.retryAt[slot] = now + EmptySlotRetryMicroseconds;
            continue;
        }
        pads.retryAt[slot] = 0;
        held.push_back(ControlsOfXInput(state.Gamepad.wButtons, state.Gamepad.sThumbLX, state.Gamepad.sThumbLY));
    }
}

PadControls ControlsOfXInput(uint16_t buttons, int16_t stickX, int16_t stickY) {
    PadControls held{};
    for (const XInputButton& button : XInputButtons) held[button.control] = (buttons & button.bit) != 0;
    SetStickAxis(held, false, stickX);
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
    return static_cast<uint64_t>(now.QuadPart / frequency) * 1000000u +
           static_cast<uint64_t>(now.QuadPart % frequency) * 1000000u / static_cast<uint64_t>(frequency);
}

// Sleeps to a millisecond short of the time, then waits out the rest.
void SleepUntilMicroseconds(uint64_t when) {
    for (uint64_t now = NowMicroseconds(); now < when; now = NowMicroseconds()) {
        if (when - now > 1500)
            Sleep(static_cast<DWORD>((when - now - 1000) / 1000));
        else
            Sleep(0);
    }
}

void PlayBeep() { MessageBeep(MB_OK); }

void ShowErrorBox(const std::string& title, const std::string& text) {
    MessageBoxW(The().window, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace Platform::Win32
