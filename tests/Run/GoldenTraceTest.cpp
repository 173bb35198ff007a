// Pins the course of whole runs: two varied key scripts, their traces and
// the pixels of a few captured frames, by digest. A change that alters every
// run the same way passes the self-consistency tests but not this one; a
// refactoring that is truly neutral keeps every digest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/GameWorld.h"
#include "support/PngReader.h"
#include "support/Process.h"
#include "support/Sha256.h"

namespace {

using TestSupport::Sha256Hex;

// One picture to check: the frame's number, which also names the PNG file, and the digest its
// pixels must have.
struct GoldenCapture {
    uint32_t frame;
    const char* pixelDigest;  // SHA-256 of the decoded RGB rows
};

// One whole run of the program: its key script, any further options, and the digests of its trace
// and captured frames. The name only labels failures.
struct GoldenRun {
    const char* name;
    const char* script;  // under tests/data
    std::vector<std::string> extraArgs;
    const char* traceDigest;
    std::vector<GoldenCapture> captures;
};

// Joins the frame numbers with commas as --capture-frames takes them, for example 1,150,500. An
// empty list gives an empty string.
std::string CaptureList(const std::vector<GoldenCapture>& captures) {
    std::string list;
    for (const GoldenCapture& capture : captures) {
        if (!list.empty()) list += ',';
        list += std::to_string(capture.frame);
    }
    return list;
}

// Gives the file name of a captured frame, padded with zeros to six digits: frame 150 is
// 000150.png. A longer number is not cut: ten digits, .png and the final zero take 15 of the 16
// bytes.
std::string CaptureName(uint32_t frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06u.png", static_cast<unsigned>(frame));
    return name;
}

// Built on the first call and kept until the program ends, so the reference stays valid. In the
// second run the virtual clock starts 7296 ticks before its 32-bit wrap. At 17 ticks a frame, a
// plain script line reads 14 at frame 431.
const std::vector<GoldenRun>& GoldenRuns() {
    static const std::vector<GoldenRun> runs = {
        {"ship outlasts the enemy",
         "golden-ship.keys",
         {},
         "58773dc2949745d14031308a3b3518caf9ab3a9628bb9626a3b4e1aa8a1db7be",
         {{1, "811cf404bff400d7defdf5b7d46839e708c7a438d23f605b8c0dabf969f8513a"},
          {150, "63b164ca566319c6006bb36998f0d0fdc186eb10a85c816458ff46c04c28e1bd"},
          {500, "9a8d4c8d19325a9fdaf626cbc06220571a8378241a0711010173793254663745"},
          {2400, "e373b2be79dddeb1f9260f78796c102c4e8650f1b89da379ac8009d2f212e10b"},
          {3607, "2d9cf8e8bff39f4855e966808bb8fdba21552c6250e29b3c01c0a734f5a25489"}}},
        {"enemy outlasts the ship, red low, clock wraps",
         "golden-enemy.keys",
         {"--pixel-format", "rgb", "--tick-start", "4294960000", "--tick-step", "17"},
         "f9ae331a3523f83ceb527aacc37ffd33f80df5e308b29880b5e00157a351c210",
         {{1, "811cf404bff400d7defdf5b7d46839e708c7a438d23f605b8c0dabf969f8513a"},
          {400, "8a3c74c3434dae5de383be2f30076df43d9c2b6a5f93f8972952dacc49be58a8"},
          {800, "fb2f2b1f8087e46cbe75bee98e271d97e97ddb7489711eac8904cfa09d99bd98"},
          {3000, "34b0f0282a7eb6a324c5dc95164d785f9addfec97b769e2e1b71601b394f1357"}}},
    };
    return runs;
}

TEST(GoldenTraceTest, ScriptedRunsKeepTheirTracesAndPictures) {
    for (const GoldenRun& run : GoldenRuns()) {
        SCOPED_TRACE(run.name);
        // Each run gets a directory of its own, so a trace or picture left by the run before
        // cannot be taken for this one's.
        TestSupport::TempDir dir;
        std::filesystem::create_directory(dir.File("shots"));
        std::vector<std::string> args = {"--headless",
                                         "--input",
                                         std::string(LUMARIS_SOURCE_DIR) + "/tests/data/" + run.script,
                                         "--trace",
                                         dir.File("trace.jsonl"),
                                         "--capture",
                                         dir.File("shots"),
                                         "--capture-frames",
                                         CaptureList(run.captures)};
        args.insert(args.end(), run.extraArgs.begin(), run.extraArgs.end());
        TestSupport::ProcessResult result = TestSupport::RunProcess(LUMARIS_EXE, args);
        // Ends the test at once: after a failed run, missing files would only add misleading
        // digest errors.
        ASSERT_EQ(result.status, 0) << result.err;
        // The digest covers every byte of the trace, so a mismatch says that something changed but
        // not where. Compare the two traces themselves to find the first differing frame.
        EXPECT_EQ(Sha256Hex(TestSupport::ReadText(dir.File("trace.jsonl"))), run.traceDigest);
        for (const GoldenCapture& capture : run.captures) {
            std::optional<TestSupport::RgbImage> image =
                TestSupport::ReadPng(dir.File("shots/" + CaptureName(capture.frame)));
            // Must come before the image is used, since a picture that is missing or cannot be
            // decoded leaves the optional empty.
            ASSERT_TRUE(image) << "frame " << capture.frame;
            // Hashes the decoded pixels rather than the PNG file, so a change in how the file is
            // compressed keeps the digest.
            std::string rgb(image->rgb.begin(), image->rgb.end());
            EXPECT_EQ(Sha256Hex(rgb), capture.pixelDigest) << "frame " << capture.frame;
        }
    }
}

// The digest helper itself, on the standard's vectors (one crosses a block).
TEST(GoldenTraceTest, DigestMatchesTheStandardVectors) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 1000 bytes are 15 full blocks of 64 and 40 bytes more, so the helper has to carry its state
    // from block to block and pad the last one.
    EXPECT_EQ(Sha256Hex(std::string(1000, 'a')), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

}  // namespace
