#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Host/Host.h"

namespace Platform {

namespace {

void (*closeHandler)() = nullptr;

extern "C" void OnCloseSignal(int) {
    if (closeHandler != nullptr) closeHandler();
}

extern "C" char** environ;

}  // namespace

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

bool NamesADevice(const std::string& path) {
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
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void InstallHostCloseHandler(void (*onClose)()) {
    closeHandler = onClose;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) ends the program as a close request does.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool RenameReplacing(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

int LockDirectory(const std::string& dir, bool& held) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

}  // namespace Platform
