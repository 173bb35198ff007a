// The box of text over the picture, drawn with the real font: a saved
// screenshot's long path is broken into lines that all fit the picture.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include <SDL.h>

#include <string>

#include "Backends/Sdl/SdlText.h"

namespace {

TEST(SdlTextTest, ALongPathFitsThePictureOnLinesOfItsOwn) {
    Platform::Sdl::TextBox box;
    SDL_Surface* oneLine = box.Render("Paused", 640);
    ASSERT_NE(oneLine, nullptr) << "no font at " << Platform::Sdl::TextFontPath;
    const int lineHeight = oneLine->h;

    const std::string path = "/home/alexandra-konstantinopoulou/Pictures/lumaris-20270103-195904-12.png";
    SDL_Surface* notice = box.Render("Paused\nScreenshot saved to " + path, 640);
    ASSERT_NE(notice, nullptr);
    EXPECT_LE(notice->w, 640);
    EXPECT_GE(notice->h, 2 * lineHeight) << "the path needs two lines of its own at least";

    // The same text for a narrower picture is drawn again, narrower.
    const unsigned generation = box.Generation();
    SDL_Surface* narrow = box.Render("Paused\nScreenshot saved to " + path, 320);
    ASSERT_NE(narrow, nullptr);
    EXPECT_NE(box.Generation(), generation);
    EXPECT_LE(narrow->w, 320);
}

}  // namespace
#endif
