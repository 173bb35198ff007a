// The Windows side of Platform/Host.h. Only this file of the platform layer
// includes windows.h.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <string>
#include <vector>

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

std::wstring WideOfUtf8(const std::string& text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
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

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    HMODULE library = LoadLibraryW(WideOfUtf8(path).c_str());
    if (library == nullptr) error = path + ": cannot be loaded (Windows error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(library);
}

void* SharedLibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool StandardErrorIsTerminal() { return _isatty(2) != 0; }

bool RunAndWait(const std::vector<std::string>& command) {
    if (command.empty()) return false;
    std::vector<std::wstring> words;
    for (const std::string& word : command) words.push_back(WideOfUtf8(word));
    std::vector<const wchar_t*> argv;
    for (const std::wstring& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    return _wspawnvp(_P_WAIT, argv[0], argv.data()) == 0;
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
