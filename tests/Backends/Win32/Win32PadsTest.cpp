// XInput pads as the Win32 backend reads them: the buttons and the stick
// (whose up is positive there), and no pad where XInput has none.
#include <gtest/gtest.h>

#include <vector>

#include "Backends/Win32/Win32Window.h"

namespace {

using namespace Platform;

TEST(Win32PadsTest, XInputButtonsAndStickBecomeTheirControls) {
    // XINPUT_GAMEPAD_* bits, as Windows defines them.
    const struct {
        uint16_t buttons;
        PadControl control;
    } buttons[] = {
        {0x0001, PadDpadUp},    {0x0002, PadDpadDown},    {0x0004, PadDpadLeft},
        {0x0008, PadDpadRight}, {0x1000, PadButtonA},     {0x2000, PadButtonB},
        {0x4000, PadButtonX},   {0x0010, PadButtonStart}, {0x0020, PadButtonBack},
    };
    for (const auto& c : buttons) {
        PadControls expected{};
        expected[c.control] = true;
        EXPECT_EQ(Win32::ControlsOfXInput(c.buttons, 0, 0), expected) << c.buttons;
    }
    // The shoulders, triggers' buttons, Y and the thumbs' presses mean nothing.
    EXPECT_EQ(Win32::ControlsOfXInput(0x8000 | 0x0100 | 0x0200 | 0x0040 | 0x0080, 0, 0), PadControls{});
    const struct {
        int16_t x, y;
        std::vector<PadControl> held;
    } sticks[] = {
        {0, 32767, {PadStickUp}},
        {0, -32768, {PadStickDown}},
        {-32768, 0, {PadStickLeft}},
        {32767, 0, {PadStickRight}},
        {StickDeadZone, -StickDeadZone, {}},
        {-StickDeadZone - 1, StickDeadZone + 1, {PadStickLeft, PadStickUp}},
    };
    for (const auto& c : sticks) {
        PadControls expected{};
        for (PadControl control : c.held) expected[control] = true;
        EXPECT_EQ(Win32::ControlsOfXInput(0, c.x, c.y), expected) << c.x << "," << c.y;
    }
}

// Wine has XInput and no pad; a Windows without XInput has no pads either.
TEST(Win32PadsTest, NoPadOrNoXInputGivesNoPads) {
    std::vector<PadControls> pads(1);
    EXPECT_TRUE(Win32::StartPads());
    Win32::ReadPads(pads);
    EXPECT_TRUE(pads.empty());
    pads.resize(1);
    EXPECT_FALSE(Win32::StartPads({"lumaris-no-such-xinput.dll"}));
    Win32::ReadPads(pads);
    EXPECT_TRUE(pads.empty());
}

}  // namespace
