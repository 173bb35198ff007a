#include <gtest/gtest.h>

#include "Platform/Exception.h"
#include "Platform/Gdi.h"
#include "support/GameWorld.h"

using namespace DDraw;
using Platform::HeadlessEvent;
using TestSupport::GameWorld;

namespace {

// A started game with its scene emptied, so only the frame loop runs.
class FrameLoopTest : public ::testing::Test {
protected:
    FrameLoopTest() : basic(world.Start()) {
        world.Basic().FreeActors();
        world.backend.EndInput();  // drop the new window's first paint
    }
    // The number of the next call of a kind, for rules added after start-up.
    uint64_t Next(DDCall call) { return world.Faults().Calls(call) + 1; }
    GameWorld world;
    MainUnt7::TBasic& basic;
};

TEST_F(FrameLoopTest, CheckResultRepeatsOnlyBusyCallsAndRestoredLosses) {
    struct Case {
        const char* name;
        HRESULT result;
        int restoreFailures;  // for a loss: how many restores fail
        bool done;
        int filesRead;  // bitmap files read on the way
    };
    const Case cases[] = {
        {"success", DD_OK, 0, true, 0},
        {"busy", DDERR_WASSTILLDRAWING, 0, false, 0},
        {"lost, restored", DDERR_SURFACELOST, 0, false, 2},
        {"lost, restore fails", DDERR_SURFACELOST, 1, true, 0},
        {"any other failure", DDERR_GENERIC, 0, true, 0},
        {"invalid rectangle", DDERR_INVALIDRECT, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.result == DDERR_SURFACELOST) world.Faults().LoseSurfaces(c.restoreFailures);
        int before = Platform::GdiFilesRead();
        EXPECT_EQ(basic.CheckResult(c.result), c.done);
        EXPECT_EQ(Platform::GdiFilesRead() - before, c.filesRead);
        world.Faults().LoseSurfaces(0);
        basic.RestoreSurfaces();
    }
}

TEST_F(FrameLoopTest, ALossInAFrameRestoresInOrderReloadsAndRepeatsTheCall) {
    std::vector<std::pair<DDCall, const void*>> calls;
    world.Faults().OnCall = [&](DDCall call, const void* object) {
        if (call == DDCall::Restore || call == DDCall::BltFast) calls.emplace_back(call, object);
    };
    world.Faults().Add({DDCall::BltFast, 1, 0, 1, DD_OK, true, 0});
    int before = Platform::GdiFilesRead();
    world.Frames(1);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], std::make_pair(DDCall::BltFast, (const void*)basic.BackBuffer()));
    EXPECT_EQ(calls[1], std::make_pair(DDCall::Restore, (const void*)basic.Primary));
    EXPECT_EQ(calls[2], std::make_pair(DDCall::Restore, (const void*)basic.SpriteSurface()));
    EXPECT_EQ(calls[3], std::make_pair(DDCall::Restore, (const void*)basic.BackgroundSurface()));
    // (the reload restores each bitmap surface again before drawing on it)
    EXPECT_EQ(calls.back(), calls.front()) << "the call that met the loss is made again";
    EXPECT_EQ(Platform::GdiFilesRead() - before, 2);
    EXPECT_EQ(world.backend.Presents(), 1);
}

TEST_F(FrameLoopTest, AFailingPrimaryRestoreLeavesTheRestAlone) {
    world.Faults().LoseSurfaces(1);
    int before = Platform::GdiFilesRead();
    uint64_t restores = world.Faults().Calls(DDCall::Restore);
    EXPECT_NE(basic.RestoreSurfaces(), DD_OK);
    EXPECT_EQ(world.Faults().Calls(DDCall::Restore), restores + 1);
    EXPECT_EQ(Platform::GdiFilesRead(), before);
    EXPECT_EQ(basic.SpriteSurface()->IsLost(), DDERR_SURFACELOST);
}

TEST_F(FrameLoopTest, LostFramesAreGivenUpUntilTheDisplayComesBack) {
    // Lost at the first flip; the next three restores fail.
    world.Faults().Add({DDCall::Flip, 1, 0, 1, DD_OK, true, 3});
    // Frame 1: the flip meets the loss, the restore fails, the flip is given
    // up. Frame 2: the background copy and the flip each meet it and fail.
    // Frame 3 restores, reloads and shows.
    world.Frames(2);
    EXPECT_EQ(world.backend.Presents(), 0);
    world.Frames(1);
    EXPECT_EQ(world.backend.Presents(), 1);
}

TEST_F(FrameLoopTest, BusyCallsAreRepeatedUntilAccepted) {
    world.Faults().Add({DDCall::BltFast, 1, 0, 4, DDERR_WASSTILLDRAWING});
    world.Faults().Add({DDCall::Flip, 1, 0, 2, DDERR_WASSTILLDRAWING});
    world.Frames(1);
    EXPECT_EQ(world.Faults().Calls(DDCall::BltFast), 5u);
    EXPECT_EQ(world.Faults().Calls(DDCall::Flip), 3u);
    EXPECT_EQ(world.backend.Presents(), 1);
}

TEST_F(FrameLoopTest, SetActiveInstallsAndRemovesTheHooksOnce) {
    EXPECT_TRUE(basic.Active);
    EXPECT_TRUE(world.application->OnIdle);
    basic.SetActive(true);
    EXPECT_TRUE(world.application->OnMessage);
    basic.SetActive(false);
    EXPECT_FALSE(world.application->OnIdle);
    EXPECT_FALSE(world.application->OnMessage);
    world.application->OnIdle = [](Platform::TObject*, bool&) {};
    basic.SetActive(false);  // already off: nothing changes
    EXPECT_TRUE(world.application->OnIdle);
}

TEST_F(FrameLoopTest, LocksDoNotNestAndAFailedLockHoldsNothing) {
    EXPECT_TRUE(basic.LockBack());
    EXPECT_TRUE(basic.LockBack());
    // Start-up locked twice: the clearing and the light stamp's capture.
    EXPECT_EQ(world.Faults().Calls(DDCall::Lock), 3u);
    basic.UnlockBack();
    EXPECT_FALSE(basic.Locked);
    EXPECT_FALSE(basic.BackBuffer()->IsLocked());
    basic.UnlockBack();
    EXPECT_EQ(world.Faults().Calls(DDCall::Unlock), 3u);

    world.Faults().Add({DDCall::Lock, Next(DDCall::Lock), 0, 1, DDERR_GENERIC});
    EXPECT_FALSE(basic.LockBack());
    EXPECT_TRUE(basic.Locked);
    EXPECT_EQ(basic.LockDesc.lpSurface, nullptr);
    basic.UnlockBack();
    EXPECT_FALSE(basic.Locked);
}

TEST_F(FrameLoopTest, IdleFramesRunBackToBackAndEachMessageCostsOne) {
    bool done = true;
    basic.AppIdle(&basic, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(basic.FrameCount, 1u);
    world.backend.PostMessage(Platform::TMsg{Platform::WM_MOUSEMOVE, 0, 0, basic.Handle()});
    world.application->HandleMessage();
    EXPECT_EQ(basic.FrameCount, 2u);
    world.application->HandleMessage();  // empty queue: an idle frame
    EXPECT_EQ(basic.FrameCount, 3u);
}

TEST_F(FrameLoopTest, AReloadErrorInAnIdleFrameIsShownAndFramesGoOn) {
    world.Faults().Add({DDCall::GetDC, Next(DDCall::GetDC), 0, 1, DDERR_GENERIC});
    world.Faults().LoseSurfaces(0);
    world.application->HandleMessage();  // idle: the frame meets the loss, the reload fails
    ASSERT_FALSE(world.backend.Events().empty());
    EXPECT_EQ(world.backend.Events().back().text, "GetDC failed for DirectDraw surface");
    EXPECT_TRUE(basic.Active);
    world.backend.PostMessage(Platform::TMsg{Platform::WM_MOUSEMOVE, 0, 0, basic.Handle()});
    world.application->HandleMessage();
    EXPECT_EQ(world.backend.Presents(), 1) << "the next frame recovers";
}

TEST_F(FrameLoopTest, AReloadErrorInAMessageFrameEscapesTheLoop) {
    world.Faults().Add({DDCall::GetDC, Next(DDCall::GetDC), 0, 1, DDERR_GENERIC});
    world.Faults().LoseSurfaces(0);
    world.backend.PostMessage(Platform::TMsg{Platform::WM_MOUSEMOVE, 0, 0, basic.Handle()});
    EXPECT_THROW(world.application->HandleMessage(), Platform::Exception);
}

}  // namespace
