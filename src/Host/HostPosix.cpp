/*
 * Carries out the host services declared in Host.h with POSIX calls, and with Linux's /proc for
 * the program's own path. The functions largely stand alone and report trouble by what they
 * return: an empty string, null, false or -1. The one piece of shared state is the close handler,
 * stored by InstallHostCloseHandler and called from the signal handler. Finding the pictures
 * folder is the longest path: environment, then a bounded read of user-dirs.dirs, then a fixed
 * name under the home folder, with the first existing directory taken.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "Host/Host.h"

namespace Platform {

namespace {

void (*closeHandler)() = nullptr;

// Runs in signal context, so the handler it calls may do only what is async-signal-safe, such as
// setting a flag.
extern "C" void OnCloseSignal(int) {
    if (closeHandler != nullptr) closeHandler();
}

extern "C" char** environ;

// user-dirs.dirs is a few hundred bytes; what lies beyond this is not read.
constexpr size_t MaxUserDirsBytes = 64 * 1024;

// Unset and empty come out alike, so callers need only test empty(); building a std::string from a
// null pointer would be undefined.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// stat follows links, so a link to a folder counts as one.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The start of a regular file, or "" when it is anything else: opened
// without waiting, so a FIFO there cannot stop the game.
std::string ReadSmallRegularFile(const std::string& path, size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::string text;
    struct stat info {};
    // The type is asked of the open descriptor, not of the path, so the file tested is the file
    // read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        text.resize(limit);
        size_t got = 0;
        while (got < limit) {
            ssize_t n = ::read(fd, &text[got], limit - got);
            if (n < 0 && errno == EINTR) continue;
            // The end of the file or an error stops the loop, and what was read before it is kept.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    return text;
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it.
std::string PicturesDirFromUserDirs(const std::string& home) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::istringstream file(ReadSmallRegularFile(config + "/user-dirs.dirs", MaxUserDirsBytes));
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(file, line)) {
        // The key is tested first: an empty line fails there, so back() is never called on an
        // empty string.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

}  // namespace

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    // readlink writes no terminating zero, so the length it returned has to bound the string.
    return std::string(buffer, static_cast<size_t>(length));
}

bool NamesADevice(const std::string& path) {
    // The error_code overload gives false for a path that cannot be examined, where the other one
    // would throw.
    std::error_code ignored;
    return std::filesystem::is_character_file(path, ignored);
}

std::string UserSettingsFolder() {
    // The base directory specification ignores a relative path.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/lumaris";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return std::string(home) + "/.config/lumaris";
}

int ProcessId() { return static_cast<int>(::getpid()); }

// RTLD_NOW: a library built against another program fails here, with the
// missing symbol named, rather than at its first call. RTLD_LOCAL: its
// symbols are nobody else's.
void* LoadSharedLibrary(const std::string& path, std::string& error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : path + ": cannot be loaded";
    }
    return library;
}

void* SharedLibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool RunAndWait(const std::vector<std::string>& command) {
    if (command.empty()) return false;
    std::vector<char*> argv;
    // The pointers lead into command's own strings, which must stay unchanged until the spawn; the
    // cast is there for posix_spawnp's signature.
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // The close signals are installed without SA_RESTART, so one that arrives here interrupts the
    // wait, which is then resumed.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void InstallHostCloseHandler(void (*onClose)()) {
    // Stored before the signals are hooked, so the first one already finds it.
    closeHandler = onClose;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) ends the program as a close request does.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool RenameReplacing(const std::string& from, const std::string& to, std::string& reason) {
    // rename works within one file system, so from belongs beside to; across two it fails with
    // EXDEV.
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

int LockDirectory(const std::string& dir, bool& held) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed open returns -1 here with open's errno and leaves held untouched, so the caller
    // sets held to false beforehand.
    if (fd < 0 || LockOpenFile(fd)) return fd;
    ::close(fd);
    held = true;
    return -1;
}

bool LockOpenFile(int fd) {
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // A file system without locks (some network ones) is written unlocked.
    return result == 0 || errno != EWOULDBLOCK;
}

void UseStartingConsole() {}

std::string UserPicturesFolder() {
    // The candidates are all worked out before the loop starts. Without a home the last two are
    // empty strings, which IsDirectory refuses, rather than paths such as /Pictures.
    std::string home = Environment("HOME");
    for (const std::string& candidate :
         {Environment("XDG_PICTURES_DIR"), home.empty() ? std::string() : PicturesDirFromUserDirs(home),
          home.empty() ? std::string() : home + "/Pictures"})
        if (IsDirectory(candidate)) return candidate;
    return {};
}

int CreateNewFile(const std::string& path) {
    // The umask takes its bits from 0666: with 022 the file gets 0644.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::string UserStateFolder() {
    // The base directory specification ignores a relative path.
    std::string state = Environment("XDG_STATE_HOME");
    if (!state.empty() && state[0] == '/') return state + "/lumaris";
    std::string home = Environment("HOME");
    if (home.empty()) return {};
    return home + "/.local/state/lumaris";
}

std::tm LocalTimeOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

}  // namespace Platform
