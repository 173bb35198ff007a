// The generator draws the bitmaps the same on every machine it runs on: the
// files of this build must have exactly these bytes.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"
#include "support/Sha256.h"

namespace {

TEST(GeneratedBitmapsTest, HaveTheSameBytesOnEveryMachine) {
    struct Case {
        const char* name;
        const char* digest;
    };
    const Case cases[] = {
        {"Test1.BMP", "b17a36693ecee43e8b0b8c37a44efa9eb1a2784fe454736199b2dc210e2aa7a7"},
        {"Test2.BMP", "3bfb71f0777a051d13a0232d7de34ff15d4eefe009287c4cafcb9cc8048627b8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = TestSupport::ReadText(std::string(LUMARIS_BIN_DIR) + "/" + c.name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(TestSupport::Sha256Hex(bytes), c.digest);
    }
}

}  // namespace
