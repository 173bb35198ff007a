// A round's end over the picture names the keys the player has bound to
// play again and to quit, not the defaults.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/KeyBindings.h"
#include "Run/RoundNotice.h"

namespace {

using Platform::GameAction;
using Names = std::optional<std::vector<const char*>>;  // as the settings file names them; none: the defaults
const Names Unbound = std::vector<const char*>{};

void BindNamed(Platform::KeyBindings& keys, GameAction action, const Names& names) {
    if (!names) return;
    std::vector<int> bound;
    for (const char* name : *names)
        for (int key : Platform::KeysNamed(name)) bound.push_back(key);
    ASSERT_FALSE(keys.Bind(action, bound).has_value());
}

TEST(RoundNoticeTest, TheLinesNameTheBoundKeys) {
    struct Case {
        const char* what;
        Names playAgain;
        Names quit;
        std::string want;  // after the round's end
    };
    const Case cases[] = {
        {"the defaults", std::nullopt, std::nullopt, "\nEnter: play again   Esc: quit"},
        {"rebound: the first of each", Names{{"Space"}}, Names{{"Q", "F12"}}, "\nSpace: play again   Q: quit"},
        {"both sides named as one", Names{{"Shift"}}, std::nullopt, "\nShift: play again   Esc: quit"},
        {"quit unbound", std::nullopt, Unbound, "\nEnter: play again"},
        {"neither bound", Unbound, Unbound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::KeyBindings keys;
        keys.Bind(GameAction::Streaks, {});  // frees Shift
        BindNamed(keys, GameAction::Quit, c.quit);
        BindNamed(keys, GameAction::PlayAgain, c.playAgain);
        const Run::RoundNotices notices(keys);
        EXPECT_EQ(notices.For(MainUnt7::RoundEnd::ShipLost), "Ship lost" + c.want);
        EXPECT_EQ(notices.For(MainUnt7::RoundEnd::EnemyDestroyed), "Enemy destroyed" + c.want);
        EXPECT_EQ(notices.For(MainUnt7::RoundEnd::None), nullptr);
    }
}

}  // namespace
