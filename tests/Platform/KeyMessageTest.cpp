// Key messages as every backend builds them: which are the system's, and
// that the journal reads back the key, its side and its layer.
#include <gtest/gtest.h>

#include "Platform/KeyMessage.h"
#include "Platform/VirtualKeys.h"

namespace {

using Platform::KeySource;

// Each case is built by KeyMessage and read back by KeyTransitionOf, so the two must agree on the
// packing. The checks fix wParam to the plain key and the low byte of lParam to the modifiers, so
// the side and the source have to travel outside both.
TEST(KeyMessageTest, AltMakesASystemKeyAndTheKeyReadsBackWhole) {
    struct Case {
        const char* what;
        int vk;
        // The left or right key of a pair, such as VK_RMENU for VK_MENU. Where no side is known or
        // there is none, it repeats vk.
        int sided;
        bool down;
        int32_t modifiers;
        KeySource source;
        uint32_t message;
    };
    // A message is the system's when the Alt modifier is set or the key is VK_MENU itself. The
    // pad's B has modifiers 0 and still gives WM_SYSKEYUP, while Shift with Ctrl stays an ordinary
    // WM_KEYDOWN.
    const Case cases[] = {
        {"a plain press", Platform::VK_LEFT, Platform::VK_LEFT, true, 0, KeySource::Keyboard, Platform::WM_KEYDOWN},
        {"a plain release", Platform::VK_LEFT, Platform::VK_LEFT, false, 0, KeySource::Keyboard, Platform::WM_KEYUP},
        {"with Shift and Ctrl", 'Q', 'Q', true, Platform::KEYMOD_SHIFT | Platform::KEYMOD_CTRL, KeySource::Keyboard,
         Platform::WM_KEYDOWN},
        {"F4 with Alt", Platform::VK_F4, Platform::VK_F4, true, Platform::KEYMOD_ALT, KeySource::Keyboard,
         Platform::WM_SYSKEYDOWN},
        {"a release with Alt", Platform::VK_UP, Platform::VK_UP, false, Platform::KEYMOD_ALT, KeySource::Keyboard,
         Platform::WM_SYSKEYUP},
        // Alt itself, before the modifier state says so
        {"right Alt", Platform::VK_MENU, Platform::VK_RMENU, true, 0, KeySource::Keyboard, Platform::WM_SYSKEYDOWN},
        {"left Shift", Platform::VK_SHIFT, Platform::VK_LSHIFT, true, 0, KeySource::Keyboard, Platform::WM_KEYDOWN},
        {"a pad's B", Platform::VK_MENU, Platform::VK_MENU, false, 0, KeySource::Pad, Platform::WM_SYSKEYUP},
        {"a pad's arrow", Platform::VK_DOWN, Platform::VK_DOWN, true, 0, KeySource::Pad, Platform::WM_KEYDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::TMsg msg = Platform::KeyMessage(c.vk, c.sided, c.down, c.modifiers, 7, c.source);
        EXPECT_EQ(msg.message, c.message);
        EXPECT_EQ(msg.wParam, static_cast<uint32_t>(c.vk));
        EXPECT_EQ(msg.window, 7u);
        // The form reads the modifiers from the low bits, as before.
        EXPECT_EQ(msg.lParam & 0xFF, c.modifiers);
        std::optional<Platform::KeyTransition> key = Platform::KeyTransitionOf(msg);
        // Stops the test here on an empty result, since the lines below dereference it.
        ASSERT_TRUE(key);
        EXPECT_EQ(key->vk, c.vk);
        EXPECT_EQ(key->sided, c.sided);
        EXPECT_EQ(key->down, c.down);
        EXPECT_EQ(key->source, c.source);
    }
}

TEST(KeyMessageTest, OtherMessagesCarryNoKey) {
    for (uint32_t message : {Platform::WM_NULL, Platform::WM_PAINT, Platform::WM_CLOSE, Platform::WM_KILLFOCUS,
                             Platform::WM_SIZE, Platform::WM_MOUSEMOVE, Platform::WM_QUIT}) {
        SCOPED_TRACE(message);
        // A real key code goes in with each message, so the message number alone must make the
        // answer empty.
        EXPECT_FALSE(Platform::KeyTransitionOf(Platform::TMsg{message, Platform::VK_LEFT, 0, 1}));
    }
}

}  // namespace
