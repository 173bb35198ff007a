/*
 * Builds one JSON object per frame by appending text. TraceLine writes the frame's own values,
 * then the pressed keys, then one nested object per occupied slot. The result has no line break,
 * so the caller adds it.
 */
#include "Run/Trace.h"

#include <algorithm>

#include "Run/ActorType.h"
#include "Run/KeyScript.h"
#include "Subunit7/Subunit7.h"

namespace Run {

using namespace Subunit7;

namespace {

// Writes the stored bytes in their own order, so no rounding can hide a difference: bytes 0x81 and
// 0x0a give "810a".
std::string Hex(const Real6& real) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : real.Bytes()) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Begins with a comma, so a first member must already stand in the object. The value goes in
// unescaped: quoted text must hold no quote or backslash, while numbers and arrays are passed
// unquoted.
void Field(std::string& out, const char* name, const std::string& value, bool quoted = false) {
    out += ",\"";
    out += name;
    out += "\":";
    if (quoted) out += '"';
    out += value;
    if (quoted) out += '"';
}

std::string ActorJson(int slot, const TActor& actor) {
    std::string out = "{\"slot\":" + std::to_string(slot);
    Field(out, "type", TypeName(TypeOf(actor)), true);
    Field(out, "kind", std::to_string(actor.Kind));
    Field(out, "x", std::to_string(actor.X));
    Field(out, "y", std::to_string(actor.Y));
    Field(out, "energy", std::to_string(actor.Energy));
    Field(out, "posx", Hex(actor.PosX), true);
    Field(out, "posy", Hex(actor.PosY), true);
    if (const auto* mover = dynamic_cast<const TMover*>(&actor)) {
        Field(out, "velx", Hex(mover->VelX), true);
        Field(out, "vely", Hex(mover->VelY), true);
        Field(out, "accx", Hex(mover->AccX), true);
        Field(out, "accy", Hex(mover->AccY), true);
    }
    if (const auto* player = dynamic_cast<const TPlayer*>(&actor)) {
        Field(out, "frame", std::to_string(player->Frame));
        Field(out, "frametick", std::to_string(player->FrameTick));
        Field(out, "firedelay", std::to_string(player->FireDelay));
    }
    return out + "}";
}

}  // namespace

std::string TraceLine(uint32_t frame, uint32_t tick, const std::vector<uint32_t>& readings, uint32_t seed,
                      const std::vector<Platform::KeyPoll>& polls) {
    std::string out = "{\"frame\":" + std::to_string(frame);
    Field(out, "tick", std::to_string(tick));
    // The list appears only when the readings differ: 100, 100 adds nothing, 100, 101 adds
    // [100,101]. With no readings the test is never run, so front() is not called on an empty
    // list.
    if (std::any_of(readings.begin(), readings.end(), [&](uint32_t reading) { return reading != readings.front(); })) {
        std::string ticks = "[";
        for (uint32_t reading : readings) {
            // A size above 1 means an element already follows the bracket, so a comma is due.
            if (ticks.size() > 1) ticks += ',';
            ticks += std::to_string(reading);
        }
        Field(out, "ticks", ticks + "]");
    }
    Field(out, "seed", std::to_string(seed));
    std::string keys = "[";
    for (const Platform::KeyPoll& poll : polls) {
        const char* name = PolledKeyName(poll.vk);
        // Skipped before the comma is added, or the array would get an empty element. A key polled
        // twice while pressed is listed twice.
        if (!poll.pressed || name == nullptr) continue;
        if (keys.size() > 1) keys += ',';
        keys += '"';
        keys += name;
        keys += '"';
    }
    Field(out, "keys", keys + "]");
    std::string actors = "[";
    for (int slot = 1; slot <= MaxActors; ++slot) {
        // Empty slots leave no gap in the array, so an actor is known by its slot member and not
        // by its position.
        if (Actors[slot] == nullptr) continue;
        if (actors.size() > 1) actors += ',';
        actors += ActorJson(slot, *Actors[slot]);
    }
    Field(out, "actors", actors + "]");
    return out + "}";
}

}  // namespace Run
