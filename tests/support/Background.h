#pragma once
// Programs a test runs in the background, and waiting for them.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

inline bool HaveProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Waits, checking every 50 ms, until ready() or the time is up.
inline bool WaitFor(const std::function<bool()>& ready, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A program running in the background, its output in files.
class Background {
public:
    // inChild, when given, runs first in the child (another user, another
    // directory), before anything that a change of user would undo.
    Background(const std::string& exe, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& outPath, const std::string& errPath, const std::function<void()>& inChild = {}) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (inChild) inChild();
        // Killed with the test, should a timeout end it before its cleanup.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setpgid(0, 0);
        for (const std::string& each : env) putenv(const_cast<char*>(each.c_str()));
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    ~Background() { Stop(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // The exit status once it has ended within the time, else nothing.
    std::optional<int> Wait(double seconds) {
        if (pid_ <= 0) return status_;
        WaitFor([this] { return Reap(WNOHANG); }, seconds);
        return status_;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        Reap(0);
    }

private:
    bool Reap(int flags) {
        int status = 0;
        if (waitpid(pid_, &status, flags) != pid_) return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return true;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace TestSupport
