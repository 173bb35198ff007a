#pragma once
// What the hosts' C libraries spell differently, behind one plain header:
// POSIX on Linux and the web, msvcrt and the Windows API on Windows. The
// Windows side lives in its own translation unit, because windows.h defines
// macros that collide with the stand-ins' names.

#include <fcntl.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

#ifdef _WIN32
// Windows opens files in text mode unless told, which would turn "\n" into
// "\r\n" in traces and recordings; O_NOINHERIT is its close-on-exec. It has
// no terminals to adopt and no FIFOs to wait on.
inline constexpr int kOpenCloseOnExec = O_BINARY | O_NOINHERIT;
inline constexpr int kOpenNoTty = 0;
inline constexpr int kOpenNoWait = 0;
#else
inline constexpr int kOpenCloseOnExec = O_CLOEXEC;
inline constexpr int kOpenNoTty = O_NOCTTY;
inline constexpr int kOpenNoWait = O_NONBLOCK;
#endif

// The path named by UTF-8 text. (GCC's std::filesystem on Windows reads a
// plain std::string in the ANSI code page, not as UTF-8.)
std::filesystem::path PathFromUtf8(const std::string& text);
// The path as UTF-8 text (a plain string() throws there for a name outside
// the code page).
std::string Utf8Of(const std::filesystem::path& path);

// The running executable's full path, with '/' between folders on every host.
std::string ExecutablePath();

int ProcessId();

// The folder of the user's settings for this program: $XDG_CONFIG_HOME/lumaris
// (an absolute one), else ~/.config/lumaris; on Windows %APPDATA%\Lumaris.
// Empty when the environment names no such place.
std::string UserSettingsFolder();

// A shared library loaded for the rest of the run, every symbol bound at
// once (dlopen; LoadLibrary on Windows): its handle, or null with error set
// to the loader's reason. The library is never unloaded: what it started
// (threads, handlers of other libraries) may outlive its last call.
void* LoadSharedLibrary(const std::string& path, std::string& error);
// The address of a symbol the library exports, or null.
void* SharedLibrarySymbol(void* library, const char* name);

// Whether standard error is a terminal, where someone reads what it says.
bool StandardErrorIsTerminal();
// Runs a program found on PATH (command[0]) and waits for it to end; false
// when it could not start or did not exit with 0.
bool RunAndWait(const std::vector<std::string>& command);

// Whether the name is a character device (/dev/null, a terminal; NUL, CON).
bool NamesADevice(const std::string& path);

// Gives the file from the name to in one step, replacing what is there (a
// link at to is replaced, not followed): readers of to see the old file or
// the new one whole, never a part. False with the reason in one line.
bool RenameReplacing(const std::string& from, const std::string& to, std::string& reason);

// Takes an exclusive lock on the open regular file (a directory too on
// POSIX) for as long as fd stays open, without waiting; false only when
// another program holds it.
bool LockOpenFile(int fd);
// Takes a lock on the directory, without waiting, for as long as the
// descriptor it gives stays open: on POSIX the directory itself, locked as
// a file is; on Windows, where a directory cannot be opened as a file, a
// hidden file in it that no other program may open meanwhile and that goes
// when it is closed, even by a crash. -1 when it cannot be taken: held says
// whether another program holds it, errno why otherwise.
int LockDirectory(const std::string& dir, bool& held);
#ifdef _WIN32
inline constexpr bool kKnowsLinkCounts = false;
#else
inline constexpr bool kKnowsLinkCounts = true;
#endif

// Calls onClose when the user asks the program to end from outside it:
// SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl+C, Ctrl+Break and closing the
// console window on Windows.
void InstallHostCloseHandler(void (*onClose)());

// The Windows program is built for the desktop, so Explorer opens no console
// beside it; started from a console (a command prompt), it writes its
// standard output and error there, unless they were redirected to a file or
// a pipe already. Nothing to do on POSIX.
void UseStartingConsole();

// The user's folder for pictures, or "" when there is none: on POSIX
// $XDG_PICTURES_DIR, then the one user-dirs.dirs names, then ~/Pictures,
// the first that is a folder (user-dirs.dirs read only when it is a regular
// file, never waiting on it and never past a bound); on Windows the known
// folder Pictures.
std::string UserPicturesFolder();

// Makes the file for writing, failing with EEXIST when the name is taken,
// by a file or by a link (which is never followed): its descriptor, or -1
// with errno.
int CreateNewFile(const std::string& path);

// The folder of what this program keeps between runs (the window's place):
// $XDG_STATE_HOME/lumaris (an absolute one), else ~/.local/state/lumaris; on
// Windows %LOCALAPPDATA%\Lumaris. Empty when the environment names no such
// place.
std::string UserStateFolder();

// The local time of the moment (localtime_r; localtime_s on Windows).
std::tm LocalTimeOf(std::time_t when);

}  // namespace Platform
