// The Windows side of Platform/Host.h. Only this file of the platform layer
// includes windows.h.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <string>

#include "Host/Host.h"

namespace Platform {

namespace {

void (*closeHandler)() = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (closeHandler != nullptr) closeHandler();
    // Ctrl+C and Ctrl+Break leave the run to end by itself. For the console's
    // close, a log-off or a shut-down Windows ends the process as soon as this
    // returns: wait here (Windows allows about 5 s) so the main thread can
    // shut down normally and exit first, which also ends this thread.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(4000);
    return TRUE;
}

std::string Utf8OfWide(const wchar_t* text, int length) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), bytes, nullptr, nullptr);
    return result;
}

// The system's words for the error, without the line end it adds.
std::string DescribeError(DWORD error) {
    wchar_t* text = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string described = length > 0 ? Utf8OfWide(text, static_cast<int>(length)) : std::string();
    LocalFree(text);
    while (!described.empty() && (described.back() == '\n' || described.back() == '\r' || described.back() == '.'))
        described.pop_back();
    return described.empty() ? "Windows error " + std::to_string(error) : described;
}

}  // namespace

// With forward slashes, which Windows accepts too, so the program finds the
// folder and the name in it as it does on POSIX.
std::string ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            std::string path = Utf8OfWide(buffer.data(), static_cast<int>(length));
            for (char& c : path)
                if (c == '\\') c = '/';
            return path;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Devices such as NUL are in no folder: the file system does not see them.
bool NamesADevice(const std::string& path) {
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return false;
    struct _stat64 info {};
    bool device = _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFCHR;
    _close(fd);
    return device;
}

int ProcessId() { return _getpid(); }

// The C runtime's rename fails when to exists.
bool RenameReplacing(const std::string& from, const std::string& to, std::string& reason) {
    if (MoveFileExW(PathFromUtf8(from).c_str(), PathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    reason = DescribeError(GetLastError());
    return false;
}

// Hidden; _O_TEMPORARY deletes it when the last handle to it closes, even
// when the program is killed.
int OpenDirectoryLock(const std::string& dir) {
    const std::string path = dir + "/.lumaris-lock";
    int fd = _open(path.c_str(), _O_RDWR | _O_CREAT | _O_TEMPORARY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) SetFileAttributesW(PathFromUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
    return fd;
}

bool LockOpenFile(int fd) {
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        return true;
    // A file system without locks is written unlocked.
    return GetLastError() != ERROR_LOCK_VIOLATION;
}

void InstallHostCloseHandler(void (*onClose)()) {
    closeHandler = onClose;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace Platform
