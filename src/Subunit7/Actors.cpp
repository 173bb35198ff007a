// Object memory, the table of slots, placing, moving and hitting.
#include <bit>
#include <new>

#include "MainUnt7/BasicView.h"
#include "Subunit7/Subunit7.h"

namespace Subunit7 {

TActorTable Actors;
std::function<bool()> ActorAllocationFails;

namespace {

constexpr TKindSet KindBit(uint8_t kind) { return kind < 8 ? static_cast<TKindSet>(1u << kind) : 0; }

// Energy may run below zero; wrap instead of overflowing.
int32_t Subtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The two points of an object that a hit test puts on a target's box: the
// top-left pixel, and the point just beyond the bottom-right one.
class HitPoints {
public:
    explicit HitPoints(const TActor& object)
        : x_(object.X), y_(object.Y), width_(object.Width), height_(object.Height) {}

    // Whether either point lies on the box.
    bool OnBox(const TActor& box) const {
        return static_cast<int>(OnBox(box, x_, y_)) | static_cast<int>(OnBox(box, x_ + width_, y_ + height_));
    }
    // True whenever OnBox is: along each axis the two points lie a size apart,
    // so a box that holds one of them holds the first point once the box is
    // stretched by that size on the side the second lies. One unsigned
    // comparison an axis tests a span of positive length; an empty box may
    // pass, and the exact test then refuses it.
    bool CloseTo(const TActor& box) const {
        return static_cast<int>(static_cast<uint64_t>(x_ + Positive(width_) - box.X) <
                                static_cast<uint64_t>(box.Width + Magnitude(width_))) &
               (static_cast<uint64_t>(y_ + Positive(height_) - box.Y) <
                static_cast<uint64_t>(box.Height + Magnitude(height_)));
    }

private:
    static int64_t Positive(int64_t value) { return value > 0 ? value : 0; }
    static int64_t Magnitude(int64_t value) { return value < 0 ? -value : value; }
    // Every comparison is made and the results combined without branches:
    // which test fails first follows no pattern.
    static bool OnBox(const TActor& box, int64_t px, int64_t py) {
        return (box.X <= px) & (px < int64_t{box.X} + box.Width) & (box.Y <= py) & (py < int64_t{box.Y} + box.Height);
    }

    int64_t x_, y_, width_, height_;
};

}  // namespace

void* AllocateActor(size_t size) {
    if (ActorAllocationFails && ActorAllocationFails()) return nullptr;
    return ::operator new(size, std::nothrow);
}

void Dispose(TActor* actor) {
    if (actor == nullptr) return;
    actor->Done();
    actor->~TActor();
    ::operator delete(actor);
}

void TActorTable::Set(size_t slot, TActor* actor) {
    const size_t word = slot / 64;
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if (kinds_[slot] < slotsOfKind_.size()) slotsOfKind_[kinds_[slot]].words[word] &= ~bit;
    slots_[slot] = actor;
    kinds_[slot] = actor != nullptr ? actor->Kind : NoKind;
    if (kinds_[slot] < slotsOfKind_.size()) slotsOfKind_[kinds_[slot]].words[word] |= bit;
}

TSlotSet TActorTable::SlotsOf(TKindSet kinds) const {
    TSlotSet slots;
    for (size_t kind = 0; kind < slotsOfKind_.size(); ++kind) {
        if ((kinds >> kind & 1) == 0) continue;
        for (size_t word = 0; word < slots.words.size(); ++word) slots.words[word] |= slotsOfKind_[kind].words[word];
    }
    return slots;
}

bool FreeSlot(int32_t& slot) {
    for (int32_t i = 1; i <= MaxActors; ++i)
        if (Actors[i] == nullptr) {
            slot = i;
            return true;
        }
    return false;
}

TKindSet TargetKinds(uint8_t kind) {
    switch (kind) {
        case 0:
        case 1: return KindBit(5);
        case 2: return KindBit(1) | KindBit(3) | KindBit(4);
        default: return 0;
    }
}

// --- placing ---------------------------------------------------------------

void TActor::Init(uint8_t kind, int32_t x, int32_t y, int32_t energy) {
    Kind = kind;
    SrcRect = kind < SpriteRects.size() ? SpriteRects[kind] : TRect{};
    Width = SrcRect.Right - SrcRect.Left;
    Height = SrcRect.Bottom - SrcRect.Top;
    // Where SetX or SetY refuses the place, the coordinate takes the value
    // the clamping setter would give, so it is always defined.
    X = x < 0 ? 0 : (int64_t{x} + Width < ScreenWidth ? x : ScreenWidth - 1 - Width);
    Y = y < 0 ? 0 : (int64_t{y} + Height < ScreenHeight ? y : ScreenHeight - 1 - Height);
    SetX(x);
    SetY(y);
    Energy = energy;
    PosX = Real6(x);
    PosY = Real6(y);
}

void TMover::InitMover(uint8_t kind, int32_t x, int32_t y, int32_t energy, Real6 velX, Real6 velY, Real6 accX,
                       Real6 accY) {
    TActor::Init(kind, x, y, energy);
    VelX = velX;
    VelY = velY;
    AccX = accX;
    AccY = accY;
}

namespace {

// One axis of a place: the integer setter refuses a place off the screen,
// the real setter clamps it to the last place the integer one accepts.
void SetAxis(int32_t value, int32_t size, int32_t screen, int32_t& integer, Real6& real) {
    if (value >= 0 && int64_t{value} + size < screen) {
        integer = value;
        real = Real6(value);
    }
}

// A Real6 whose bits every store of its value gives: an exponent byte of 0
// reads as zero, whatever the other bytes hold, and zero stores as all zeros.
Real6 Stored(const Real6& real) { return real.ReadsAsZero() ? Real6() : real; }

// Stores a value of the arithmetic Real and leaves in it what the store reads
// back, without reading the Real6 again.
Real6 Store(Extended& value) {
    const Real6 real(value);
    value = real.Value();
    return real;
}
Real6 Store(Fixed& value) { return Real6::FromFixed(value, value); }

// The real setter for a value already stored (`stored`, whose value `value`
// is), with `end` = screen - size and `last` = screen - 1 - size: a value left
// as it is keeps those bits, which is what storing it again would give, so
// only a clamped value is stored anew.
template <class Real>
void SetStoredPosAxis(const Real6& stored, Real value, Real end, Real last, int32_t& integer, Real6& real) {
    bool clamped = false;
    if (value < Real(0)) value = Real(0), clamped = true;
    if (value >= end) value = last, clamped = true;
    real = clamped ? Store(value) : stored;
    integer = Conv(value);
}

void SetPosAxis(Real6 value, int32_t size, int32_t screen, int32_t& integer, Real6& real) {
    SetStoredPosAxis<Extended>(Stored(value), value.Value(), screen - size, screen - 1 - size, integer, real);
}

// The values of one axis a flight reads, in the arithmetic Real. Extended
// reads every value; Fixed only those that have its form.
template <class Real>
struct FlightAxis {
    Real integer, place, velocity, acceleration;
    Real end, last;  // screen - size, screen - 1 - size
};

bool ReadInteger(int64_t value, Extended& real) {
    real = static_cast<int32_t>(value);
    return true;
}
bool ReadInteger(int64_t value, Fixed& real) {
    if (!Fixed::Holds(value)) return false;
    real = Fixed(static_cast<int32_t>(value));
    return true;
}
bool ReadReal(const Real6& value, Extended& real) {
    real = value.Value();
    return true;
}
bool ReadReal(const Real6& value, Fixed& real) { return value.ToFixed(real); }

template <class Real>
bool ReadAxis(int32_t integer, const Real6& place, const Real6& velocity, const Real6& acceleration, int32_t size,
              int32_t screen, FlightAxis<Real>& axis) {
    return ReadInteger(integer, axis.integer) && ReadInteger(int64_t{screen} - size, axis.end) &&
           ReadInteger(int64_t{screen} - 1 - size, axis.last) && ReadReal(place, axis.place) &&
           ReadReal(velocity, axis.velocity) && ReadReal(acceleration, axis.acceleration);
}

// The bounds test: the integer place plus the velocity, a sum of exactly 0
// staying in and one of exactly screen - size going out.
template <class Real>
bool LeavesScreen(const FlightAxis<Real>& axis) {
    const Real next = axis.integer + axis.velocity;
    return next < Real(0) || next >= axis.end;
}

// place + velocity through the real setter, then velocity + acceleration.
// Each sum is stored once, and its stored value is what the setter compares
// and converts. Adding a zero acceleration gives the velocity itself, already
// a stored value, so the usual case does no sum.
template <class Real>
void MoveAxis(const FlightAxis<Real>& axis, int32_t& integer, Real6& place, Real6& velocity,
              const Real6& acceleration) {
    Real sum = axis.place + axis.velocity;
    const Real6 stored = Store(sum);
    SetStoredPosAxis(stored, sum, axis.end, axis.last, integer, place);
    if (acceleration.ReadsAsZero()) {
        velocity = Stored(velocity);
        return;
    }
    Real accelerated = axis.velocity + axis.acceleration;
    velocity = Store(accelerated);
}

// What Fly does after the hit test, in the arithmetic Real.
template <class Real>
struct Flight {
    FlightAxis<Real> x, y;

    bool Read(const TMover& m) {
        return ReadAxis(m.X, m.PosX, m.VelX, m.AccX, m.Width, ScreenWidth, x) &&
               ReadAxis(m.Y, m.PosY, m.VelY, m.AccY, m.Height, ScreenHeight, y);
    }
    bool Step(TMover& m, bool result) const {
        if (LeavesScreen(x) || LeavesScreen(y)) return false;
        MoveAxis(x, m.X, m.PosX, m.VelX, m.AccX);
        MoveAxis(y, m.Y, m.PosY, m.VelY, m.AccY);
        return result;
    }
};

}  // namespace

void TActor::SetX(int32_t value) { SetAxis(value, Width, ScreenWidth, X, PosX); }
void TActor::SetY(int32_t value) { SetAxis(value, Height, ScreenHeight, Y, PosY); }
void TActor::SetPosX(Real6 value) { SetPosAxis(value, Width, ScreenWidth, X, PosX); }
void TActor::SetPosY(Real6 value) { SetPosAxis(value, Height, ScreenHeight, Y, PosY); }

// --- moving and hitting ----------------------------------------------------------

bool TMover::Fly() {
    bool result = Alive();
    if (result) result = CheckHit();
    // Whole numbers of 2^-32ths give Extended's bits where every value has
    // that form, as a step's values almost always have.
    Flight<Fixed> exact;
    if (exact.Read(*this)) return exact.Step(*this, result);
    Flight<Extended> general;
    general.Read(*this);
    return general.Step(*this, result);
}

bool TActor::CheckHit() {
    TKindSet targets = TargetKinds(Kind);
    if (targets == 0) return true;
    return HitScan(targets);
}

// The first slot, in slot order, holding a target whose box the object's
// corners touch takes the hit; the table's slot sets skip every other slot.
// Most targets lie far away: a first pass over a word's targets keeps those
// near enough (CloseTo), testing every one without a branch, and only those
// get the exact test, still in slot order.
bool TActor::HitScan(TKindSet targets) {
    const TSlotSet candidates = Actors.SlotsOf(targets);
    const HitPoints points(*this);
    for (size_t word = 0; word < candidates.words.size(); ++word) {
        uint64_t close = 0;
        for (uint64_t bits = candidates.words[word]; bits != 0; bits &= bits - 1) {
            const int index = std::countr_zero(bits);
            close |= uint64_t{points.CloseTo(*Actors[word * 64 + static_cast<size_t>(index)])} << index;
        }
        for (; close != 0; close &= close - 1) {
            TActor& other = *Actors[word * 64 + static_cast<size_t>(std::countr_zero(close))];
            if (points.OnBox(other)) {
                other.Energy = Subtract(other.Energy, Energy);
                return false;
            }
        }
    }
    return true;
}

void TActor::DrawSprite() {
    MainUnt7::TBasicView* view = MainUnt7::BasicView();
    if (view != nullptr) MainUnt7::RetryUntilChecked(*view, [&] { return view->BltSprite(X, Y, SrcRect); });
}

}  // namespace Subunit7
