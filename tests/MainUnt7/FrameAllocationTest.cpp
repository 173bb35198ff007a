// A frame takes no memory from the heap beyond the objects its steps
// create: every allocation of the process is counted while frames run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/GameWorld.h"

namespace {

bool counting = false;
long allocations = 0;

void* Allocate(std::size_t size) {
    if (counting) ++allocations;
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(FrameAllocationTest, AFrameAllocatesOnlyTheObjectsItsStepsCreate) {
    TestSupport::GameWorld world;
    MainUnt7::TBasic& basic = world.Start();
    long created = 0;
    Subunit7::ActorAllocationFails = [&created] {
        ++created;
        return false;
    };
    // Every weapon held, moving up and down: the table fills and empties,
    // lights of many intensities are drawn, sprites are keyed.
    Platform::Keyboard& keys = Platform::TheKeyboard();
    for (int vk : {Platform::VK_CONTROL, Platform::VK_MENU, Platform::VK_SHIFT}) keys.Set(vk, true);
    world.Frames(3);  // the first frames may set up what later ones reuse
    // So may the first keyed blit of each sprite: it keeps the sprite's runs.
    for (const Platform::TRect& rect : Subunit7::SpriteRects) ASSERT_EQ(basic.BltSprite(0, 0, rect), DDraw::DD_OK);
    created = 0;
    counting = true;
    for (int frame = 0; frame < 300; ++frame) {
        keys.Set(Platform::VK_UP, frame % 80 < 40);
        keys.Set(Platform::VK_DOWN, frame % 80 >= 40);
        basic.UpdateFrame();
    }
    counting = false;
    Subunit7::ActorAllocationFails = nullptr;
    EXPECT_GT(created, 300) << "the frames created objects";
    EXPECT_EQ(allocations, created);
}

}  // namespace
