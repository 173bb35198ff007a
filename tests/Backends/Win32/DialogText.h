#pragma once
// Reads a message box that another thread of this process shows, through
// the Windows API (windows.h cannot share a file with the stand-ins'
// headers, so it stays in DialogText.cpp).

#include <string>

namespace TestSupport {

// Waits up to timeoutMs for a dialog with the title, takes the text of its
// message as Windows holds it (UTF-16), and closes it with OK; "" when no
// such dialog came.
std::wstring ReadAndCloseDialog(const std::wstring& title, int timeoutMs);

}  // namespace TestSupport
