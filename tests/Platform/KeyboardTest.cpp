// The key state the scene polls through GetAsyncKeyState.
#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/Input.h"

namespace {

TEST(KeyboardTest, KeysReadAsPressedWhileDownOrOnceAfterATap) {
    Platform::Keyboard keys;
    using namespace Platform;
    keys.Press(VK_LEFT);
    keys.Release(VK_LEFT);  // a tap between two polls
    EXPECT_EQ(keys.Query(VK_LEFT), 1);
    EXPECT_EQ(keys.Query(VK_LEFT), 0);
    keys.Press(VK_UP);
    EXPECT_EQ(uint16_t(keys.Query(VK_UP)), 0x8001);
    EXPECT_EQ(uint16_t(keys.Query(VK_UP)), 0x8000);
    // Either key of a pair stands for the pair.
    keys.Press(VK_LCONTROL);
    keys.Press(VK_RCONTROL);
    keys.Release(VK_LCONTROL);
    EXPECT_NE(keys.Query(VK_CONTROL), 0);
    keys.Release(VK_RCONTROL);
    EXPECT_EQ(keys.Query(VK_CONTROL), 0);
    keys.Press(VK_RMENU);
    keys.Release(VK_RMENU);
    EXPECT_EQ(keys.Query(VK_MENU), 1);
}

}  // namespace
