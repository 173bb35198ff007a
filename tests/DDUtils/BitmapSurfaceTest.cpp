/*
 * Loads bitmaps through DDUtils into the surfaces of a headless display and checks their pixels,
 * the messages of failures and what stays allocated. The pixel tests build a picture in memory,
 * save it as a BMP file in a temporary folder, load it and compare it with the picture they began
 * with. One backend and one display object serve a whole test. The fixture's destructor looks at
 * the counts of live bitmaps and device contexts, so each test is a leak test as well.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "DDUtils/DDUtils.h"
#include "Platform/Exception.h"
#include "support/BmpWriter.h"
#include "support/GameWorld.h"

using namespace DDraw;
using TestSupport::BgrPicture;
using TestSupport::PixelAt;

namespace {

// The first value follows the column, the second the row and the third both, so a shifted, flipped
// or mirrored picture shows up as wrong colours. Values are cut to eight bits: at x = 40 the first
// is 280 - 256 = 24. The + 1 keeps the top left pixel from being black.
BgrPicture Gradient(int32_t width, int32_t height) {
    BgrPicture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture.Set(x, y, TestSupport::Bgr{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y + 1)});
    return picture;
}

// Replaces a file that is already there, which the reload test relies on, and closes it before
// returning, so the loader finds it complete.
void Save(const std::string& path, const BgrPicture& picture) {
    TestSupport::BmpFile file = TestSupport::WriteBmp(picture, TestSupport::BmpOptions{});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size());
}

// A display object without the game: just the loader and the surfaces.
class BitmapSurfaceTest : public ::testing::Test {
protected:
    explicit BitmapSurfaceTest(uint32_t redMask = Platform::RedHighMask) : backend(Options(redMask)) {
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        // The bitmap count is global to the process, so it is compared with its value at the start
        // rather than with zero.
        bitmapsBefore = Platform::LiveGdiBitmaps();
    }
    ~BitmapSurfaceTest() override {
        EXPECT_EQ(Platform::LiveGdiBitmaps(), bitmapsBefore) << "a bitmap handle leaked";
        EXPECT_EQ(Platform::LiveGdiDCs(), 0) << "a device context leaked";
        // Released here in the body, while the backend it was created on still exists: the members
        // are destroyed only after this. Resources are cleared too, or a later test could find one
        // by its name.
        dd->Release();
        Platform::ClearBitmapResources();
    }
    // Static because it is called in the constructor's initializer list, before the object is
    // complete.
    static Platform::HeadlessOptions Options(uint32_t redMask) {
        Platform::HeadlessOptions options = TestSupport::QuietOptions();
        options.redMask = redMask;
        return options;
    }
    // Text in place of an exception: an action that throws nothing gives "(no error)", which then
    // fails the comparison readably. Other exception types pass through to the test framework.
    std::string Message(const std::function<void()>& action) {
        try {
            action();
        } catch (const Platform::Exception& error) {
            return error.Message;
        }
        return "(no error)";
    }

    TestSupport::TempDir dir;
    Platform::HeadlessBackend backend;
    // Must stay below backend: members are built in this order, so the backend exists before it is
    // installed and outlives the installation. Both are ready when the constructor's body creates
    // dd.
    Platform::ScopedBackends installed{nullptr, &backend};
    IDirectDraw* dd = nullptr;
    int bitmapsBefore = 0;
};

TEST_F(BitmapSurfaceTest, LoadedSurfaceHoldsTheFilesPixelsInTheDisplaysByteOrder) {
    for (uint32_t redMask : {Platform::RedHighMask, Platform::RedLowMask}) {
        SCOPED_TRACE(redMask);
        Platform::HeadlessBackend display(Options(redMask));
        // Stands in for the fixture's backend during this round only. The display object is
        // therefore created anew, and released before the round ends.
        Platform::ScopedBackends installedHere(nullptr, &display);
        IDirectDraw* own = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &own, nullptr), DD_OK);
        BgrPicture picture = Gradient(640, 480);
        Save(dir.File("pic.bmp"), picture);
        // With 0, 0 the surface takes its size from the bitmap, as the two checks below confirm.
        IDirectDrawSurface* surface = DDUtils::LoadBitmapSurface(own, dir.File("pic.bmp"), 0, 0);
        ASSERT_EQ(surface->Width(), 640);
        ASSERT_EQ(surface->Height(), 480);
        for (int32_t y = 0; y < 480; y += 7)
            for (int32_t x = 0; x < 640; x += 3) {
                TestSupport::Bgr want = picture.At(x, y);
                TestSupport::Pixel got = PixelAt(surface, x, y);
                // With RedHighMask red is the third byte of a pixel and blue the first; with
                // RedLowMask they change places. Green is the middle byte in both.
                uint8_t red = redMask == Platform::RedHighMask ? got.b2 : got.b0;
                uint8_t blue = redMask == Platform::RedHighMask ? got.b0 : got.b2;
                ASSERT_EQ(red, want.Red);
                ASSERT_EQ(got.b1, want.Green);
                ASSERT_EQ(blue, want.Blue);
            }
        own->Release();
    }
}

TEST_F(BitmapSurfaceTest, ReloadStretchesANewSizeOverTheOldSurface) {
    Save(dir.File("pic.bmp"), Gradient(4, 4));
    IDirectDrawSurface* surface = DDUtils::LoadBitmapSurface(dd, dir.File("pic.bmp"), 0, 0);
    BgrPicture small = Gradient(2, 2);
    Save(dir.File("pic.bmp"), small);
    // The surface keeps its 4 x 4 size, so each pixel of the 2 x 2 file covers a block of 2 x 2.
    // Pixel (3, 3) comes from (1, 1), and (2, 1) from (1, 0).
    DDUtils::ReloadBitmapSurface(surface, dir.File("pic.bmp"));
    EXPECT_EQ(surface->Width(), 4);
    EXPECT_EQ(PixelAt(surface, 3, 3).b0, small.At(1, 1).Blue);
    EXPECT_EQ(PixelAt(surface, 2, 1).b1, small.At(1, 0).Green);
}

TEST_F(BitmapSurfaceTest, SourceCornerInsideTheBitmapStillFillsTheSurface) {
    BgrPicture picture = Gradient(6, 6);
    Save(dir.File("pic.bmp"), picture);
    IDirectDrawSurface* surface = DDUtils::LoadBitmapSurface(dd, dir.File("pic.bmp"), 0, 0);
    Platform::HBITMAP bitmap =
        Platform::LoadImageA(0, dir.File("pic.bmp").c_str(), Platform::IMAGE_BITMAP, 0, 0, Platform::LR_LOADFROMFILE);
    // The 3 x 3 pixels from corner (2, 3) are doubled to fill 6 x 6. Surface pixel (5, 5) is
    // source pixel (2, 2) of that part, which is (4, 5) in the picture.
    DDUtils::DDCopyBitmap(surface, bitmap, 2, 3, 3, 3);
    // DDCopyBitmap leaves the handle to its caller. Left alive, it would fail the count in the
    // destructor.
    Platform::DeleteObject(bitmap);
    EXPECT_EQ(PixelAt(surface, 0, 0).b0, picture.At(2, 3).Blue);
    EXPECT_EQ(PixelAt(surface, 5, 5).b0, picture.At(4, 5).Blue);
}

TEST_F(BitmapSurfaceTest, AResourceOfTheSameNameWinsOverTheFile) {
    BgrPicture picture = Gradient(3, 2);
    TestSupport::BmpFile file = TestSupport::WriteBmp(picture, TestSupport::BmpOptions{});
    Platform::AddBitmapResource("Test9.BMP", file.Bytes);
    // An unchanged count after the load shows that no file was read; the width alone would not
    // tell where the picture came from.
    int filesBefore = Platform::GdiFilesRead();
    IDirectDrawSurface* surface = DDUtils::LoadBitmapSurface(dd, "Test9.BMP", 0, 0);
    EXPECT_EQ(surface->Width(), 3);
    EXPECT_EQ(Platform::GdiFilesRead(), filesBefore);
}

TEST_F(BitmapSurfaceTest, FailuresRaiseTheirMessagesAndFreeEverything) {
    Save(dir.File("pic.bmp"), Gradient(4, 4));
    // The path is data: percent signs must come out unchanged.
    std::string odd = dir.File("no %s such %d.BMP");
    EXPECT_EQ(Message([&] { DDUtils::LoadBitmapSurface(dd, odd, 0, 0); }), "Unable to load bitmap " + odd);
    // The file is loaded before the surface is looked at, so a missing file is reported even for a
    // null surface. It takes a good file, as in the next check, to reach the complaint about the
    // parameters.
    EXPECT_EQ(Message([&] { DDUtils::ReloadBitmapSurface(nullptr, odd); }), "Unable to load bitmap " + odd);
    EXPECT_EQ(Message([&] { DDUtils::ReloadBitmapSurface(nullptr, dir.File("pic.bmp")); }),
              "Invalid parameters for DDCopyBitmap");

    backend.Faults()->Add({DDCall::GetDC, 1, 0, 1, DDERR_GENERIC});
    // GetDC fails when the surface already exists. The caller gets an exception and no pointer, so
    // only LoadBitmapSurface can release it.
    size_t before = dd->LiveSurfaces();
    EXPECT_EQ(Message([&] { DDUtils::LoadBitmapSurface(dd, dir.File("pic.bmp"), 0, 0); }),
              "GetDC failed for DirectDraw surface");
    EXPECT_EQ(dd->LiveSurfaces(), before) << "the surface nobody receives is released";

    // The bitmap is loaded by now, since it gives the surface its size. Its handle must be freed
    // on this way out too, which the destructor checks.
    backend.Faults()->Add({DDCall::CreateSurface, 1, 1, 1, DDERR_OUTOFMEMORY});
    EXPECT_EQ(Message([&] { DDUtils::LoadBitmapSurface(dd, dir.File("pic.bmp"), 0, 0); }), "CreateSurface failed");
}

}  // namespace

namespace {

TEST_F(BitmapSurfaceTest, FilesThatAreNoBitmapsGiveTheMessageWithTheirPath) {
    struct Case {
        const char* name;
        // Puts the bad file at the given path; for the missing file it does nothing.
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"an empty file", [](const std::string& p) { std::ofstream(p, std::ios::binary); }},
        {"a text file", [](const std::string& p) { std::ofstream(p) << "not a picture\n"; }},
        {"pixel data cut short",
         [](const std::string& p) {
             TestSupport::BmpFile file = TestSupport::WriteBmp(Gradient(8, 8), TestSupport::BmpOptions{});
             // The start of the file stays intact and 30 bytes go from the end, where a BMP keeps
             // its pixels. The loader has to notice the shortage rather than show part of a
             // picture.
             file.Truncate(file.Bytes.size() - 30);
             std::ofstream(p, std::ios::binary)
                 .write(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size());
         }},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a missing file", [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File(std::string(c.name) + ".BMP");
        c.make(path);
        EXPECT_EQ(Message([&] { DDUtils::LoadBitmapSurface(dd, path, 0, 0); }), "Unable to load bitmap " + path);
    }
}

TEST_F(BitmapSurfaceTest, AFileWithoutReadPermissionGivesTheMessage) {
    std::string path = dir.File("locked.BMP");
    Save(path, Gradient(4, 4));
    // The temporary folder can still be removed afterwards: deleting a file needs rights on its
    // folder, not on the file.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Tries the file itself instead of asking for the user, so it covers whatever lets the process
    // read in spite of the permissions.
    if (std::ifstream(path).good()) GTEST_SKIP() << "running as root: permissions do not apply";
    EXPECT_EQ(Message([&] { DDUtils::LoadBitmapSurface(dd, path, 0, 0); }), "Unable to load bitmap " + path);
}

}  // namespace
