// What an installation ships beside the program: its version, its manual
// page and its icon.
#include <gtest/gtest.h>
#include <png.h>

#include <set>

#include "support/GameWorld.h"
#include "support/Process.h"

namespace {

using TestSupport::ReadText;
using TestSupport::RunProcess;

// Every "--name" in a text (name: a lower-case letter, then letters, digits, hyphens).
std::set<std::string> LongOptions(const std::string& text) {
    auto partOfName = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
    std::set<std::string> found;
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        size_t end = at + 2;
        while (end < text.size() && partOfName(text[end])) ++end;
        if (end > at + 2 && text[at + 2] >= 'a' && text[at + 2] <= 'z') found.insert(text.substr(at, end - at));
        at = end;
    }
    return found;
}

std::string WithoutRoffEscapedHyphens(std::string page) {
    for (size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
    return page;
}

TEST(InstallTest, VersionIsTheBuildsVersion) {
    TestSupport::ProcessResult run = RunProcess(LUMARIS_EXE, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "lumaris " LUMARIS_VERSION "\n");
}

// roff writes a hyphen in an option as "\-": the page, read as plain text,
// and the help must name the same options.
TEST(InstallTest, TheManualPageDescribesExactlyTheOptionsOfTheHelp) {
    TestSupport::ProcessResult help = RunProcess(LUMARIS_EXE, {"--help"});
    ASSERT_EQ(help.status, 0);
    std::string page = ReadText(std::string(LUMARIS_SOURCE_DIR) + "/packaging/lumaris.6.in");
    ASSERT_FALSE(page.empty());
    page = WithoutRoffEscapedHyphens(page);
    std::set<std::string> inHelp = LongOptions(help.out), inPage = LongOptions(page);
    inHelp.insert("--help");  // the help does not list itself
    for (const std::string& name : inHelp) EXPECT_TRUE(inPage.count(name)) << name << " is missing from lumaris.6";
    for (const std::string& name : inPage) EXPECT_TRUE(inHelp.count(name)) << name << " is not in --help";
}

TEST(InstallTest, TheIconIsTheShipOnATransparentSquare) {
    TestSupport::TempDir dir;
    TestSupport::ProcessResult made = RunProcess(LUMARIS_GENBITMAPS, {"--icon", "64", dir.File("icon.png")});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string file = ReadText(dir.File("icon.png"));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    ASSERT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 64u);
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    auto alpha = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * 64 + x) * 4 + 3]; };
    for (int corner : {0, 63}) {
        EXPECT_EQ(alpha(corner, 0), 0);
        EXPECT_EQ(alpha(corner, 63), 0);
    }
    EXPECT_EQ(alpha(32, 32), 255) << "the hull covers the middle";
    int partly = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) partly += alpha(x, y) > 0 && alpha(x, y) < 255;
    EXPECT_GT(partly, 20) << "the outline is smoothed";

    for (const char* size : {"8", "2000", "64x", ""}) {
        TestSupport::ProcessResult bad = RunProcess(LUMARIS_GENBITMAPS, {"--icon", size, dir.File("bad.png")});
        EXPECT_EQ(bad.status, 1) << size;
        EXPECT_NE(bad.err.find("is not a number from 16 to 1024"), std::string::npos) << bad.err;
    }
}

}  // namespace
