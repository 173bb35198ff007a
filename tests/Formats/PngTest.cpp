// PNG captures: the pixels come back exactly, the files are compressed, and
// every way a picture cannot be written is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "Formats/Png.h"
#include "Run/Capture.h"
#include "support/GameWorld.h"
#include "support/PngReader.h"
#include "support/Process.h"

namespace {

using TestSupport::DecodePng;
using TestSupport::TempDir;

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(PngTest, ACapturedFrameDecodesToTheShownFrameAtAFractionOfItsRawSize) {
    TempDir captures;
    TestSupport::GameWorld world;
    // Frame 40 is the one frame asked for; its number, padded to six digits, becomes the file name
    // 000040.png.
    Run::CapturingDisplay capture(world.backend, captures.Path(), {40});
    Platform::ScopedBackends installed(&world.backend, &capture);
    world.Start();
    world.Frames(39);  // ship, enemy and its bullets over the background
    // The number is set after 39 frames and before the fortieth, so the capture takes the very
    // frame that LastFrameRgb returns below.
    capture.SetFrame(40);
    world.Frames(1);
    std::string file = TestSupport::ReadText(captures.File("000040.png"));
    std::optional<TestSupport::RgbImage> shot = DecodePng(file);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 640);
    ASSERT_EQ(shot->height, 480);
    EXPECT_TRUE(shot->rgb == world.backend.LastFrameRgb());
#ifdef LUMARIS_TESTS_HAVE_LIBPNG  // without libpng the pictures are stored uncompressed
    // The raw picture is 640 * 480 * 3 = 921600 bytes, so the file has to stay under 460800.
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
        // Rows are packed with no padding: the 3 x 2 picture has rows of 9 bytes and 18 bytes in
        // all.
        std::vector<uint8_t> rgb(static_cast<size_t>(c.width) * c.height * 3);
        uint32_t state = 12345;
        // A fixed seed gives the same bytes on every run. The unsigned product wraps by
        // definition, and the top eight bits are taken because the low bits of such a generator
        // repeat after short periods.
        for (uint8_t& byte : rgb) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
        // The first pixel becomes black and the last white, so both extremes occur. The single
        // pixel is left out: its three bytes are both the first and the last, and the second fill
        // would undo the first.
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
    // Four pixels with alpha 255, 128, 0 and 1. The third is fully transparent yet blue, so an
    // encoder that dropped or scaled colours by their alpha would be noticed.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 1};
    std::optional<std::vector<uint8_t>> png = Platform::EncodeRgbaPng(2, 2, rgba);
    ASSERT_TRUE(png);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
    // The format is what libpng found in the file. Leaving it as it is makes the read below return
    // the stored channels without a conversion that could hide a lost alpha.
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is the layout of the source bytes.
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
    // The first and third cases bring the byte count their size calls for (100000 * 1 * 3 =
    // 300000), so only the size can be refused. The last has a good size and is one byte short of
    // 2 * 2 * 3 = 12.
    for (const Case& c : {Case{0, 1, 0, "bad picture size 0 x 1"}, Case{1, -1, 3, "bad picture size 1 x -1"},
                          Case{100000, 1, 300000, "bad picture size 100000 x 1"},
                          Case{2, 2, 11, "picture has 11 bytes, expected 12"}}) {
        std::string reason;
        EXPECT_FALSE(Platform::EncodePng(c.width, c.height, std::vector<uint8_t>(c.bytes), &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

// Incompressible, so more than any buffer reaches the disk.
std::vector<uint8_t> Noise(size_t bytes) {
    std::vector<uint8_t> noise(bytes);
    // The same generator as above with a fixed seed, so two calls for the same size return equal
    // bytes.
    uint32_t state = 1;
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return noise;
}

// Lists one level of the folder: files, folders and links alike. The directory iterator promises
// no order, so the names are sorted before they are compared with a written list.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32  // permissions, /dev/full and the C library's reasons are POSIX's
TEST(PngTest, AFileThatCannotBeWrittenIsReportedAndNotLeftBehind) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("locked"));
    std::filesystem::create_directory(dir.File("sub"));
    // Mode 0500 lets the owner list and enter the folder but create nothing in it. Reading stays
    // allowed because the test looks inside it at the end.
    chmod(dir.File("locked").c_str(), 0500);
    const bool root = geteuid() == 0;  // root writes into read-only directories
    struct Case {
        std::string path;
        const char* reason;
    };
    // The first path lacks its parent folder, while the second is itself a folder that exists.
    std::vector<Case> cases = {{dir.File("missing/1.png"), "No such file or directory"},
                               {dir.File("sub"), "Is a directory"},
                               // Not replaced, even by root: a device is not a picture's to take.
                               {"/dev/full", "not a regular file"}};
    if (!root) cases.push_back({dir.File("locked/1.png"), "Permission denied"});
    // The size matches the 640 x 480 passed below, so a refusal comes from the path and not from
    // the picture.
    const std::vector<uint8_t> noise = Noise(640 * 480 * 3);
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(Platform::WritePng(c.path, 640, 480, noise, &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device is never replaced";
    // This also shows that the parent folder "missing" was not created on the way. Names does not
    // descend, so the two folders are checked on their own below.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"locked", "sub"})) << "no temporary file is left";
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("locked")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("sub")));
}
#endif

// What stands under the name, a file or a link, is replaced by the whole
// picture; a link is not followed.
TEST(PngTest, APictureReplacesTheFileUnderItsNameWithoutWritingThroughIt) {
    TempDir dir;
    const std::vector<uint8_t> rgb = Noise(64 * 48 * 3);
    TestSupport::WriteText(dir.File("old.png"), "an older picture");
    TestSupport::WriteText(dir.File("elsewhere"), "a file the link leads to");
    // The list serves twice: as the names to write and as the folder's expected content. It must
    // therefore stay sorted and include "elsewhere", which is only the link's target and is
    // skipped in the loop. Nothing exists under new.png beforehand.
    std::vector<std::string> names = {"elsewhere", "new.png", "old.png"};
#ifndef _WIN32  // symbolic links need a privilege there
    std::filesystem::create_symlink(dir.File("elsewhere"), dir.File("link.png"));
    // Its target does not exist, so a write that followed the link would create "nowhere".
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dangling.png"));
    names = {"dangling.png", "elsewhere", "link.png", "new.png", "old.png"};
#endif
    for (const std::string& name : names) {
        if (name == "elsewhere") continue;
        SCOPED_TRACE(name);
        std::string reason;
        ASSERT_TRUE(Platform::WritePng(dir.File(name), 64, 48, rgb, &reason)) << reason;
        // This asks about the name itself and not what it leads to, so it fails if the link was
        // kept and its target written.
        EXPECT_FALSE(std::filesystem::is_symlink(dir.File(name)));
        std::optional<TestSupport::RgbImage> back = DecodePng(TestSupport::ReadText(dir.File(name)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->rgb, rgb);
    }
    EXPECT_EQ(TestSupport::ReadText(dir.File("elsewhere")), "a file the link leads to");
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
    EXPECT_EQ(Names(dir.Path()), names) << "no temporary file is left";
}

}  // namespace
