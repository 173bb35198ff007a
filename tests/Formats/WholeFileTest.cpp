// The bounded reader behind bitmaps and key scripts: the limit holds to the
// byte, and each kind of failure says which it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Formats/WholeFile.h"
#include "support/Files.h"

namespace {

using Platform::FileKinds;
using Platform::ReadWholeFile;
using Kind = Platform::WholeFileError::Kind;

TEST(WholeFileTest, TheLimitHoldsToTheByteForEveryKindOfFile) {
    TestSupport::TempDir dir;
    const std::vector<uint8_t> bytes(70000, 5);  // more than one read's worth
    TestSupport::WriteText(dir.File("file"), std::string(bytes.begin(), bytes.end()));
    for (FileKinds kinds : {FileKinds::RegularOnly, FileKinds::Any}) {
        SCOPED_TRACE(kinds == FileKinds::Any ? "any" : "regular only");
        EXPECT_EQ(ReadWholeFile(dir.File("file"), bytes.size(), kinds), bytes);
        Platform::WholeFileError why;
        EXPECT_FALSE(ReadWholeFile(dir.File("file"), bytes.size() - 1, kinds, &why));
        EXPECT_EQ(why.kind, Kind::TooLarge);
    }
}

// One buffer read into again and again holds exactly the last file read.
TEST(WholeFileTest, AReusedBufferHoldsExactlyTheLastFile) {
    TestSupport::TempDir dir;
    const std::string longer(70000, 'a'), shorter = "0123456789";
    TestSupport::WriteText(dir.File("long"), longer);
    TestSupport::WriteText(dir.File("short"), shorter);
    std::vector<uint8_t> buffer;
    for (FileKinds kinds : {FileKinds::RegularOnly, FileKinds::Any}) {
        ASSERT_TRUE(Platform::ReadWholeFileInto(dir.File("long"), 1 << 20, kinds, buffer));
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), longer);
        ASSERT_TRUE(Platform::ReadWholeFileInto(dir.File("short"), 1 << 20, kinds, buffer));
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), shorter);
        EXPECT_FALSE(Platform::ReadWholeFileInto(dir.File("long"), 100, kinds, buffer)) << "over the limit";
    }
}

TEST(WholeFileTest, EachFailureSaysWhatItWas) {
    TestSupport::TempDir dir;
    struct Case {
        const char* what;
        std::string path;
        FileKinds kinds;
        Kind kind;
        int error;
    };
    const Case cases[] = {
        {"a missing file", dir.File("missing"), FileKinds::Any, Kind::System, ENOENT},
#ifdef _WIN32  // the C runtime there refuses to open a folder at all
        {"a folder, regular files only", dir.Path(), FileKinds::RegularOnly, Kind::System, EACCES},
        {"a folder, any file", dir.Path(), FileKinds::Any, Kind::System, EACCES},
#else
        {"a folder, regular files only", dir.Path(), FileKinds::RegularOnly, Kind::NotRegular, 0},
        {"a folder, any file", dir.Path(), FileKinds::Any, Kind::System, EISDIR},
#endif
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)  // node's file system and Windows have no /dev/zero
        {"an endless device", "/dev/zero", FileKinds::Any, Kind::TooLarge, 0},
        {"a device, regular files only", "/dev/zero", FileKinds::RegularOnly, Kind::NotRegular, 0},
#endif
    };
    for (const Case& c : cases) {
        Platform::WholeFileError why;
        EXPECT_FALSE(ReadWholeFile(c.path, 1 << 20, c.kinds, &why)) << c.what;
        EXPECT_EQ(why.kind, c.kind) << c.what;
        EXPECT_EQ(why.error, c.error) << c.what;
    }
}

}  // namespace
