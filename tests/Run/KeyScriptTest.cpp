/*
 * Pins the text format of key scripts and recordings, and how command-line options are read.
 * Parsing turns text into a script that is asked, by frame number from 1, for the keys held, the
 * clock's reading and the recorded state digest. RecordingLines goes the other way: it gathers
 * frames into lines, and one test parses its output and compares each frame with what went in. A
 * failed parse gives no value and leaves its reason in the error string, so the tests look at that
 * string after a failure. The options tests check values, defaults and refusals in the same way.
 */
#include <gtest/gtest.h>

#include "Run/KeyScript.h"
#include "Run/Options.h"
#include "Run/Recording.h"

using namespace Run;

namespace {

TEST(KeyScriptTest, ParsesRunsCommentsAndBlankLines) {
    std::string error;
    std::optional<KeyScript> script =
        KeyScript::Parse("# a comment\n\n3 Left+Ctrl   # trailing comment\n2 -\r\n1 Esc+F12+Shift\n", error);
    ASSERT_TRUE(script) << error;
    // The counts add up: 3 + 2 + 1. The first line holds frames 1 to 3, the second 4 and 5, the
    // third frame 6. Comments and blank lines take no frames, and the carriage return before a
    // line feed is dropped.
    EXPECT_EQ(script->TotalFrames(), 6u);
    EXPECT_EQ(script->KeysAt(1), KeyLeft | KeyCtrl);
    EXPECT_EQ(script->KeysAt(3), KeyLeft | KeyCtrl);
    EXPECT_EQ(script->KeysAt(4), 0);
    EXPECT_EQ(script->KeysAt(6), KeyEsc | KeyF12 | KeyShift);
    EXPECT_EQ(script->KeysAt(7), 0) << "nothing is held past the end";
    // Asked after frame 7 on purpose: a script that remembers its place for quick lookups must
    // also find its way back.
    EXPECT_EQ(script->KeysAt(2), KeyLeft | KeyCtrl) << "looking back works too";
}

TEST(KeyScriptTest, RejectsMalformedLinesWithTheirNumber) {
    struct Case {
        const char* text;
        // Only the start of the expected message, so a case may pin just the line number or the
        // full wording.
        const char* error;
    };
    const Case cases[] = {
        {"1 -\nx Left\n", "line 2"},
        {"0 Left\n", "line 1"},
        {"-3 Left\n", "line 1"},
        {"4\n", "line 1: missing keys"},
        {"4 Left Right\n", "line 1: unexpected"},
        {"\n\n2 left\n", "line 3: unknown key 'left'"},
        {"2 Left++Up\n", "line 1: empty key name"},
        {"2 Left+\n", "line 1: empty key name"},
        {"99999999999999999999999 -\n", "line 1"},
        {"4294967296 -\n", "line 1: expected a frame count from 1 to 4294967295, got '4294967296'"},
        {"4294967295 -\n1 Left\n", "line 2: the counts add up to more than 4294967295 frames"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "1 -\n",
         "line 1: expected a frame count from 1 to 4294967295, got '\\xef\\xbb\\xbf1'"},
        {"1 Left+\x1b[2J\n", "line 1: unknown key '\\x1b[2J'"},
        {"1 - \t\x7f\n", "line 1: unexpected '\\x7f'"},
        {"1 - 5\n", "line 1: unexpected '5'"},
        {"1 - @\n", "line 1: bad clock readings '@'"},
        {"1 - @12x\n", "line 1: bad clock readings '@12x'"},
        {"1 - @1+\n", "line 1: bad clock readings '@1+'"},
        {"1 - @1,\n", "line 1: bad clock readings '@1,'"},
        {"1 - @4294967296\n", "line 1: bad clock readings '@4294967296'"},
        {"1 - @1 @2\n", "line 1: unexpected '@2'"},
        {"2 - @5,6\n", "line 1: a list of clock readings is for one frame, not 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(KeyScript::Parse(c.text, error));
        // Finding the text at position 0 means that the message begins with it. Whatever follows
        // is free to change.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(KeyScriptTest, ABadTokenIsQuotedByAShortPrefixOnly) {
    std::string error;
    // 10 << 20 is 10485760, the byte count the message has to name. The token is measured in full
    // but only its first 40 bytes are quoted.
    EXPECT_FALSE(KeyScript::Parse("1 Left+" + std::string(10 << 20, 'Q') + "\n", error));
    EXPECT_EQ(error, "line 1: unknown key '" + std::string(40, 'Q') + "' (the first 40 of 10485760 bytes)");
}

TEST(KeyScriptTest, AByteOrderMarkAtTheStartIsSkipped) {
    std::string error;
    // The three bytes of the mark come directly before a comment sign, so the line is a comment
    // only if they are dropped first.
    std::optional<KeyScript> script = KeyScript::Parse("\xEF\xBB\xBF# saved by an editor\r\n2 Up\r\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->TotalFrames(), 2u);
    EXPECT_EQ(script->KeysAt(1), KeyUp);
}

TEST(KeyScriptTest, PlainLinesReadTheVirtualClockAndTimedLinesTheirOwn) {
    std::string error;
    std::optional<KeyScript> script = KeyScript::Parse("2 -\n2 Up @4294967290+7\n1 - @9,9,12\n1 Left\n", error);
    ASSERT_TRUE(script) << error;
    // Starts at 1000 and steps by 16 a frame, so frame 1 reads 1000 and frame 6 reads 1000 + 5 *
    // 16 = 1080. Timed lines in between do not stop this count.
    const VirtualClock clock{1000, 16};
    // Readings within a frame are numbered from 0. Frame 4 reads 4294967290 + 7, which wraps at 32
    // bits to 1. Frame 5 lists three readings, so reading 9 repeats the last, 12. Frame 7 is
    // answered as frame 6, and frame 0 as frame 1.
    const struct {
        uint64_t frame;
        size_t reading;
        uint32_t tick;
    } cases[] = {
        {1, 0, 1000},        {2, 5, 1016},              // the virtual clock, whatever the reading
        {3, 0, 4294967290u}, {4, 1, 1},                 // a steady run wraps as the clock does
        {5, 0, 9},           {5, 2, 12},   {5, 9, 12},  // a listed frame; its last reading repeats
        {6, 0, 1080},                                   // virtual again, counted from frame 1
        {7, 0, 1080},        {0, 0, 1000},              // outside the script: the nearest frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(script->TickAt(c.frame, c.reading, clock), c.tick) << c.frame << "/" << c.reading;
    // Frame 3 is 1000 + 2 * 16. With no frames at all there is no nearest one to fall back on, so
    // the number asked for is used as it is.
    EXPECT_EQ(KeyScript().TickAt(3, 0, clock), 1032u) << "an empty script is all virtual";
}

TEST(KeyScriptTest, ARepeatingScriptPlaysItsLeadOnceThenItsCycleToTheEnd) {
    using Run::HeldFor;
    // Frames 1 to 3 are the lead, and from frame 4 on the cycle of three repeats until the total
    // cuts it off. Frame 4000000000 is 3999999996 frames after frame 4, a multiple of 3, so it
    // falls on the cycle's first frame, Up.
    const Run::KeyScript script = Run::KeyScript::Repeating(
        {HeldFor(3, Run::KeyLeft)}, {HeldFor(2, Run::KeyUp), HeldFor(1, Run::KeyDown)}, 4000000000u);
    EXPECT_EQ(script.TotalFrames(), 4000000000u);
    struct Case {
        uint64_t frame;
        uint16_t keys;
    };
    for (const Case& c :
         {Case{1, Run::KeyLeft}, Case{3, Run::KeyLeft}, Case{4, Run::KeyUp}, Case{5, Run::KeyUp}, Case{6, Run::KeyDown},
          Case{7, Run::KeyUp}, Case{9, Run::KeyDown}, Case{3999999999u, Run::KeyDown}, Case{4000000000u, Run::KeyUp},
          Case{4000000001u, 0}, Case{2, Run::KeyLeft}}) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(script.KeysAt(c.frame), c.keys);
    }
    Run::VirtualClock clock{100, 10};
    EXPECT_EQ(script.TickAt(8, 0, clock), 170u) << "the virtual clock counts every frame";
    // With nothing to repeat the script ends with its lead, at 3 frames rather than the 10 asked
    // for.
    EXPECT_EQ(Run::KeyScript::Repeating({HeldFor(3, Run::KeyLeft)}, {}, 10).TotalFrames(), 3u);
    // A total shorter than the lead cuts the lead itself: only frames 1 and 2 hold Left.
    EXPECT_EQ(Run::KeyScript::Repeating({HeldFor(3, Run::KeyLeft)}, {HeldFor(2, Run::KeyUp)}, 2).KeysAt(3), 0);
}

TEST(RecordingTest, FramesShareALineWhileKeysMatchAndTheClockStepsEvenly) {
    struct Frame {
        uint16_t keys;
        std::vector<uint32_t> readings;
    };
    const std::vector<Frame> frames = {
        {0, {100, 100, 100}},
        {0, {116}},
        {0, {132, 132}},  // one value a frame, step 16
        {KeyUp, {148}},
        {KeyUp, {165}},       // new keys; step 17
        {KeyUp, {181}},       // uneven: a new line
        {KeyUp, {197, 198}},  // readings differ within the frame
        {KeyUp | KeyShift, {214}},
    };
    RecordingLines lines;
    std::string text;
    // Each frame's digest is its number: a line carries its last frame's.
    for (size_t n = 0; n < frames.size(); ++n) text += lines.Add(frames[n].keys, frames[n].readings, n + 1);
    // The last line stays open until it is flushed, because Add cannot know whether the next frame
    // will still fit it. Without this call the final frame would be missing from the text.
    text += lines.Flush();
    EXPECT_EQ(text,
              "3 - @100+16 =0000000000000003\n2 Up @148+17 =0000000000000005\n1 Up @181 =0000000000000006\n"
              "1 Up @197,198 =0000000000000007\n1 Up+Shift @214 =0000000000000008\n");
    // Flushing empties the open line, so a second call must not write it again.
    EXPECT_EQ(lines.Flush(), "");

    std::string error;
    std::optional<KeyScript> back = KeyScript::Parse(text, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->TotalFrames(), frames.size());
    for (size_t n = 0; n < frames.size(); ++n) {
        // Frame numbers start at 1 while the vector starts at 0, hence n + 1 here and in the clock
        // readings below.
        EXPECT_EQ(back->KeysAt(n + 1), frames[n].keys) << n;
        for (size_t k = 0; k < frames[n].readings.size(); ++k)
            EXPECT_EQ(back->TickAt(n + 1, k, {}), frames[n].readings[k]) << n << "/" << k;
    }
    // A digest belongs to the state after a line's last frame. Frames 1 and 2 share a line that
    // ends at 3, and frame 4 one that ends at 5, so these have nothing to compare with.
    for (uint64_t frame : {1, 2, 4}) EXPECT_EQ(back->DigestAfter(frame), std::nullopt) << "inside a line";
    for (uint64_t frame : {3, 5, 6, 7, 8}) EXPECT_EQ(back->DigestAfter(frame), frame);
    // Formatting the parsed script gives the same bytes, so reading and writing a recording loses
    // nothing.
    EXPECT_EQ(back->Format(), text);
}

TEST(RecordingTest, ALongStillStretchIsCheckedEverySecond) {
    RecordingLines lines;
    std::string text;
    // Adds 121 frames with equal keys and an even step, which would all fit on one line. The cut
    // after every DigestEvery frames gives lines of 60, 60 and 1, starting at ticks 0, 60 * 16 =
    // 960 and 1920. The last has a single frame and so no step.
    for (uint32_t n = 0; n < 2 * DigestEvery + 1; ++n) text += lines.Add(0, {n * 16}, 0xabc);
    text += lines.Flush();
    EXPECT_EQ(text, "60 - @0+16 =0000000000000abc\n60 - @960+16 =0000000000000abc\n1 - @1920 =0000000000000abc\n");
}

TEST(RecordingTest, TheHeaderNamesFormatProgramAndBitmaps) {
    // A SHA-256 digest in hex has 64 digits. The value itself does not matter here, only its
    // length and its digits.
    const std::string sha(64, 'e');
    const std::string header = FormatRecordingHeader({RecordingFormat, "1.2.3", sha});
    std::string error;
    std::optional<KeyScript> read = KeyScript::Parse(header + "5 Up @0+16 =0123456789abcdef\n", error);
    ASSERT_TRUE(read) << error;
    ASSERT_TRUE(read->Info());
    EXPECT_EQ(read->Info()->format, RecordingFormat);
    EXPECT_EQ(read->Info()->program, "1.2.3");
    EXPECT_EQ(read->Info()->bitmaps, sha);
    EXPECT_EQ(read->DigestAfter(5), 0x0123456789abcdefu);

    // Scripts and recordings from before: no header, no digests.
    for (const char* old : {"10 Up\n", "# Lumaris recording: <frames> <keys held> @<clock readings>\n3 - @0+16\n"}) {
        std::optional<KeyScript> plain = KeyScript::Parse(old, error);
        ASSERT_TRUE(plain) << error;
        // The older header reads as an ordinary comment, so such a file plays without anything to
        // check it against.
        EXPECT_FALSE(plain->Info());
        EXPECT_FALSE(plain->HasDigests());
    }

    // A header that is nearly right is refused rather than taken for a comment, since the
    // recording would otherwise play unchecked. A state digest needs all 16 hex digits and comes
    // once, after the clock readings.
    const struct {
        std::string text;
        std::string problem;
    } bad[] = {
        {"# Lumaris recording 2: lumaris 1.0.0, bitmaps abc\n", "line 1: bad recording header"},
        {"# Lumaris recording 9: lumaris 1.0.0, bitmaps " + sha + "\n", "format 9 is newer"},
        {"3 Up @0+16 =12345\n", "line 1: bad state digest '=12345'"},
        {"3 Up =0123456789abcdef @0+16\n", "unexpected '@0+16'"},
        {"3 Up @0+16 =0123456789abcdef =0123456789abcdef\n", "unexpected"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(KeyScript::Parse(c.text, error)) << c.text;
        // Searches the whole message, unlike the test of malformed lines, because some of these
        // texts stand in its middle.
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

TEST(OptionsTest, ReadsEveryOptionInBothSpellings) {
    std::string error;
    // Mixes --name=value with --name value in one call. Capture frame 200 lies past the 50 frames
    // of the run and is accepted all the same.
    std::optional<Options> options =
        ParseOptions({"--headless", "--frames=50", "--tick-start", "4294967000", "--tick-step=0", "--pixel-format",
                      "rgb", "--capture", "/tmp/x", "--capture-frames", "1,50,200", "--trace", "t", "--input=i"},
                     error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->display, DisplayMode::Headless);
    EXPECT_EQ(options->frames, 50u);
    EXPECT_EQ(options->tickStart, 4294967000u);
    EXPECT_EQ(options->tickStep, 0u);
    EXPECT_EQ(options->redMask, Platform::RedLowMask);
    EXPECT_EQ(options->captureFrames, (std::set<uint32_t>{1, 50, 200}));
    EXPECT_EQ(options->inputFile, "i");
    ASSERT_TRUE(ParseOptions({"--window", "--record", "r"}, error));
    std::optional<Options> shown = ParseOptions({"--scale-filter=linear", "--integer-scale", "--scale", "16"}, error);
    ASSERT_TRUE(shown) << error;
    EXPECT_EQ(shown->scaleFilter, ScaleFilter::Linear);
    EXPECT_TRUE(shown->integerScale);
    EXPECT_EQ(shown->windowScale, 16u);
    // From here on several results are used without a check, so a refused option list would be
    // undefined behaviour rather than a neat failure. Keep the lists in these lines valid.
    EXPECT_EQ(ParseOptions({"--window"}, error)->scaleFilter, ScaleFilter::Nearest);
    EXPECT_EQ(ParseOptions({"--window"}, error)->windowScale, 0u);
    EXPECT_TRUE(ParseOptions({"--window"}, error)->vsync);
    EXPECT_FALSE(ParseOptions({"--window", "--no-vsync"}, error)->vsync);
    EXPECT_EQ(ParseOptions({"--window"}, error)->fps, DefaultFps);
    EXPECT_EQ(ParseOptions({"--fps", "display"}, error)->fps, FpsOfDisplay);
    EXPECT_EQ(ParseOptions({"--fps=30"}, error)->fps, 30u);
    EXPECT_EQ(ParseOptions({"--fps", "240"}, error)->fps, 240u);
    EXPECT_EQ(ParseOptions({}, error)->display, DisplayMode::FullScreen);
    EXPECT_EQ(ParseOptions({}, error)->displayNumber, std::nullopt);
    EXPECT_EQ(ParseOptions({"--display", "0"}, error)->displayNumber, 0u);
    EXPECT_EQ(ParseOptions({"--window", "--display=2147483647"}, error)->displayNumber, 2147483647u);
    // One past the largest 32-bit tick is refused, not wrapped to 0.
    EXPECT_FALSE(ParseOptions({"--tick-start", "4294967296", "--headless"}, error));
    // An option that is a plain switch takes no value, not even one that agrees with it.
    EXPECT_FALSE(ParseOptions({"--headless=yes"}, error));
}

}  // namespace
