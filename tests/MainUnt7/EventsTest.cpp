/*
 * Drives the game form through errors, minimising, restoring, repaints and lost surfaces on a
 * headless backend, and judges the outcome by its event log and by counts of frames, file reads
 * and bitmap copies. The fixture's tests start from a running form and post messages that the
 * application handles one at a time. The others build their own world, because they change files
 * or add faults first or run the whole program. The read and copy counters keep running, so the
 * tests compare differences.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "Formats/BmpDecoder.h"
#include "Platform/Exception.h"
#include "Platform/Gdi.h"
#include "Run/Program.h"
#include "support/GameWorld.h"

using namespace DDraw;
using Platform::HeadlessEvent;
using TestSupport::GameWorld;

namespace {

class EventsTest : public ::testing::Test {
protected:
    EventsTest() : basic(world.Start()) { world.backend.EndInput(); }
    // Hands the exception straight to the application's handler with the form as sender, so
    // nothing is thrown through the test itself.
    void RaiseInAHandler(const std::string& message) {
        world.application->HandleException(&basic, Platform::Exception(message));
    }
    // The constructor binds basic to what world.Start() returns, so world has to stay declared
    // before it.
    GameWorld world;
    MainUnt7::TBasic& basic;
};

TEST_F(EventsTest, AnErrorBeepsThenShowsTheDialogWithTheFrameLoopPaused) {
    // Starts as true so that the test also fails if the dialog callback is never called.
    bool hooksDuringDialog = true;
    world.backend.OnDialog = [&](const HeadlessEvent&) {
        hooksDuringDialog = bool(world.application->OnIdle) || bool(world.application->OnMessage) || basic.Active;
    };
    RaiseInAHandler("Something failed");
    const auto& events = world.backend.Events();
    // The exact count also shows that start-up logged no event of its own, which the indexes below
    // rely on.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, HeadlessEvent::Beep);
    EXPECT_EQ(events[1].kind, HeadlessEvent::Desktop) << "the dialog is shown over the desktop";
    EXPECT_EQ(events[2].kind, HeadlessEvent::Dialog);
    EXPECT_EQ(events[2].title, "Error");
    EXPECT_EQ(events[2].text, "Something failed") << "no full stop is added";
    EXPECT_FALSE(hooksDuringDialog);
    EXPECT_TRUE(basic.Active);
    EXPECT_TRUE(world.application->OnIdle);
}

// The handler has to put back the state it found; switching the loop on after every dialog would
// fail here.
TEST_F(EventsTest, AnErrorWhileStoppedLeavesTheLoopStopped) {
    basic.SetActive(false);
    RaiseInAHandler("x");
    EXPECT_FALSE(basic.Active);
    EXPECT_FALSE(world.application->OnIdle);
}

TEST_F(EventsTest, AnErrorWhileLockedUnlocksForTheDialogAndLocksAgain) {
    ASSERT_TRUE(basic.LockBack());
    bool lockedDuringDialog = true;
    // Both the form's own flag and the surface's lock are looked at, since either could be left
    // behind without the other.
    world.backend.OnDialog = [&](const HeadlessEvent&) {
        lockedDuringDialog = basic.Locked || basic.BackBuffer()->IsLocked();
    };
    RaiseInAHandler("x");
    EXPECT_FALSE(lockedDuringDialog);
    EXPECT_TRUE(basic.Locked);
    EXPECT_TRUE(basic.BackBuffer()->IsLocked());
    // The error left the lock as the test had taken it, so the test gives it back before the world
    // goes.
    basic.UnlockBack();
}

TEST_F(EventsTest, MinimiseStopsFramesAndRestoreResumesWhatRan) {
    struct Case {
        const char* name;
        bool runningBefore;
    };
    // Both rounds use the same form, so the second also shows that the "running" remembered in the
    // first is not used again.
    for (const Case& c : {Case{"running", true}, Case{"stopped", false}}) {
        SCOPED_TRACE(c.name);
        basic.SetActive(c.runningBefore);
        world.backend.PostMessage({Platform::WM_SIZE, Platform::SIZE_MINIMIZED, 0, basic.Handle()});
        world.application->HandleMessage();
        EXPECT_FALSE(basic.Active);
        // Counted only after the minimise message is handled, because a running form may still
        // draw a frame for that message.
        uint32_t frames = basic.FrameCount;
        // A mouse move changes nothing about the window, but handling it would draw a frame if the
        // per-message hook were still set.
        world.backend.PostMessage({Platform::WM_MOUSEMOVE, 0, 0, basic.Handle()});
        world.application->HandleMessage();
        EXPECT_EQ(basic.FrameCount, frames) << "no frame while minimised";
        world.backend.PostMessage({Platform::WM_SIZE, Platform::SIZE_RESTORED, 0, basic.Handle()});
        world.application->HandleMessage();
        EXPECT_EQ(basic.Active, c.runningBefore);
    }
}

TEST_F(EventsTest, RestoreBeforeAnyMinimiseStopsTheFrames) {
    // Called directly, with no minimise before it to note that the frames were running, so the
    // form takes them as stopped.
    basic.FormOnRestore(&basic);
    EXPECT_FALSE(basic.Active);
}

TEST_F(EventsTest, ARestoreAfterALossRecoversOnTheNextFrame) {
    world.backend.PostMessage({Platform::WM_SIZE, Platform::SIZE_MINIMIZED, 0, basic.Handle()});
    world.application->HandleMessage();
    // The display is lost and regained while the form is minimised, so no frame runs in between to
    // notice it.
    world.backend.LoseDisplay();
    world.backend.RegainDisplay();
    world.backend.PostMessage({Platform::WM_SIZE, Platform::SIZE_RESTORED, 0, basic.Handle()});
    world.application->HandleMessage();
    // Read after the restore message, so that only what the idle frame loads is counted.
    int files = Platform::GdiFilesRead();
    world.application->HandleMessage();  // an idle frame
    EXPECT_EQ(Platform::GdiFilesRead() - files, 2) << "both bitmaps reloaded";
    // One frame ran for the minimise message itself, before it was handled.
    EXPECT_EQ(world.backend.Presents(), 2);
}

TEST_F(EventsTest, EveryRepaintReloadsBothBitmaps) {
    // The form is stopped before the paint message, so no frame adds reads of its own and the
    // difference of 2 is one read for each bitmap.
    int files = Platform::GdiFilesRead();
    basic.SetActive(false);
    world.backend.PostMessage({Platform::WM_PAINT, 0, 0, basic.Handle()});
    world.application->HandleMessage();
    EXPECT_EQ(Platform::GdiFilesRead() - files, 2);
}

// Whether the surface holds the picture of the file, in the display's order.
bool HoldsFile(const IDirectDrawSurface* surface, const std::string& path, bool redLow) {
    std::optional<std::vector<uint8_t>> file = Platform::ReadWholeFile(path);
    std::optional<Platform::DecodedBitmap> picture = file ? Platform::DecodeBmp(*file) : std::nullopt;
    // A file that is missing, does not decode or differs in size counts as not held, so the loops
    // below stay within both pictures.
    if (!picture || picture->Width != surface->Width() || picture->Height != surface->Height()) return false;
    for (int32_t y = 0; y < picture->Height; ++y)
        for (int32_t x = 0; x < picture->Width; ++x) {
            // The decoded picture is packed, while the surface's rows are Pitch() bytes apart. In
            // a picture 640 wide, pixel (2, 1) is at byte (640 + 2) * 3 = 1926 here and at Pitch()
            // + 6 in the surface.
            const uint8_t* want = picture->Pixels.data() + (static_cast<size_t>(y) * picture->Width + x) * 3;
            const uint8_t* got = surface->Pixels() + static_cast<ptrdiff_t>(y) * surface->Pitch() + x * 3;
            // With redLow the outer two bytes trade places: the surface's first byte must equal
            // the picture's third. The middle byte, green, is the same in both orders.
            if (got[0] != want[redLow ? 2 : 0] || got[1] != want[1] || got[2] != want[redLow ? 0 : 2]) return false;
        }
    return true;
}

// A repaint reads both files again but copies into a surface only what it
// does not hold already: whatever happened since, both hold their files after.
TEST(EventsRepaintTest, ARepaintCopiesOnlyTheBitmapsTheSurfacesNoLongerHold) {
    struct Case {
        const char* what;
        std::function<void(GameWorld&)> before;
        int copies;
    };
    auto throughALock = [](IDirectDrawSurface* surface, bool write) {
        DDSURFACEDESC desc;
        // DirectDraw requires the size to be filled in before the call.
        desc.dwSize = DDSURFACEDESC_SIZE;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        // Row 7 of the surface; byte 30 in it is the first byte of pixel 10, at three bytes a
        // pixel.
        auto* row = static_cast<uint8_t*>(desc.lpSurface) + 7 * desc.lPitch;
        // Adding one changes the byte whatever it was, since 255 wraps to 0.
        if (write) row[30] = static_cast<uint8_t>(row[30] + 1);
        surface->Unlock(desc.lpSurface);
    };
    const Case cases[] = {
        {"nothing since start-up, where the light stamp only read the sprite sheet", [](GameWorld&) {}, 0},
        {"the sprite sheet only read through a lock",
         [&](GameWorld& world) { throughALock(world.Basic().SpriteSurface(), false); }, 0},
        {"the sprite sheet written through a lock",
         [&](GameWorld& world) { throughALock(world.Basic().SpriteSurface(), true); }, 1},
        {"a blit onto the background",
         [](GameWorld& world) {
             const RECT ship{0, 0, 16, 16};
             ASSERT_EQ(world.Basic().BackgroundSurface()->BltFast(5, 5, world.Basic().SpriteSurface(), &ship,
                                                                  DDBLTFAST_NOCOLORKEY),
                       DD_OK);
         },
         1},
        {"the background's file changed",
         [](GameWorld& world) {
             std::optional<std::vector<uint8_t>> file = Platform::ReadWholeFile(world.BitmapFile(2));
             ASSERT_TRUE(file);
             // Here the surface is untouched and the file differs, so a check that only watched
             // writes to the surface would miss it.
             file->back() = static_cast<uint8_t>(file->back() + 1);  // a pixel of the last row stored
             TestSupport::WriteText(world.BitmapFile(2), std::string(file->begin(), file->end()));
         },
         1},
        {"both surfaces lost, then restored by a frame with their reload",
         [](GameWorld& world) {
             world.backend.LoseDisplay();
             world.backend.RegainDisplay();
             // This frame reloads both bitmaps before the counters are read, so the repaint finds
             // nothing left to copy.
             world.Frames(1);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so that a changed file or surface does not reach the next
        // one.
        GameWorld world;
        MainUnt7::TBasic& basic = world.Start();
        world.Frames(2);
        c.before(world);
        const int files = Platform::GdiFilesRead(), copies = Platform::GdiStretchesWritten();
        // Called directly and not through a message, which could run a frame whose own loading
        // would be counted too.
        basic.FormPaint(&basic);
        EXPECT_EQ(Platform::GdiFilesRead() - files, 2) << "both files are read";
        EXPECT_EQ(Platform::GdiStretchesWritten() - copies, c.copies);
        // Checked even where no copy is expected: a skipped copy is right only if the surface
        // already equals its file.
        EXPECT_TRUE(HoldsFile(basic.SpriteSurface(), world.BitmapFile(1), basic.SwapRB));
        EXPECT_TRUE(HoldsFile(basic.BackgroundSurface(), world.BitmapFile(2), basic.SwapRB));
    }
}

TEST(EventsWithoutDisplayTest, RepaintWithoutADisplayObjectDoesNothing) {
    GameWorld world;
    // Added before Start, so that creating the display object fails during start-up.
    world.Faults().Add({DDCall::DirectDrawCreate, 1, 0, 1, DDERR_GENERIC});
    MainUnt7::TBasic& basic = world.Start();
    int files = Platform::GdiFilesRead();
    basic.FormPaint(&basic);
    EXPECT_EQ(Platform::GdiFilesRead(), files);
}

TEST(EventsWithoutDisplayTest, AMissingBackgroundIsShownAgainOnRepaintAndEscStillCloses) {
    GameWorld world;
    std::filesystem::remove(world.BitmapFile(2));
    world.Start();
    int handled = 0;
    while (!world.application->Stopped() && handled++ < 20) world.application->HandleMessage();
    EXPECT_TRUE(world.application->Stopped()) << "the headless run ends as Esc would";
    std::vector<std::string> dialogs;
    for (const HeadlessEvent& event : world.backend.Events())
        if (event.kind == HeadlessEvent::Dialog) dialogs.push_back(event.text);
    std::string message = "Unable to load bitmap " + world.BitmapFile(2);
    EXPECT_EQ(dialogs, (std::vector<std::string>{message, message})) << "at start-up, then on the first repaint";
}

// A whole run, in this process: the first frame runs from the per-message
// hook (the new window's paint is queued); later frames from the idle hook.
int RunWithReloadFailure(uint64_t lossAtBlit, Platform::HeadlessBackend& backend) {
    backend.Faults()->Add({DDCall::BltFast, lossAtBlit, 0, 1, DD_OK, true, 0});
    // Start-up takes the first two, one for each bitmap.
    backend.Faults()->Add({DDCall::GetDC, 3, 0, 1, DDERR_GENERIC});  // the first reload's
    Run::Options options;
    options.display = Run::DisplayMode::Headless;
    options.frames = 10;
    TestSupport::TempDir dir;
    for (const char* name : {"Test1.BMP", "Test2.BMP"})
        std::filesystem::copy_file(std::string(LUMARIS_BIN_DIR) + "/" + name, dir.File(name));
    // The scene outlives a run, so it is reset before this one and again after it for the next
    // test.
    TestSupport::ResetScene();
    int status = Run::RunProgram(options, nullptr, {&backend, &backend}, dir.File("lumaris"));
    TestSupport::ResetScene();
    return status;
}

// The same reload error ends differently by hook. In the idle frame the application shows it in a
// dialog and goes on; in the frame run for a message it ends the program and goes to standard
// error, with a full stop added. Both runs return status 1.
TEST(EventsWithoutDisplayTest, AReloadErrorInAFrameOfEachHook) {
    // The paint of the new window is dispatched after frame 1; frame 2 is idle.
    Platform::HeadlessBackend idle(TestSupport::QuietOptions());
    // The loss at the fourth blit falls into frame 2, the idle one. Of the 10 frames asked for, at
    // least 8 must still be presented.
    EXPECT_EQ(RunWithReloadFailure(4, idle), 1) << "an error was reported";
    ASSERT_FALSE(idle.Events().empty());
    EXPECT_EQ(idle.Events().back().kind, HeadlessEvent::Dialog);
    EXPECT_EQ(idle.Events().back().text, "GetDC failed for DirectDraw surface");
    EXPECT_GE(idle.Presents(), 8) << "frames went on";

    Platform::HeadlessBackend message(TestSupport::QuietOptions());
    // The loss at the very first blit falls into frame 1, before anything was presented.
    EXPECT_EQ(RunWithReloadFailure(1, message), 1);
    ASSERT_FALSE(message.Events().empty());
    EXPECT_EQ(message.Events().back().kind, HeadlessEvent::StandardError);
    EXPECT_EQ(message.Events().back().text, "GetDC failed for DirectDraw surface.");
    EXPECT_EQ(message.Presents(), 0) << "the program ended in its first frame";
    EXPECT_FALSE(message.DisplayOpen()) << "and gave the display back";
}

}  // namespace
