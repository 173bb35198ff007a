// PNG captures: the pixels come back exactly, the files are compressed, and
// every way a picture cannot be written is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Formats/Png.h"
#include "Run/Capture.h"
#include "support/GameWorld.h"
#include "support/PngReader.h"
#include "support/Process.h"

namespace {

using TestSupport::DecodePng;
using TestSupport::TempDir;

// Sends pictures through the PNG encoders and reads them back to compare each byte, then checks
// the reasons given when a picture is refused or its file cannot be written. The first test takes
// its picture from a running game, through a display that captures chosen frames; the others make
// their own pixels and call the encoders or WritePng directly. AsText only bridges the encoder's
// byte vector and the reader's string.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(PngTest, ACapturedFrameDecodesToTheShownFrameAtAFractionOfItsRawSize) {
    TempDir captures;
    TestSupport::GameWorld world;
    // The capture wraps the world's own display, so the same frame reaches both the file and
    // LastFrameRgb. Declared after the world, it is destroyed before it, which is why the forms
    // are destroyed by hand at the end.
    Run::CapturingDisplay capture(world.backend, captures.Path(), {40});
    Platform::ScopedBackends installed(&world.backend, &capture);
    world.Start();
    world.Frames(39);  // ship, enemy and its bullets over the background
    // The frame number is set before the frame runs: 39 frames have passed, so the next one is
    // number 40 and lands in 000040.png.
    capture.SetFrame(40);
    world.Frames(1);
    std::string file = TestSupport::ReadText(captures.File("000040.png"));
    std::optional<TestSupport::RgbImage> shot = DecodePng(file);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 640);
    ASSERT_EQ(shot->height, 480);
    EXPECT_TRUE(shot->rgb == world.backend.LastFrameRgb());
#ifdef LUMARIS_TESTS_HAVE_LIBPNG  // without libpng the pictures are stored uncompressed
    // The raw picture is 640 * 480 * 3 = 921,600 bytes, so the file must stay under 460,800.
    EXPECT_LT(file.size(), shot->rgb.size() / 2) << "stored, not compressed";
#endif
    // The display object goes while the capture it was made on still exists.
    world.application->DestroyForms();
}

TEST(PngTest, PicturesOfAnyShapeAndContentComeBackExactly) {
    struct Case {
        const char* what;
        int32_t width, height;
    };
    for (const Case& c :
         {Case{"one pixel", 1, 1}, Case{"odd width", 3, 2}, Case{"one tall column", 1, 300}, Case{"noise", 97, 31}}) {
        // The cast comes first so that the whole product is computed as size_t; 97 x 31 gives
        // 9,021 bytes.
        std::vector<uint8_t> rgb(static_cast<size_t>(c.width) * c.height * 3);
        uint32_t state = 12345;
        // A linear congruential generator with a fixed seed gives the same noise on each run. The
        // top byte is taken because the low bits of such a generator repeat after short periods.
        for (uint8_t& byte : rgb) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
        // Puts both extremes into the picture, a black first pixel and a white last one. That
        // needs two pixels, so the 1 x 1 case keeps its noise.
        if (rgb.size() >= 6) std::fill(rgb.begin(), rgb.begin() + 3, 0), std::fill(rgb.end() - 3, rgb.end(), 255);
        std::optional<std::vector<uint8_t>> png = Platform::EncodePng(c.width, c.height, rgb);
        ASSERT_TRUE(png) << c.what;
        std::optional<TestSupport::RgbImage> back = DecodePng(AsText(*png));
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->width, c.width) << c.what;
        EXPECT_EQ(back->height, c.height) << c.what;
        EXPECT_TRUE(back->rgb == rgb) << c.what;
    }
}

#ifdef LUMARIS_TESTS_HAVE_LIBPNG  // the reader without libpng knows RGB only
TEST(PngTest, ARgbaPictureKeepsItsAlpha) {
    // Four pixels with alpha 255, 128, 0 and 1. The colours under alpha 0 and 1 would be lost if
    // the encoder multiplied them by alpha.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 1};
    std::optional<std::vector<uint8_t>> png = Platform::EncodeRgbaPng(2, 2, rgba);
    ASSERT_TRUE(png);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    // The format is left as the file declares it, so libpng converts nothing; a row stride of 0
    // means tightly packed rows.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgba);
}
#endif

TEST(PngTest, MalformedPicturesAreRefusedWithAReason) {
    struct Case {
        int32_t width, height;
        size_t bytes;
        const char* reason;
    };
    // 0 x 1 with 0 bytes and 100000 x 1 with 300000 have matching byte counts, so only the size
    // can be the reason. 2 x 2 is a good size but needs 2 * 2 * 3 = 12 bytes.
    for (const Case& c : {Case{0, 1, 0, "bad picture size 0 x 1"}, Case{1, -1, 3, "bad picture size 1 x -1"},
                          Case{100000, 1, 300000, "bad picture size 100000 x 1"},
                          Case{2, 2, 11, "picture has 11 bytes, expected 12"}}) {
        std::string reason;
        EXPECT_FALSE(Platform::EncodePng(c.width, c.height, std::vector<uint8_t>(c.bytes), &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

#ifndef _WIN32  // permissions, /dev/full and the C library's reasons are POSIX's
TEST(PngTest, AFileThatCannotBeWrittenIsReportedAndNotLeftBehind) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("locked"));
    // Mode 0500 lets the owner list and enter the directory but not create files in it, so
    // is_empty can still look inside at the end.
    chmod(dir.File("locked").c_str(), 0500);
    const bool root = geteuid() == 0;  // root writes into read-only directories
    struct Case {
        std::string path;
        const char* reason;
    };
    // Missing directories and folders fail on opening, while /dev/full opens normally and fails
    // only when data is written out.
    std::vector<Case> cases = {{dir.File("missing/1.png"), "No such file or directory"},
                               {dir.Path(), "Is a directory"},
                               {"/dev/full", "No space left on device"}};
    if (!root) cases.push_back({dir.File("locked/1.png"), "Permission denied"});
    const std::vector<uint8_t> noise = [] {
        std::vector<uint8_t> bytes(640 * 480 * 3);
        uint32_t state = 1;
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
        return bytes;  // incompressible, so more than any stdio buffer reaches the disk
    }();
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(Platform::WritePng(c.path, 640, 480, noise, &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never removed";
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("locked")));
}
#endif

}  // namespace
