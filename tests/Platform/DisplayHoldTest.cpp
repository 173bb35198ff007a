// The backends' one set of rules for holding the display: what a loss takes,
// when it counts, and the minimise reports.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DisplayHold.h"

namespace {

// Steps: T take in front, t take in the background, L lose while the display
// is the program's alone, l lose while it is shared (a window), R regain,
// X release.
struct After {
    uint64_t epoch;
    bool availableAlone;
    bool availableShared;
};

After Play(const std::string& steps) {
    Platform::DisplayHold hold;
    for (char step : steps) {
        switch (step) {
            case 'T': hold.Take(true); break;
            case 't': hold.Take(false); break;
            case 'L': hold.Lose(true); break;
            case 'l': hold.Lose(false); break;
            case 'R': hold.Regain(); break;
            case 'X': hold.Release(); break;
        }
    }
    return After{hold.LossEpoch(), hold.Available(true), hold.Available(false)};
}

TEST(DisplayHoldTest, OnlyAHeldExclusiveDisplayOfTheProgramsOwnIsLostAndOnlyOnce) {
    const struct {
        const char* steps;
        const char* what;
        After after;
    } cases[] = {
        {"", "never taken", {0, true, true}},
        {"L", "lost before it was taken", {0, true, true}},
        {"T", "taken", {0, true, true}},
        {"TL", "lost", {1, false, true}},
        {"TLL", "lost twice in a row: one loss", {1, false, true}},
        {"TLRL", "lost, back, lost again", {2, false, true}},
        {"Tl", "a window leaves the front: nothing lost", {0, true, true}},
        {"TLX", "released while lost: available, the count stays", {1, true, true}},
        {"TLXL", "lost after it was released", {1, true, true}},
        {"t", "taken in the background", {0, false, true}},
        {"tL", "a background display is not lost again", {0, false, true}},
        {"tR", "a background display comes to the front", {0, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        After after = Play(c.steps);
        EXPECT_EQ(after.epoch, c.after.epoch);
        EXPECT_EQ(after.availableAlone, c.after.availableAlone);
        EXPECT_EQ(after.availableShared, c.after.availableShared);
    }
}

TEST(DisplayHoldTest, AMinimisingIsReportedOnceAndARestoringOnlyAfterIt) {
    Platform::DisplayHold hold;
    EXPECT_FALSE(hold.ReportRestored()) << "restored before any minimising";
    EXPECT_TRUE(hold.ReportMinimized());
    EXPECT_FALSE(hold.ReportMinimized()) << "minimised again";
    EXPECT_TRUE(hold.ReportRestored());
    EXPECT_FALSE(hold.ReportRestored()) << "restored again";
    EXPECT_TRUE(hold.ReportMinimized());
}

}  // namespace
