// Whether the window is made for OpenGL: only where a GPU may draw, and a
// window that is not still shows its frames.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Backends/Sdl/SdlGpu.h"

namespace {

// Sets or clears a variable for the scope, and gives the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

TEST(SdlGpuTest, SoftwareGlRulesTheGpuOutUnlessARendererIsNamed) {
    struct Case {
        const char* name;
        const char* software;  // LIBGL_ALWAYS_SOFTWARE
        const char* driver;    // SDL_RENDER_DRIVER
        bool mayDraw;
    };
    const Case cases[] = {
        {"Mesa told to draw in software", "1", nullptr, false},
        {"a renderer named", "1", "opengl", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable software("LIBGL_ALWAYS_SOFTWARE", c.software);
        ScopedVariable driver("SDL_RENDER_DRIVER", c.driver);
        EXPECT_EQ(Platform::Sdl::GpuMayDraw(), c.mayDraw);
    }
    // "0" does not force software: the answer is the machine's, as without it.
    bool machine = false;
    {
        ScopedVariable software("LIBGL_ALWAYS_SOFTWARE", nullptr);
        ScopedVariable driver("SDL_RENDER_DRIVER", nullptr);
        machine = Platform::Sdl::GpuMayDraw();
    }
    ScopedVariable software("LIBGL_ALWAYS_SOFTWARE", "0");
    ScopedVariable driver("SDL_RENDER_DRIVER", nullptr);
    EXPECT_EQ(Platform::Sdl::GpuMayDraw(), machine);
}

}  // namespace
#endif
