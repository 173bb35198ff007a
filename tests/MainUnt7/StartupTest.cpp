/*
 * Checks start-up from the creation of the display object to a scene ready for its first frame,
 * and then shutting down and the closing keys. Each test builds its own world, sets faults or
 * removes a bitmap before calling Start, and reads the result from the form, the fault counters
 * and the backend's events. That order matters, because Start runs the whole sequence at once.
 * Tests of paths and key handling use Create instead and call the form directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Input.h"
#include "Platform/KeyMessage.h"
#include "support/GameWorld.h"

using namespace DDraw;
using Platform::HeadlessEvent;
using TestSupport::GameWorld;

namespace {

// Both kinds are gathered because a start-up failure may be reported on standard error instead of
// in a dialog; callers here care about the text and how many there were.
std::vector<std::string> Dialogs(const GameWorld& world) {
    std::vector<std::string> texts;
    for (const HeadlessEvent& event : world.backend.Events())
        if (event.kind == HeadlessEvent::Dialog || event.kind == HeadlessEvent::StandardError)
            texts.push_back(event.text);
    return texts;
}

TEST(StartupTest, EachFailingStepShowsItsMessageAndStopsStartUp) {
    struct Case {
        DDCall call;
        const char* message;
        DDCall notReached;  // a later call that must not happen
    };
    // The rows follow the order of start-up. In the first five, the call not reached is the next
    // row's own; after the pixel format comes the bitmap loading with its GetDC, and after the
    // colour key the Lock that clears the back buffer.
    const Case cases[] = {
        {DDCall::DirectDrawCreate, "DirectDraw 객체 생성 실패.", DDCall::SetCooperativeLevel},
        {DDCall::SetCooperativeLevel, "배타적 풀스크린 얻기 실패", DDCall::SetDisplayMode},
        {DDCall::SetDisplayMode, "640 x 480 x 24bit 모드 실패", DDCall::CreateSurface},
        {DDCall::CreateSurface, "복합 화상 공간 생성 실패", DDCall::GetAttachedSurface},
        {DDCall::GetAttachedSurface, "후면 버퍼 생성 실패", DDCall::GetPixelFormat},
        {DDCall::GetPixelFormat, "픽셀 포맷 읽기 실패", DDCall::GetDC},
        {DDCall::SetColorKey, "투명색 지정 실패", DDCall::Lock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh world for each row starts the call counts at zero, so the fault on call 1 hits
        // the step being tested.
        GameWorld world;
        world.Faults().Add({c.call, 1, 0, 1, DDERR_GENERIC});
        world.Start();
        EXPECT_EQ(Dialogs(world), std::vector<std::string>{c.message});
        // The message alone would not show that start-up stopped; a later step could still have
        // run quietly.
        EXPECT_EQ(world.Faults().Calls(c.notReached), 0u);
        EXPECT_FALSE(world.Basic().Active);
        // Slot 1 holds the player after a good start, so null means the scene was never set up.
        EXPECT_EQ(Subunit7::Actors[1], nullptr);
    }
}

TEST(StartupTest, AFailedDisplayObjectLeavesTheFormAsDesigned) {
    GameWorld world;
    world.Faults().Add({DDCall::DirectDrawCreate, 1, 0, 1, DDERR_GENERIC});
    world.Start();
    EXPECT_EQ(world.Basic().DDObject, nullptr);
    // The window is made borderless and its cursor hidden in a good start; failing at the first
    // step must leave both untouched.
    EXPECT_FALSE(world.backend.StyleOf().borderless);
    EXPECT_FALSE(world.backend.StyleOf().cursorHidden);
    EXPECT_EQ(world.Basic().Caption(), "Lumaris");
    // No exception hook was installed: the report is the standard one.
    EXPECT_EQ(world.backend.Events().at(0).kind, HeadlessEvent::StandardError);
}

TEST(StartupTest, ThePixelFormatDecidesTheByteOrder) {
    struct Case {
        uint32_t redMask;
        bool swapRB;
        bool starts;
    };
    // The third mask lies in the middle byte, so it fits neither byte order: start-up gives up and
    // SwapRB stays false.
    for (const Case& c : {Case{Platform::RedHighMask, false, true}, Case{Platform::RedLowMask, true, true},
                          Case{0x00FF00, false, false}}) {
        SCOPED_TRACE(c.redMask);
        Platform::HeadlessOptions options = TestSupport::QuietOptions();
        options.redMask = c.redMask;
        GameWorld world(options);
        // The count runs on across tests, so the value before Start is needed to show that nothing
        // was read.
        int filesBefore = Platform::GdiFilesRead();
        world.Start();
        EXPECT_EQ(world.Basic().Active, c.starts);
        EXPECT_EQ(world.Basic().SwapRB, c.swapRB);
        if (!c.starts) {
            EXPECT_EQ(Dialogs(world), std::vector<std::string>{"픽셀 포맷 판독 실패"});
            EXPECT_EQ(Platform::GdiFilesRead(), filesBefore) << "no bitmap is loaded";
        }
    }
}

TEST(StartupTest, AMissingBackgroundStopsStartUpWithItsFullPath) {
    GameWorld world;
    // Removing the second bitmap lets the first load succeed, so the sprite surface exists while
    // the background's does not.
    std::filesystem::remove(world.BitmapFile(2));
    world.Start();
    EXPECT_EQ(Dialogs(world), std::vector<std::string>{"Unable to load bitmap " + world.BitmapFile(2)});
    EXPECT_NE(world.Basic().SpriteSurface(), nullptr);
    EXPECT_EQ(world.Basic().BackgroundSurface(), nullptr);
    // The colour key is set after both bitmaps are loaded, so a failed load must leave its count
    // at zero.
    EXPECT_EQ(world.Faults().Calls(DDCall::SetColorKey), 0u);
    EXPECT_FALSE(world.Basic().Active);
    EXPECT_EQ(world.backend.Presents(), 0);
}

TEST(StartupTest, ABlackBackBufferAndAStartedSceneBeforeTheFirstFrame) {
    GameWorld world;
    MainUnt7::TBasic& basic = world.Start();
    ASSERT_TRUE(basic.Active);
    EXPECT_TRUE(world.backend.StyleOf().borderless);
    EXPECT_TRUE(world.backend.StyleOf().cursorHidden);
    const IDirectDrawSurface* back = basic.BackBuffer();
    // No message has been handled yet, so the pixels are what start-up left. The black also shows
    // that nothing drawn during start-up, such as the light stamp's source, stays behind.
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) ASSERT_EQ(TestSupport::PixelAt(back, x, y), (TestSupport::Pixel{0, 0, 0}));
    EXPECT_FALSE(basic.Locked);
    EXPECT_NE(dynamic_cast<Subunit7::TPlayer*>(Subunit7::Actors[1]), nullptr);
    EXPECT_NE(dynamic_cast<Subunit7::TEnemy*>(Subunit7::Actors[2]), nullptr);
    // 40 * 22 is 880, and one more makes 881 entries.
    EXPECT_EQ(Subunit7::LightStamp.size(), 1u + 40 * 22);
}

TEST(StartupTest, BitmapsAreFoundBesideTheExecutable) {
    GameWorld world;
    MainUnt7::TBasic& basic = world.Create();
    EXPECT_EQ(basic.BitmapPath(1), world.BitmapFile(1));
    EXPECT_EQ(basic.BitmapPath(2), world.BitmapFile(2));
}

TEST(StartupTest, ShutDownDisposesTheSceneThenReleasesInOrder) {
    GameWorld world;
    MainUnt7::TBasic& basic = world.Start();
    std::vector<const void*> released;
    // The check sits inside the callback because it must hold at the moment of each release;
    // afterwards the slots would be null in either order.
    world.Faults().OnCall = [&](DDCall call, const void* object) {
        if (call == DDCall::Release) {
            EXPECT_EQ(Subunit7::Actors[1], nullptr) << "the scene goes first";
            released.push_back(object);
        }
    };
    // The pointers are collected before the forms are destroyed, as the form cannot be asked for
    // them later. The back buffer is not in the list: no release of its own is expected for it.
    std::vector<const void*> expected{basic.Primary, basic.SpriteSurface(), basic.BackgroundSurface(), basic.DDObject};
    world.application->DestroyForms();
    EXPECT_EQ(released, expected);
    EXPECT_EQ(DDraw::LiveDirectDrawObjects(), 0);
    // Slots are numbered from 1, so the last one is MaxActors itself.
    for (int slot = 1; slot <= Subunit7::MaxActors; ++slot) EXPECT_EQ(Subunit7::Actors[slot], nullptr);
}

TEST(StartupTest, EscAndF12CloseButNotWithAlt) {
    struct Case {
        const char* name;
        uint16_t key;
        Platform::TShiftState shift;
        bool closes;
        uint16_t keyAfter;
    };
    // With Alt the key comes back as 0, which marks it as used up, and the form stays open. Ctrl
    // makes no difference to Esc, and a key the form does not handle comes back unchanged.
    const Case cases[] = {
        {"Esc", Platform::VK_ESCAPE, 0, true, Platform::VK_ESCAPE},
        {"F12", Platform::VK_F12, 0, true, Platform::VK_F12},
        {"Alt+Esc", Platform::VK_ESCAPE, Platform::ssAlt, false, 0},
        {"Alt+F12", Platform::VK_F12, Platform::ssAlt, false, 0},
        {"Alt+F4", Platform::VK_F4, Platform::ssAlt, false, 0},
        {"Ctrl+Esc", Platform::VK_ESCAPE, Platform::ssCtrl, true, Platform::VK_ESCAPE},
        {"A", 'A', 0, false, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld world;
        MainUnt7::TBasic& basic = world.Create();
        // The handler changes the key through a reference, so it gets a copy and the table stays
        // as it is.
        uint16_t key = c.key;
        basic.FormKeyDown(&basic, key, c.shift);
        EXPECT_EQ(key, c.keyAfter);
        EXPECT_EQ(world.application->Terminated(), c.closes);
    }
}

TEST(StartupTest, AltF4ThroughTheWindowDoesNotClose) {
    GameWorld world;
    world.Start();
    // The same rule as above, but taken through the message queue, so the Alt state has to survive
    // the trip from the message to the form's handler.
    world.backend.PostMessage(
        Platform::KeyMessage(Platform::VK_F4, Platform::VK_F4, true, Platform::KEYMOD_ALT, world.Basic().Handle()));
    world.application->HandleMessage();  // the paint of the new window
    world.application->HandleMessage();  // Alt+F4
    EXPECT_FALSE(world.application->Terminated());
}

}  // namespace
