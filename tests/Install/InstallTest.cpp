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
    // The search resumes at the end of each run, which is at least two characters on, so the loop
    // always advances. In "--icon=64" it stops at "=" and keeps "--icon".
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        size_t end = at + 2;
        while (end < text.size() && partOfName(text[end])) ++end;
        // The length test comes first, so text[at + 2] is read only when a character is there. A
        // ruler such as "-----" is swallowed as one run and dropped, since its third character is
        // no letter.
        if (end > at + 2 && text[at + 2] >= 'a' && text[at + 2] <= 'z') found.insert(text.substr(at, end - at));
        at = end;
    }
    return found;
}

std::string WithoutRoffEscapedHyphens(std::string page) {
    // Only the backslash is erased, so "\-\-help" becomes "--help".
    for (size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
    return page;
}

TEST(InstallTest, VersionIsTheBuildsVersion) {
    TestSupport::ProcessResult run = RunProcess(LUMARIS_EXE, {"--version"});
    EXPECT_EQ(run.status, 0);
    // Adjacent literals are joined by the compiler, so LUMARIS_VERSION has to be a string literal.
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
    // The sets are compared in both directions, so each missing or surplus option is named in its
    // own failure.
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
    // libpng reads from this memory again in png_image_finish_read, so the string must stay alive
    // and unchanged until then.
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
    ASSERT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 64u);
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    // Rows are packed at 4 bytes a pixel with alpha last: alpha(32, 32) is byte (32 * 64 + 32) * 4
    // + 3 = 8323.
    auto alpha = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * 64 + x) * 4 + 3]; };
    for (int corner : {0, 63}) {
        EXPECT_EQ(alpha(corner, 0), 0);
        EXPECT_EQ(alpha(corner, 63), 0);
    }
    EXPECT_EQ(alpha(32, 32), 255) << "the hull covers the middle";
    // Counts pixels with alpha from 1 to 254; a hard-edged outline would have none.
    int partly = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) partly += alpha(x, y) > 0 && alpha(x, y) < 255;
    EXPECT_GT(partly, 20) << "the outline is smoothed";

    // One size below the range, one above it, one with a trailing letter and one with no digits.
    for (const char* size : {"8", "2000", "64x", ""}) {
        TestSupport::ProcessResult bad = RunProcess(LUMARIS_GENBITMAPS, {"--icon", size, dir.File("bad.png")});
        EXPECT_EQ(bad.status, 1) << size;
        EXPECT_NE(bad.err.find("is not a number from 16 to 1024"), std::string::npos) << bad.err;
    }
}

uint32_t LittleEndian(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    // Goes from the highest byte down, so 2C 01 gives 1 * 256 + 44 = 300. The cast to uint8_t
    // keeps bytes of 0x80 and up from being sign-extended where char is signed, and at() throws if
    // the field runs past the end.
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// The Windows icon holds, at each size Windows asks for, exactly the PNG that
// --icon draws at that size, and its directory points at each one.
TEST(InstallTest, TheWindowsIconHoldsTheIconAtEachSize) {
    TestSupport::TempDir dir;
    TestSupport::ProcessResult made = RunProcess(LUMARIS_GENBITMAPS, {"--ico", dir.File("lumaris.ico")});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string ico = ReadText(dir.File("lumaris.ico"));
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(LittleEndian(ico, 0, 2), 0u);
    EXPECT_EQ(LittleEndian(ico, 2, 2), 1u) << "an icon, not a cursor";
    const std::vector<int> sizes = {16, 32, 48, 256};
    ASSERT_EQ(LittleEndian(ico, 4, 2), sizes.size());
    // The images start after the 6-byte header and four 16-byte directory entries, at byte 70.
    // From here on, end is where the next image has to begin.
    size_t end = 6 + 16 * sizes.size();
    for (size_t i = 0; i < sizes.size(); ++i) {
        const size_t entry = 6 + 16 * i;
        const int size = sizes[i];
        SCOPED_TRACE(size);
        EXPECT_EQ(LittleEndian(ico, entry, 1), static_cast<uint32_t>(size % 256)) << "width (0 means 256)";
        EXPECT_EQ(LittleEndian(ico, entry + 1, 1), static_cast<uint32_t>(size % 256)) << "height";
        EXPECT_EQ(LittleEndian(ico, entry + 4, 2), 1u) << "planes";
        EXPECT_EQ(LittleEndian(ico, entry + 6, 2), 32u) << "bits a pixel";
        const uint32_t length = LittleEndian(ico, entry + 8, 4), offset = LittleEndian(ico, entry + 12, 4);
        EXPECT_EQ(offset, end) << "images follow each other without gaps";
        // Stops the test before compare is given a range outside the file; widening offset first
        // keeps the sum from wrapping at 32 bits where size_t is wider.
        ASSERT_LE(static_cast<size_t>(offset) + length, ico.size());
        end = offset + length;
        const std::string png = dir.File("icon-" + std::to_string(size) + ".png");
        // Draws the same size again through --icon, which ties the two options together byte for
        // byte.
        ASSERT_EQ(RunProcess(LUMARIS_GENBITMAPS, {"--icon", std::to_string(size), png}).status, 0);
        EXPECT_TRUE(ico.compare(offset, length, ReadText(png)) == 0) << "not the icon drawn at this size";
    }
    EXPECT_EQ(end, ico.size()) << "nothing after the last image";
}

}  // namespace
