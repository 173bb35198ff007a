// A display that takes the connection and never answers (a hung X server,
// a stalled forwarded display): a signal still ends the program at once,
// as a close would.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "support/Process.h"

namespace {

// A listening X socket (in the abstract namespace, as Xlib tries first)
// that takes connections and never says a word.
class SilentDisplay {
public:
    SilentDisplay() {
        for (int number = 900 + getpid() % 50; number < 1000 && listener_ < 0; ++number) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0) {
                listener_ = fd;
                display_ = ":" + std::to_string(number);
            } else {
                close(fd);
            }
        }
    }
    ~SilentDisplay() {
        if (client_ >= 0) close(client_);
        if (listener_ >= 0) close(listener_);
    }
    const std::string& Name() const { return display_; }
    // Waits for the program to connect; false after the timeout.
    bool AcceptWithin(int milliseconds) {
        pollfd ready{listener_, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) != 1) return false;
        client_ = accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    std::string display_;
};

TEST(SdlHungDisplayTest, ASignalEndsTheProgramAtOnceWhileTheDisplayNeverAnswers) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        SilentDisplay display;
        ASSERT_FALSE(display.Name().empty());
        pid_t child = fork();
        if (child == 0) {
            alarm(60);
            setenv("DISPLAY", display.Name().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            unsetenv("WAYLAND_DISPLAY");
            TestSupport::ExecProgram(LUMARIS_EXE, {"--window", "--frames", "100"});
        }
        ASSERT_TRUE(display.AcceptWithin(30000)) << "the program never connected";
        kill(child, signal);
        const auto sent = std::chrono::steady_clock::now();
        int status = 0;
        waitpid(child, &status, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_LT(seconds, 10.0) << "ended only when something else gave up";
    }
}

}  // namespace
#endif
