#pragma once
// A headless Wayland compositor of our own (sway) for a test: programs
// started on it, real key presses through its virtual keyboard (wtype),
// what the output shows (grim) and its window tree (swaymsg). Sway refuses
// to run as root, so as root everything on it runs as the user nobody, in
// a directory that user owns.

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Background.h"
#include "support/PngReader.h"
#include "support/Process.h"

namespace TestSupport {

class VirtualWayland {
public:
    static bool Available() {
        return HaveProgram("/usr/bin/sway") && HaveProgram("/usr/bin/wtype") && HaveProgram("/usr/bin/grim") &&
               HaveProgram("/usr/bin/swaymsg");
    }

    enum class Windows {
        Tiled,     // sway's own way (it floats windows of a fixed size all the same)
        Floating,  // as on a desktop that stacks them, at their own size
    };

    // dir becomes the programs' home and working directory. The desktop and
    // the windows' frames are black.
    VirtualWayland(const std::string& dir, int width, int height, Windows windows) : dir_(dir), run_(dir + "/run") {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) return;
            uid_ = nobody->pw_uid;
            gid_ = nobody->pw_gid;
        }
        mkdir(run_.c_str(), 0700);
        if (geteuid() == 0 && (chown(dir_.c_str(), uid_, gid_) != 0 || chown(run_.c_str(), uid_, gid_) != 0)) return;
        std::string config = dir_ + "/sway.config";
        std::ofstream(config) << "output HEADLESS-1 resolution " << width << "x" << height << "\n"
                              << "output * bg #000000 solid_color\n"
                                 // Floating windows keep their title bar (with it, sway once
                                 // kept the picture small after full screen), drawn black.
                                 "default_border none\n"
                                 "client.focused #000000 #000000 #000000 #000000 #000000\n"
                                 "client.unfocused #000000 #000000 #000000 #000000 #000000\n"
                              << (windows == Windows::Floating ? "for_window [app_id=\".*\"] floating enable\n" : "");
        sway_ = std::make_unique<Background>("/usr/bin/sway", std::vector<std::string>{"-c", config},
                                             std::vector<std::string>{}, dir_ + "/sway.out", dir_ + "/sway.err",
                                             [this] { BecomeClient(false); });
        if (!WaitFor([this] { return FindSockets(); }, 30)) return;
        ready_ = StartKeyboard();
    }
    ~VirtualWayland() {
        programs_.clear();
        keyboard_.reset();
        sway_.reset();
    }

    bool Ready() const { return ready_; }

    // Starts a program on this compositor with SDL's Wayland driver.
    Background& Start(const std::string& exe, const std::vector<std::string>& args, std::vector<std::string> env,
                      const std::string& name) {
        StartKeyboard();
        // A window place of its own, never the user's; a test may name another.
        env.insert(env.begin(), "XDG_STATE_HOME=" + dir_ + "/state");
        env.insert(env.begin(), "XDG_CONFIG_HOME=" + dir_ + "/config");
        env.push_back("SDL_VIDEODRIVER=wayland");
        programs_.push_back(std::make_unique<Background>(exe, args, env, dir_ + "/" + name + ".out",
                                                         dir_ + "/" + name + ".err", [this] { BecomeClient(true); }));
        return *programs_.back();
    }

    // One wtype run: the keys it sends go to the window with the focus. A
    // new keyboard makes SDL see the focus go and come back, so it waits
    // first and a whole sequence goes in one call.
    bool Type(const std::vector<std::string>& keys) const {
        std::vector<std::string> args{"-s", "300"};
        args.insert(args.end(), keys.begin(), keys.end());
        return RunProcess("/usr/bin/wtype", args, {}, [this] { BecomeClient(true); }).status == 0;
    }

    // What the output shows now.
    std::optional<RgbImage> Grab() const {
        std::string file = dir_ + "/grab.png";
        if (RunProcess("/usr/bin/grim", {file}, {}, [this] { BecomeClient(true); }).status != 0) return std::nullopt;
        return ReadPng(file);
    }

    std::string Swaymsg(const std::vector<std::string>& args) const {
        return RunProcess("/usr/bin/swaymsg", args, {}, [this] { BecomeClient(true); }).out;
    }

private:
    // A client that connects while the seat's keyboard is gone gets key
    // modifiers before any keymap, which SDL 2.26 does not survive. Every
    // wtype adds a keyboard and takes it away when it ends, so before each
    // client a fresh one comes, sends a key nobody uses and stays.
    bool StartKeyboard() {
        keyboard_.reset();
        keyboard_ = std::make_unique<Background>(
            "/usr/bin/wtype", std::vector<std::string>{"-k", "F24", "-s", "3600000"}, std::vector<std::string>{},
            dir_ + "/keyboard.out", dir_ + "/keyboard.err", [this] { BecomeClient(true); });
        return WaitFor([this] { return Swaymsg({"-t", "get_inputs"}).find("keyboard") != std::string::npos; }, 30);
    }

    bool FindSockets() {
        DIR* folder = opendir(run_.c_str());
        if (folder == nullptr) return false;
        while (const dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) display_ = name;
            if (name.rfind("sway-ipc.", 0) == 0) ipc_ = run_ + "/" + name;
        }
        closedir(folder);
        return !display_.empty() && !ipc_.empty();
    }

    // In the child: the user, the directory and nothing of the test's own
    // environment but the path.
    void BecomeClient(bool ofCompositor) const {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(125);
        if (chdir(dir_.c_str()) != 0) _exit(126);
        clearenv();
        setenv("PATH", "/usr/bin:/bin", 1);
        setenv("HOME", dir_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
        if (!ofCompositor) {
            setenv("WLR_BACKENDS", "headless", 1);
            setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
            return;
        }
        setenv("WAYLAND_DISPLAY", display_.c_str(), 1);
        setenv("SWAYSOCK", ipc_.c_str(), 1);
    }

    std::string dir_;
    std::string run_;
    uid_t uid_ = getuid();
    gid_t gid_ = getgid();
    std::string display_;
    std::string ipc_;
    bool ready_ = false;
    std::unique_ptr<Background> sway_;
    std::unique_ptr<Background> keyboard_;
    std::vector<std::unique_ptr<Background>> programs_;
};

}  // namespace TestSupport
