/*
 * Polls for a message box by its window class and title, then walks its child windows with a
 * callback that keeps the longest static text in a string passed through LPARAM. The text is taken
 * before the box is told to close.
 */
#include "DialogText.h"

#include <windows.h>

namespace TestSupport {

namespace {

// The dialog's longest static text: its message (the icon's static has none).
BOOL CALLBACK TakeLongestText(HWND child, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Static") != 0) return TRUE;
    const int length = GetWindowTextLengthW(child);
    // One extra place holds the terminator; the returned length leaves it out, so the resize trims
    // it.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(child, text.data(), length + 1)));
    auto& longest = *reinterpret_cast<std::wstring*>(found);
    if (text.size() > longest.size()) longest = text;
    return TRUE;
}

}  // namespace

std::wstring ReadAndCloseDialog(const std::wstring& title, int timeoutMs) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    HWND box = nullptr;
    while ((box = FindWindowW(L"#32770", title.c_str())) == nullptr && GetTickCount64() < until) Sleep(20);
    if (box == nullptr) return {};
    std::wstring text;
    EnumChildWindows(box, TakeLongestText, reinterpret_cast<LPARAM>(&text));
    // Posted, not sent, so this thread does not wait for the box's own.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return text;
}

}  // namespace TestSupport
