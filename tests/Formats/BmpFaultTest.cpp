// The sentence that tells a player why a bitmap file cannot be read.
#include <gtest/gtest.h>

#include <fstream>

#include "Formats/BmpFault.h"
#include "support/BmpWriter.h"
#include "support/GameWorld.h"

namespace {

using TestSupport::TempDir;

// Checks the sentence Platform::DescribeBmpFault gives for each kind of unreadable bitmap, and the
// digit grouping of Platform::WithThousands. Damaged copies of one good bitmap pass through Text
// into files of a temporary directory, because the sentence has to begin with the file's own name.
std::string Text(const TestSupport::BmpFile& file) { return std::string(file.Bytes.begin(), file.Bytes.end()); }

TEST(BmpFaultTest, NamesWhatIsWrongWithTheFile) {
    TempDir dir;
    // 4 x 2 pixels, 24 bits: rows of 12 bytes after 54 bytes of headers.
    const TestSupport::BmpFile good = TestSupport::WriteBmp(TestSupport::BgrPicture(4, 2), {});
    TestSupport::BmpFile shortFile = good, rowsShort = good, headerShort = good, odd = good;
    // The whole file is 54 + 2 * 12 = 78 bytes, so 60 keeps all the headers and 6 bytes of pixels.
    shortFile.Truncate(60);
    rowsShort.PutU32(TestSupport::BmpField::FileSize, 0);  // no size stated: the rows tell it
    rowsShort.Truncate(64);
    // Ten bytes end inside the headers, so the expected sentence gives no total.
    headerShort.Truncate(10);
    odd.PutU32(TestSupport::BmpField::Compression, 77);
    struct Case {
        const char* name;
        std::string content;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"empty.bmp", "", "empty.bmp is empty."},
        {"text.bmp", "hello, world", "text.bmp is not a bitmap file."},
        {"short.bmp", Text(shortFile), "short.bmp is cut short: 60 of 78 bytes."},
        {"rows.bmp", Text(rowsShort), "rows.bmp is cut short: 64 of 78 bytes."},
        {"header.bmp", Text(headerShort), "header.bmp is cut short: 10 bytes."},
        {"odd.bmp", Text(odd), "odd.bmp is damaged or a kind of bitmap that cannot be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // the next line reads it.
        std::ofstream(dir.File(c.name), std::ios::binary) << c.content;
        EXPECT_EQ(Platform::DescribeBmpFault(dir.File(c.name)), c.sentence);
    }
    EXPECT_EQ(Platform::DescribeBmpFault(dir.File("gone.bmp")), "gone.bmp is missing from " + dir.Path() + ".");
    EXPECT_EQ(Platform::DescribeBmpFault(dir.Path()), dir.Path().substr(dir.Path().rfind('/') + 1) + " is not a file.");
}

TEST(BmpFaultTest, GroupsThousands) {
    // 999 and 1000 sit on either side of the first comma.
    for (auto [value, text] : std::vector<std::pair<unsigned long long, std::string>>{
             {0, "0"}, {999, "999"}, {1000, "1,000"}, {921654, "921,654"}, {1234567890, "1,234,567,890"}})
        EXPECT_EQ(Platform::WithThousands(value), text);
}

}  // namespace
