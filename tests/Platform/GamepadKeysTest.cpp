// A pad's controls as the keys the game knows: what each control means, a
// key held by several controls or pads, the stick's dead zone, and the
// messages the keys become.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/GamepadKeys.h"
#include "Platform/KeyMessage.h"
#include "Platform/VirtualKeys.h"

namespace {

using namespace Platform;

// Starts from a value-initialised set, so a control not listed reads as not held. Each result is
// the full state of one pad, not a change to an earlier one.
PadControls Holding(std::initializer_list<PadControl> controls) {
    PadControls held{};
    for (PadControl control : controls) held[control] = true;
    return held;
}

// Takes the state of every connected pad and returns just what this call changed, because the list
// is new each time. The PadKeys object remembers what was held before, so the outcome depends on
// the calls already made on it.
std::vector<PadKey> Publish(PadKeys& keys, const std::vector<PadControls>& pads) {
    std::vector<PadKey> changed;
    keys.Publish(pads, changed);
    return changed;
}

// The default layout, one control at a time: press, hold, release. Start and Back both give
// Escape, and the stick's directions give the same arrows as the d-pad.
TEST(GamepadKeysTest, EachControlPressesAndReleasesItsKey) {
    const struct {
        PadControl control;
        int vk;
    } cases[] = {
        {PadDpadLeft, VK_LEFT},     {PadDpadRight, VK_RIGHT},  {PadDpadUp, VK_UP},     {PadDpadDown, VK_DOWN},
        {PadStickLeft, VK_LEFT},    {PadStickRight, VK_RIGHT}, {PadStickUp, VK_UP},    {PadStickDown, VK_DOWN},
        {PadButtonA, VK_CONTROL},   {PadButtonB, VK_MENU},     {PadButtonX, VK_SHIFT}, {PadButtonStart, VK_ESCAPE},
        {PadButtonBack, VK_ESCAPE},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no key held in one case can hide a press in the next.
        PadKeys keys;
        EXPECT_EQ(Publish(keys, {Holding({c.control})}), (std::vector<PadKey>{{c.vk, true}})) << c.control;
        EXPECT_TRUE(Publish(keys, {Holding({c.control})}).empty()) << "held on: no new press";
        EXPECT_EQ(Publish(keys, {PadControls{}}), (std::vector<PadKey>{{c.vk, false}})) << c.control;
    }
}

// The key goes up only when the last control holding it lets go, on
// whichever pad; a pad unplugged lets go of all it held.
TEST(GamepadKeysTest, AKeyHeldByTwoControlsOrPadsIsPressedOnceAndReleasedWithTheLast) {
    PadKeys keys;
    // Left is held by the d-pad of the first pad and the stick of the second, yet it is reported
    // once. The lists are compared in order, so the order of the changes counts too.
    EXPECT_EQ(Publish(keys, {Holding({PadDpadLeft}), Holding({PadStickLeft, PadButtonA})}),
              (std::vector<PadKey>{{VK_LEFT, true}, {VK_CONTROL, true}}));
    // The first pad lets go of Left while the second still holds it, so the key has not changed.
    EXPECT_TRUE(Publish(keys, {PadControls{}, Holding({PadStickLeft, PadButtonA})}).empty());
    // The list shrinks from two pads to one that holds nothing. The second pad's stick and A go
    // with it, and both keys come up.
    EXPECT_EQ(Publish(keys, {PadControls{}}), (std::vector<PadKey>{{VK_LEFT, false}, {VK_CONTROL, false}}));
    // The same sharing within one pad: two buttons of one key give one press, and letting go of
    // Start alone changes nothing while Back is down.
    EXPECT_EQ(Publish(keys, {Holding({PadButtonStart, PadButtonBack})}), (std::vector<PadKey>{{VK_ESCAPE, true}}));
    EXPECT_TRUE(Publish(keys, {Holding({PadButtonBack})}).empty());
}

// The settings' buttons: each means its action's key, a button of no action
// nothing, and the d-pad still moves.
TEST(GamepadKeysTest, ReboundButtonsPressTheirActionsKeys) {
    KeyBindings bindings;
    // BindPad returns an empty optional when it accepts. The order matters because a button of
    // another action is refused: Streaks must give up X before Bullets can take it, Bullets' move
    // frees A for Streaks, and Quit must drop Back before PlayAgain gets it.
    ASSERT_FALSE(bindings.BindPad(GameAction::LightBalls, {}));
    ASSERT_FALSE(bindings.BindPad(GameAction::Streaks, {}));
    ASSERT_FALSE(bindings.BindPad(GameAction::Bullets, {PadButtonB, PadButtonX}));
    ASSERT_FALSE(bindings.BindPad(GameAction::Streaks, {PadButtonA}));
    ASSERT_FALSE(bindings.BindPad(GameAction::Quit, {PadButtonStart}));
    ASSERT_FALSE(bindings.BindPad(GameAction::PlayAgain, {PadButtonBack}));
    PadKeys keys(bindings);
    EXPECT_EQ(Publish(keys, {Holding({PadButtonB, PadDpadUp})}),
              (std::vector<PadKey>{{VK_UP, true}, {VK_CONTROL, true}}));
    // B goes up and X goes down within one call. Ctrl is held before and after, so no release and
    // new press come between.
    EXPECT_TRUE(Publish(keys, {Holding({PadButtonX, PadDpadUp})}).empty()) << "X is bullets too";
    // X and the d-pad are let go while A and Back go down, which makes four changes in one call.
    // Presses and releases come mixed: the list follows a fixed order of keys and does not put
    // releases first.
    EXPECT_EQ(Publish(keys, {Holding({PadButtonA, PadButtonBack})}),
              (std::vector<PadKey>{{VK_UP, false}, {VK_SHIFT, true}, {VK_CONTROL, false}, {VK_RETURN, true}}));
    EXPECT_EQ(Publish(keys, {Holding({PadButtonStart})}),
              (std::vector<PadKey>{{VK_SHIFT, false}, {VK_ESCAPE, true}, {VK_RETURN, false}}));
    // A has belonged to Streaks since the binding above, so Quit is refused and the answer names
    // the action that holds the button.
    EXPECT_EQ(bindings.BindPad(GameAction::Quit, {PadButtonA}), GameAction::Streaks);
}

// The limit itself still counts as centred: StickDeadZone gives nothing and StickDeadZone + 1
// gives a direction, the same on both sides. The end values are those of a signed 16-bit axis.
TEST(GamepadKeysTest, TheStickCountsOnlyOutsideItsDeadZone) {
    const struct {
        int32_t value;
        bool low, high;
    } cases[] = {
        {-32768, true, false}, {-StickDeadZone - 1, true, false}, {-StickDeadZone, false, false},
        {0, false, false},     {StickDeadZone, false, false},     {StickDeadZone + 1, false, true},
        {32767, false, true},
    };
    for (const auto& c : cases) {
        PadControls held{};
        // The flag picks the axis: false is horizontal, true vertical. Negative values mean left
        // or up, so the same table serves both.
        SetStickAxis(held, false, c.value);
        EXPECT_EQ(held[PadStickLeft], c.low) << c.value;
        EXPECT_EQ(held[PadStickRight], c.high) << c.value;
        EXPECT_FALSE(held[PadStickUp] || held[PadStickDown]) << c.value;
        // Cleared so that a Left or Right from the first half cannot fail the last check.
        held = PadControls{};
        SetStickAxis(held, true, c.value);
        EXPECT_EQ(held[PadStickUp], c.low) << c.value;
        EXPECT_EQ(held[PadStickDown], c.high) << c.value;
        EXPECT_FALSE(held[PadStickLeft] || held[PadStickRight]) << c.value;
    }
}

// A is the ship's Ctrl and the form's Enter; B, Alt, is a system key.
TEST(GamepadKeysTest, PadKeysBecomeKeyMessagesOfThePadsLayer) {
    PadKeys keys;
    Publish(keys, {Holding({PadButtonA, PadButtonB, PadButtonX})});
    EXPECT_EQ(keys.ModifierBits(), KEYMOD_CTRL | KEYMOD_ALT | KEYMOD_SHIFT);
    // The modifiers are passed in, not read from the PadKeys above. Alt among them turns even Left
    // into a system key message, while Ctrl leaves a plain WM_KEYDOWN.
    const struct {
        PadKey key;
        int32_t modifiers;
        uint32_t message;
        int formKey;
    } cases[] = {
        {{VK_CONTROL, true}, KEYMOD_CTRL, WM_KEYDOWN, VK_RETURN},
        {{VK_CONTROL, false}, 0, WM_KEYUP, VK_RETURN},
        {{VK_MENU, true}, KEYMOD_ALT, WM_SYSKEYDOWN, VK_MENU},
        {{VK_LEFT, true}, KEYMOD_ALT, WM_SYSKEYDOWN, VK_LEFT},
        {{VK_ESCAPE, true}, 0, WM_KEYDOWN, VK_ESCAPE},
    };
    for (const auto& c : cases) {
        TMsg msg = PadKeyMessage(c.key, c.modifiers, OneWindow);
        EXPECT_EQ(msg.message, c.message) << c.key.vk;
        std::optional<KeyTransition> transition = KeyTransitionOf(msg);
        // An assertion, not an expectation, because the lines below dereference the optional.
        ASSERT_TRUE(transition) << c.key.vk;
        // One message carries two readings: vk is the key a form sees, Enter for A, and sided
        // keeps the key the pad pressed, Ctrl.
        EXPECT_EQ(transition->vk, c.formKey);
        EXPECT_EQ(transition->sided, c.key.vk);
        EXPECT_EQ(transition->down, c.key.down);
        EXPECT_EQ(transition->source, KeySource::Pad);
    }
    Publish(keys, {PadControls{}});
    // The bits follow the keys held now, so they return to zero once everything is let go.
    EXPECT_EQ(keys.ModifierBits(), 0);
}

}  // namespace
