// The desktop's rules of the SDL backend without a window system: what
// leaving the front takes, which exposures repaint, the desktop shown for a
// dialog and the game's return from it.
#include <gtest/gtest.h>

#ifdef LUMARIS_HAVE_SDL
#include "Backends/Sdl/SdlDesktop.h"

namespace {

using Platform::Sdl::Desktop;
using Platform::Sdl::WindowSeen;

// The values are positional, so their order must follow the members of WindowSeen. Behind differs
// from InFront in the third flag alone, which is therefore what decides between waiting and
// repainting in the first test.
constexpr WindowSeen InFront{true, true, true, false};
constexpr WindowSeen Behind{true, true, false, false};
constexpr WindowSeen Minimised{true, false, false, true};

// An empty optional becomes 0xFFFF, so that no message at all stays distinct from WM_NULL, which
// the tests expect as a message actually returned.
uint32_t KindOf(const std::optional<Platform::TMsg>& msg) { return msg ? msg->message : 0xFFFF; }
constexpr uint32_t Nothing = 0xFFFF;

TEST(SdlDesktopRulesTest, FullScreenLosesTheDisplayWithTheFocusAndRepaintsOnceBack) {
    Desktop desktop(true);
    desktop.Take();
    EXPECT_EQ(desktop.FocusLost(true).message, Platform::WM_KILLFOCUS);
    EXPECT_EQ(desktop.LossEpoch(), 1u);
    EXPECT_FALSE(desktop.DisplayAvailable(true));
    EXPECT_EQ(desktop.Hidden(true).message, Platform::WM_NULL);
    EXPECT_EQ(desktop.LossEpoch(), 1u) << "one loss, however many events tell of it";
    EXPECT_EQ(KindOf(desktop.Exposed(true)), Platform::WM_NULL) << "the repaint waits for the display";
    EXPECT_EQ(KindOf(desktop.AfterEvents(0, Behind)), Nothing) << "not in front yet";
    // The exposure answered with WM_NULL above was remembered: the first AfterEvents that sees the
    // window in front turns it into one WM_PAINT, and the next call has nothing left to give.
    EXPECT_EQ(KindOf(desktop.AfterEvents(0, InFront)), Platform::WM_PAINT);
    EXPECT_TRUE(desktop.DisplayAvailable(true));
    EXPECT_EQ(KindOf(desktop.AfterEvents(0, InFront)), Nothing);
}

TEST(SdlDesktopRulesTest, AWindowSharesTheDisplayAndItsExposuresMerge) {
    Desktop desktop(false);
    desktop.Take();
    EXPECT_EQ(desktop.FocusLost(true).message, Platform::WM_KILLFOCUS);
    EXPECT_EQ(desktop.LossEpoch(), 0u);
    EXPECT_TRUE(desktop.DisplayAvailable(true));
    EXPECT_FALSE(desktop.ShowDesktop(true)) << "a window needs no desktop shown for a dialog";
    EXPECT_EQ(KindOf(desktop.Exposed(true)), Platform::WM_PAINT);
    EXPECT_EQ(KindOf(desktop.Exposed(true)), Nothing);
    // Until the pending paint is taken, further exposures merge into it and return no message;
    // taking it lets the next exposure ask for a paint again.
    desktop.PaintTaken();
    EXPECT_EQ(KindOf(desktop.Exposed(true)), Platform::WM_PAINT);
}

TEST(SdlDesktopRulesTest, ADialogsDesktopIsNotTheUsersDoingUntilTheGameIsBackInFront) {
    Desktop desktop(true);
    desktop.Take();
    // This has to come before the minimise and focus events: the same FocusLost without it counts
    // as a loss in full screen and raises LossEpoch to 1.
    ASSERT_TRUE(desktop.ShowDesktop(true));
    EXPECT_FALSE(desktop.ShowDesktop(true)) << "shown already";
    EXPECT_FALSE(desktop.MaySwitch()) << "F11 waits while the desktop is shown";
    EXPECT_EQ(desktop.Minimized(true).message, Platform::WM_NULL);
    EXPECT_EQ(desktop.FocusLost(true).message, Platform::WM_KILLFOCUS);
    EXPECT_EQ(desktop.LossEpoch(), 0u) << "hiding the game for a dialog takes nothing";
    desktop.DialogClosed(true);
    ASSERT_TRUE(desktop.DesktopShown());
    // Closing the dialog leaves the desktop shown; the return starts here, at 1000. Being in front
    // at 1100 is still too early for a switch, while 1250 is late enough.
    desktop.Returning(1000);
    EXPECT_EQ(KindOf(desktop.Exposed(true)), Platform::WM_NULL) << "the box's own exposures";
    desktop.AfterEvents(1100, InFront);
    EXPECT_FALSE(desktop.MaySwitch()) << "the window manager has not settled yet";
    desktop.AfterEvents(1250, InFront);
    EXPECT_TRUE(desktop.MaySwitch());
    EXPECT_EQ(desktop.LossEpoch(), 0u);
    desktop.UserActed();
    EXPECT_EQ(KindOf(desktop.Exposed(true)), Platform::WM_PAINT);
}

TEST(SdlDesktopRulesTest, AReturnLeftMinimisedIsTheUsersMinimising) {
    Desktop desktop(true);
    desktop.Take();
    desktop.ShowDesktop(true);
    // The wait for the window lasts 2000 from this call: at 6999, 1999 have passed and nothing is
    // reported, and at exactly 7000 it gives up.
    desktop.Returning(5000);
    EXPECT_EQ(KindOf(desktop.AfterEvents(6999, Minimised)), Nothing) << "still waiting";
    std::optional<Platform::TMsg> gaveUp = desktop.AfterEvents(7000, Minimised);
    // This must be an ASSERT, since an empty result would make the dereference below invalid.
    ASSERT_EQ(KindOf(gaveUp), Platform::WM_SIZE);
    EXPECT_EQ(gaveUp->wParam, Platform::SIZE_MINIMIZED);
    EXPECT_EQ(desktop.LossEpoch(), 1u);
    EXPECT_EQ(desktop.Minimized(true).message, Platform::WM_NULL) << "reported once";
    // Giving up reported a minimise, so one matching restore is due; a second call finds none
    // outstanding and returns WM_NULL.
    Platform::TMsg restored = desktop.Restored();
    EXPECT_EQ(restored.message, Platform::WM_SIZE);
    EXPECT_EQ(restored.wParam, Platform::SIZE_RESTORED);
    EXPECT_EQ(desktop.Restored().message, Platform::WM_NULL);
}

}  // namespace
#endif
