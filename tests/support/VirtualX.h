#pragma once
// A virtual X server of our own for a test, with or without a window
// manager: programs started on it in the background, real key presses
// through xdotool, the window's place and size, and what the screen shows.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Background.h"
#include "support/PngReader.h"
#include "support/Process.h"

namespace TestSupport {

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlace& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// What kind of server and desktop a test needs beyond a plain one.
struct XChoice {
    // Above 0: Xorg's dummy driver, whose one mode refreshes this often (Xvfb
    // claims no refresh at all).
    double refreshHz = 0;
    // The window manager with Debian's stock key bindings, not with none.
    bool stockKeyBindings = false;
    // Xvfb's bits a pixel: 30 is deep colour, 8 a colour map.
    int depth = 24;
    // Above 0: a second monitor of this size right of the first, on the same
    // screen as a desktop has it (Xorg's dummy driver, at 60 Hz unless told).
    int secondWidth = 0, secondHeight = 0;
};

inline constexpr const char* XorgServer = "/usr/lib/xorg/Xorg";
inline constexpr const char* XorgDummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

class VirtualX {
public:
    static bool Available() { return HaveProgram("/usr/bin/Xvfb") && HaveProgram("/usr/bin/xdotool"); }
    static bool DummyXorgAvailable() {
        return HaveProgram(XorgServer) && access(XorgDummyDriver, R_OK) == 0 && HaveProgram("/usr/bin/xdotool");
    }

    // The server picks a free display number itself and tells it through a pipe.
    VirtualX(const std::string& dir, int width, int height, bool windowManager, const XChoice& choice = {})
        : dir_(dir), choice_(choice) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        std::string fd = std::to_string(pipeEnds[1]);
        if (choice.refreshHz > 0 || choice.secondWidth > 0) {
            std::string config = WriteDummyConfig(width, height, choice.refreshHz > 0 ? choice.refreshHz : 60);
            server_ = std::make_unique<Background>(
                XorgServer,
                std::vector<std::string>{"-displayfd", fd, "-config", config, "-logfile", dir + "/xorg.log", "-noreset",
                                         "-nolisten", "tcp", "-novtswitch", "-sharevts"},
                std::vector<std::string>{}, dir + "/xorg.out", dir + "/xorg.err");
        } else {
            server_ = std::make_unique<Background>(
                "/usr/bin/Xvfb",
                std::vector<std::string>{
                    "-displayfd", fd, "-screen", "0",
                    std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(choice.depth),
                    "-nolisten", "tcp"},
                std::vector<std::string>{}, dir + "/xvfb.out", dir + "/xvfb.err");
        }
        close(pipeEnds[1]);
        display_ = ReadDisplayNumber(pipeEnds[0]);
        close(pipeEnds[0]);
        if (display_.empty()) return;
        // A window that goes away between two requests is no reason to end
        // the test program, as Xlib's own handler would.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        connection_ = XOpenDisplay(display_.c_str());
        if (connection_ != nullptr && windowManager) StartWindowManager();
    }
    ~VirtualX() {
        programs_.clear();
        windowManager_.reset();
        if (connection_ != nullptr) XCloseDisplay(connection_);
        server_.reset();
    }

    bool Ready() const { return connection_ != nullptr && (!wantWindowManager_ || HasWindowManager()); }
    const std::string& Display() const { return display_; }
    std::string Env() const { return "DISPLAY=" + display_; }

    // Starts a program on this display; it is killed with the server.
    Background& Start(const std::string& exe, const std::vector<std::string>& args, std::vector<std::string> env,
                      const std::string& name) {
        // A window place and settings of its own, never the user's; a test may name others.
        env.insert(env.begin(), "XDG_STATE_HOME=" + dir_ + "/state");
        env.insert(env.begin(), "XDG_CONFIG_HOME=" + dir_ + "/config");
        env.push_back(Env());
        // SDL on this X server, whatever the test's own environment says.
        env.push_back("SDL_VIDEODRIVER=x11");
        programs_.push_back(
            std::make_unique<Background>(exe, args, env, dir_ + "/" + name + ".out", dir_ + "/" + name + ".err"));
        return *programs_.back();
    }

    // xdotool with its arguments on this display; true when it succeeded.
    bool Xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const {
        std::string display = display_;
        ProcessResult run =
            RunProcess("/usr/bin/xdotool", args, {}, [display] { setenv("DISPLAY", display.c_str(), 1); });
        if (out != nullptr) *out = run.out;
        return run.status == 0;
    }
    bool Key(const std::string& key) const { return Xdotool({"key", key}); }

    // The top-level window of the given name: its place on the screen and size.
    std::optional<WindowPlace> PlaceOf(const std::string& name) const {
        std::optional<::Window> window = Find(DefaultRootWindow(connection_), name);
        if (!window) return std::nullopt;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(connection_, *window, &attributes) || attributes.map_state != IsViewable)
            return std::nullopt;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(connection_, *window, DefaultRootWindow(connection_), 0, 0, &x, &y, &child);
        return WindowPlace{x, y, attributes.width, attributes.height};
    }

    // Gives the named window the keyboard, as clicking it would.
    void Focus(const std::string& name) const {
        if (std::optional<::Window> window = Find(DefaultRootWindow(connection_), name)) {
            XSetInputFocus(connection_, *window, RevertToParent, CurrentTime);
            XSync(connection_, False);
        }
    }

    // Asks the window manager to maximise the named window, as its title
    // bar's button would (an EWMH request; xdotool has none).
    bool Maximise(const std::string& name) const {
        std::optional<::Window> window = Find(DefaultRootWindow(connection_), name);
        if (!window) return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = *window;
        event.xclient.message_type = XInternAtom(connection_, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add the states
        event.xclient.data.l[1] = long(XInternAtom(connection_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] = long(XInternAtom(connection_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 2;  // asked for by the user
        bool sent = XSendEvent(connection_, DefaultRootWindow(connection_), False,
                               SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
        XSync(connection_, False);
        return sent;
    }

    // What the screen shows now, as packed RGB rows.
    RgbImage Grab() const {
        RgbImage image;
        ::Window root = DefaultRootWindow(connection_);
        XWindowAttributes attributes{};
        XGetWindowAttributes(connection_, root, &attributes);
        XImage* shot = XGetImage(connection_, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (shot == nullptr) return image;
        image.width = attributes.width;
        image.height = attributes.height;
        image.rgb.resize(size_t(image.width) * image.height * 3);
        // The top 8 bits of each channel, whatever its width (10 on a deep-colour screen).
        auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0) return uint8_t(0);
            int shift = 0, bits = 0;
            while (((mask >> shift) & 1) == 0) ++shift;
            while (((mask >> (shift + bits)) & 1) != 0) ++bits;
            unsigned long value = (pixel & mask) >> shift;
            return uint8_t(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
        };
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                unsigned long pixel = XGetPixel(shot, x, y);
                uint8_t* out = &image.rgb[(size_t(y) * image.width + x) * 3];
                out[0] = channel(pixel, shot->red_mask);
                out[1] = channel(pixel, shot->green_mask);
                out[2] = channel(pixel, shot->blue_mask);
            }
        XDestroyImage(shot);
        return image;
    }

private:
    static std::string ReadDisplayNumber(int fd) {
        std::string number;
        pollfd wanted{fd, POLLIN, 0};
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && poll(&wanted, 1, 1000) >= 0) {
            char c = 0;
            if ((wanted.revents & (POLLIN | POLLHUP)) == 0) continue;
            if (read(fd, &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        return number.empty() ? "" : ":" + number;
    }

    // One mode of the given size, its pixel clock chosen for the refresh.
    static std::string Modeline(const std::string& name, int width, int height, double refreshHz) {
        const int hTotal = width + width / 4, vTotal = height + height / 20;
        const double clockMHz = hTotal * vTotal * refreshHz / 1e6;
        std::ostringstream line;
        line << " Modeline \"" << name << "\" " << clockMHz << " " << width << " " << width + 8 << " " << width + 16
             << " " << hTotal << " " << height << " " << height + 1 << " " << height + 4 << " " << vTotal << "\n";
        return line.str();
    }

    // The first monitor on the driver's first output; a second one, if
    // asked for, switched on at the second output right of it.
    std::string WriteDummyConfig(int width, int height, double refreshHz) const {
        const bool second = choice_.secondWidth > 0;
        std::string path = dir_ + "/xorg.conf";
        std::ofstream config(path);
        config << "Section \"Device\"\n Identifier \"dummy\"\n Driver \"dummy\"\n VideoRam 65536\n"
               << (second ? " Option \"Monitor-DUMMY0\" \"monitor\"\n Option \"Monitor-DUMMY1\" \"second\"\n" : "")
               << "EndSection\nSection \"Monitor\"\n Identifier \"monitor\"\n HorizSync 5 - 2000\n"
                  " VertRefresh 5 - 1000\n"
               << Modeline("game", width, height, refreshHz) << (second ? " Option \"PreferredMode\" \"game\"\n" : "")
               << "EndSection\n";
        if (second)
            config << "Section \"Monitor\"\n Identifier \"second\"\n HorizSync 5 - 2000\n VertRefresh 5 - 1000\n"
                   << Modeline("second", choice_.secondWidth, choice_.secondHeight, refreshHz)
                   << " Option \"PreferredMode\" \"second\"\n Option \"RightOf\" \"monitor\"\n"
                      " Option \"Enable\" \"true\"\nEndSection\n";
        config << "Section \"Screen\"\n Identifier \"screen\"\n Device \"dummy\"\n"
                  " Monitor \"monitor\"\n DefaultDepth 24\n SubSection \"Display\"\n  Depth 24\n";
        if (second)
            config << "  Virtual " << width + choice_.secondWidth << " " << std::max(height, choice_.secondHeight)
                   << "\n";
        else
            config << "  Modes \"game\"\n";
        config << " EndSubSection\nEndSection\n";
        return path;
    }

    // Openbox with no key bindings of its own, so every key reaches the
    // program, or with Debian's stock ones, as a user has them.
    void StartWindowManager() {
        wantWindowManager_ = true;
        std::string config = "/etc/xdg/openbox/rc.xml";
        if (!choice_.stockKeyBindings) {
            config = dir_ + "/openbox-rc.xml";
            std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                                     "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><keyboard/><mouse/>"
                                     "</openbox_config>\n";
        }
        std::vector<std::string> env{Env()};
        windowManager_ =
            std::make_unique<Background>("/usr/bin/openbox", std::vector<std::string>{"--config-file", config}, env,
                                         dir_ + "/openbox.out", dir_ + "/openbox.err");
        WaitFor([this] { return HasWindowManager(); }, 30);
    }

    bool HasWindowManager() const {
        Atom check = XInternAtom(connection_, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(connection_, DefaultRootWindow(connection_), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &data);
        if (data != nullptr) XFree(data);
        return count == 1;
    }

    std::optional<::Window> Find(::Window from, const std::string& name) const {
        char* title = nullptr;
        if (XFetchName(connection_, from, &title) && title != nullptr) {
            bool match = name == title;
            XFree(title);
            if (match) return from;
        }
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(connection_, from, &root, &parent, &children, &count)) return std::nullopt;
        std::optional<::Window> found;
        for (unsigned int n = 0; n < count && !found; ++n) found = Find(children[n], name);
        if (children != nullptr) XFree(children);
        return found;
    }

    std::string dir_;
    XChoice choice_;
    std::string display_;
    ::Display* connection_ = nullptr;
    bool wantWindowManager_ = false;
    std::unique_ptr<Background> server_;
    std::unique_ptr<Background> windowManager_;
    std::vector<std::unique_ptr<Background>> programs_;
};

}  // namespace TestSupport
