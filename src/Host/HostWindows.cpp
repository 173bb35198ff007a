// The Windows side of Platform/Host.h. Only this file of the platform layer
// includes windows.h.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <process.h>
#include <share.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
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

UINT consoleCodePage = 0;  // the console's own, given back at the exit

void RestoreConsoleCodePage() { SetConsoleOutputCP(consoleCodePage); }

// A standard handle that leads somewhere: a file, a pipe or a console.
bool HandleLeads(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points the C runtime's descriptor fd, its stream and the standard handle
// at the console. A program for the desktop starts with streams that lead
// nowhere: Microsoft's later C runtimes and wine's mark them with descriptor
// -2, which freopen refuses, so the stream is given its descriptor here.
void WriteToConsole(DWORD which, int fd, FILE* stream) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
    int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
    if (opened < 0) {
        CloseHandle(console);
        return;
    }
    const bool moved = opened == fd || _dup2(opened, fd) == 0;
    if (opened != fd) _close(opened);
    if (!moved) return;
    if (_fileno(stream) != fd) stream->_file = fd;
    std::clearerr(stream);
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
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

std::string UserSettingsFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') return {};
    return Utf8OfWide(appData, static_cast<int>(wcslen(appData))) + "\\Lumaris";
}

int ProcessId() { return _getpid(); }

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    HMODULE library = LoadLibraryW(PathFromUtf8(path).c_str());
    if (library == nullptr) error = path + ": " + DescribeError(GetLastError());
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

// The C runtime's rename fails when to exists.
bool RenameReplacing(const std::string& from, const std::string& to, std::string& reason) {
    if (MoveFileExW(PathFromUtf8(from).c_str(), PathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    reason = DescribeError(GetLastError());
    return false;
}

// Opened for this program alone (a second opener meets a sharing
// violation); _O_TEMPORARY deletes it when its handle closes.
int LockDirectory(const std::string& dir, bool& held) {
    const std::string path = dir + "/.lumaris-lock";
    const int fd = _sopen(path.c_str(), _O_RDWR | _O_CREAT | _O_TEMPORARY | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
                          _S_IREAD | _S_IWRITE);
    if (fd >= 0)
        SetFileAttributesW(PathFromUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
    else
        held = _doserrno == ERROR_SHARING_VIOLATION;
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

// Windows gives a program built for the desktop no console, even when a
// console started it; wine attaches it to its parent's console already (the
// attach then fails with ERROR_ACCESS_DENIED) and passes on the parent's
// handles. A handle the starter redirected is kept as it is.
void UseStartingConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    if (!HandleLeads(STD_OUTPUT_HANDLE)) WriteToConsole(STD_OUTPUT_HANDLE, 1, stdout);
    if (!HandleLeads(STD_ERROR_HANDLE)) WriteToConsole(STD_ERROR_HANDLE, 2, stderr);
    // The program writes UTF-8 (the Korean messages): so does the console
    // while it runs.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_CHAR &&
        GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_CHAR)
        return;
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
}

std::string UserPicturesFolder() {
    wchar_t* folder = nullptr;
    std::string path;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
        const DWORD attributes = GetFileAttributesW(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            path = Utf8OfWide(folder, static_cast<int>(wcslen(folder)));
    }
    CoTaskMemFree(folder);
    return path;
}

// CREATE_NEW underneath: a name that is taken, by a file or a link, fails.
int CreateNewFile(const std::string& path) {
    return _wopen(PathFromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

std::string UserStateFolder() {
    const wchar_t* localAppData = _wgetenv(L"LOCALAPPDATA");
    if (localAppData == nullptr || localAppData[0] == L'\0') return {};
    return Utf8OfWide(localAppData, static_cast<int>(wcslen(localAppData))) + "\\Lumaris";
}

std::tm LocalTimeOf(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);
    return local;
}

}  // namespace Platform
