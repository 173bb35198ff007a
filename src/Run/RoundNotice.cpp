#include "Run/RoundNotice.h"

namespace Run {

namespace {

// "KEY: what", KEY the first of the action's keys; "" when it has none.
std::string KeyFor(const Platform::KeyBindings& keys, Platform::GameAction action, const char* what) {
    const std::string names = Platform::KeyListText(keys.KeysOf(action));
    if (names.empty()) return "";
    return names.substr(0, names.find(' ')) + ": " + what;
}

// The line of what may follow; "" when no key does either.
std::string ChoicesLine(const Platform::KeyBindings& keys) {
    const std::string again = KeyFor(keys, Platform::GameAction::PlayAgain, "play again");
    const std::string quit = KeyFor(keys, Platform::GameAction::Quit, "quit");
    const std::string between = again.empty() || quit.empty() ? "" : "   ";
    return again + between + quit;
}

std::string WithChoices(const char* end, const std::string& choices) {
    return choices.empty() ? std::string(end) : std::string(end) + "\n" + choices;
}

}  // namespace

RoundNotices::RoundNotices(const Platform::KeyBindings& keys)
    : shipLost_(WithChoices("Ship lost", ChoicesLine(keys))),
      enemyDestroyed_(WithChoices("Enemy destroyed", ChoicesLine(keys))) {}

const char* RoundNotices::For(MainUnt7::RoundEnd round) const {
    switch (round) {
        case MainUnt7::RoundEnd::ShipLost: return shipLost_.c_str();
        case MainUnt7::RoundEnd::EnemyDestroyed: return enemyDestroyed_.c_str();
        case MainUnt7::RoundEnd::None: break;
    }
    return nullptr;
}

}  // namespace Run
