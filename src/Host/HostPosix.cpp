#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Host/Host.h"

namespace Platform {

namespace {

void (*closeHandler)() = nullptr;

extern "C" void OnCloseSignal(int) {
    if (closeHandler != nullptr) closeHandler();
}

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

int ProcessId() { return static_cast<int>(::getpid()); }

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
