/*
 * Feeds a browser's key names to KeyCodesOf and checks the pair of codes that comes back: sided
 * tells a left modifier key from a right one, generic does not. IsGameKey is then asked about the
 * generic code, and ModifierBitsOf joins three flags into one mask. The functions are called
 * directly, with no browser and no set-up.
 */
#include <gtest/gtest.h>

#include "Backends/Web/WebKeys.h"
#include "Platform/Input.h"
#include "Platform/Messages.h"

namespace {

using Platform::Web::IsGameKey;
using Platform::Web::KeyCodesOf;

TEST(WebKeysTest, PageKeyCodesBecomeTheKeysTheGameKnows) {
    // The two codes differ only for the modifiers: ShiftRight gives VK_RSHIFT and VK_SHIFT,
    // ArrowLeft gives VK_LEFT twice. An unknown name gives 0 in both.
    struct Case {
        const char* code;
        int sided;
        int generic;
    };
    const Case cases[] = {
        {"ArrowLeft", Platform::VK_LEFT, Platform::VK_LEFT},
        {"ArrowDown", Platform::VK_DOWN, Platform::VK_DOWN},
        {"ShiftRight", Platform::VK_RSHIFT, Platform::VK_SHIFT},
        {"ControlLeft", Platform::VK_LCONTROL, Platform::VK_CONTROL},
        {"AltRight", Platform::VK_RMENU, Platform::VK_MENU},
        {"Escape", Platform::VK_ESCAPE, Platform::VK_ESCAPE},
        {"F12", Platform::VK_F12, Platform::VK_F12},
        {"F1", 0x70, 0x70},
        {"KeyQ", 'Q', 'Q'},
        {"Digit0", '0', '0'},
        // Not keys at all, or past the twelve function keys: unknown.
        {"F13", 0, 0},
        {"F0", 0, 0},
        {"Key", 0, 0},
        {"Keyq", 0, 0},
        {"", 0, 0},
        {"MetaLeft", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyCodesOf(c.code).sided, c.sided);
        EXPECT_EQ(KeyCodesOf(c.code).generic, c.generic);
    }
}

TEST(WebKeysTest, OnlyThePlayingKeysKeepTheBrowserFromActing) {
    for (const char* code : {"ArrowUp", "ShiftLeft", "ControlRight", "AltLeft", "Escape", "F12"})
        EXPECT_TRUE(IsGameKey(KeyCodesOf(code).generic)) << code;
    // MetaLeft has the generic code 0, so this also checks that IsGameKey refuses a key nobody
    // knows.
    for (const char* code : {"KeyR", "F5", "Tab", "Enter", "MetaLeft"})
        EXPECT_FALSE(IsGameKey(KeyCodesOf(code).generic)) << code;
}

TEST(WebKeysTest, ModifierFlagsBecomeMessageBits) {
    EXPECT_EQ(Platform::Web::ModifierBitsOf(false, false, false), 0);
    EXPECT_EQ(Platform::Web::ModifierBitsOf(true, true, true),
              Platform::KEYMOD_SHIFT | Platform::KEYMOD_CTRL | Platform::KEYMOD_ALT);
    // One flag alone shows that the third argument is Alt; with all or none set, a mixed-up order
    // would go unseen.
    EXPECT_EQ(Platform::Web::ModifierBitsOf(false, false, true), Platform::KEYMOD_ALT);
}

}  // namespace
