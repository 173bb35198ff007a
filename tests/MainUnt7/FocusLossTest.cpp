// Full screen losing the display to another window and getting it back,
// with the window system asking for a repaint in between.
#include <gtest/gtest.h>

#include "Formats/BmpDecoder.h"
#include "Platform/Gdi.h"
#include "support/GameWorld.h"

using TestSupport::GameWorld;

namespace {

void Messages(GameWorld& world, int count) {
    for (int i = 0; i < count; ++i) world.application->HandleMessage();
}

TEST(FocusLossTest, ARepaintWhileTheDisplayIsLostWaitsAndTheSurfacesComeBackQuietly) {
    GameWorld world;
    world.Start();
    Messages(world, 5);
    world.backend.LoseDisplay();
    world.backend.Expose();  // the window that took the focus went away
    const int presents = world.backend.Presents();
    const int files = Platform::GdiFilesRead();
    Messages(world, 10);
    EXPECT_EQ(world.backend.Presents(), presents) << "nothing is shown while the display is away";
    EXPECT_EQ(Platform::GdiFilesRead(), files) << "no bitmap is read before the display is back";

    world.backend.RegainDisplay();
    Messages(world, 5);
    EXPECT_EQ(world.backend.ErrorsReported(), 0) << "no error for a passing loss";
    EXPECT_EQ(Platform::GdiFilesRead() - files, 4) << "the restore's reload, then the repaint's";
    EXPECT_GT(world.backend.Presents(), presents);

    // The background is back in the restored surfaces: the top row shows it.
    auto file = Platform::ReadWholeFile(world.BitmapFile(2));
    ASSERT_TRUE(file);
    std::optional<Platform::DecodedBitmap> background = Platform::DecodeBmp(*file);
    ASSERT_TRUE(background);
    const std::vector<uint8_t>& shown = world.backend.LastFrameRgb();
    ASSERT_GE(shown.size(), size_t{640 * 3});
    for (int x = 0; x < 640; ++x) {
        const uint8_t* want = &background->Pixels[x * 3];
        ASSERT_EQ(shown[x * 3], want[2]) << x;
        ASSERT_EQ(shown[x * 3 + 1], want[1]) << x;
        ASSERT_EQ(shown[x * 3 + 2], want[0]) << x;
    }
}

}  // namespace
