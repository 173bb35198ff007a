// Every input the bitmap fuzzer ever found a fault with, replayed through the
// same path; the sanitizer build turns any fault back into a failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "BitmapProbe.h"
#include "Formats/BmpDecoder.h"

namespace {

TEST(FuzzRegressionTest, EveryKeptInputLoadsOrIsRejectedCleanly) {
    std::filesystem::path dir = std::filesystem::path(LUMARIS_SOURCE_DIR) / "fuzz" / "regressions";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
        SCOPED_TRACE(entry.path().string());
        auto bytes = Platform::ReadWholeFile(entry.path().string());
        ASSERT_TRUE(bytes);
        Probe::ProbeBitmapBytes(bytes->data(), bytes->size());
        ++replayed;
    }
    RecordProperty("replayed", replayed);
}

}  // namespace
