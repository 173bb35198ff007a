// The program's output files, written where writing fails: nothing may be
// lost without a word, and what was written stays whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Run/KeyScript.h"
#include "Run/Recording.h"
#include "support/GameWorld.h"
#include "support/PngReader.h"
#include "support/Process.h"

using TestSupport::ProcessResult;
using TestSupport::ReadText;
using TestSupport::RunProcess;
using TestSupport::TempDir;

namespace {

using TestSupport::Exe;
using TestSupport::WriteText;

// Counts line ends, so a last line without one is left out: "3 Left\n2 -" gives 1. For a trace,
// which gets one line a frame, the result is the number of frames traced in full.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

#ifndef _WIN32  // the tests of files cut short are POSIX only
// An empty file passes too, so a test that needs content has to check for it separately.
bool EndsOnWholeLine(const std::string& text) { return text.empty() || text.back() == '\n'; }
#endif

// Frames a recording covers.
uint64_t RecordedFrames(const std::string& path) {
    std::string error;
    std::optional<Run::KeyScript> script = Run::KeyScript::Load(path, error);
    // A recording that cannot be loaded gives the largest uint64_t, not 0. It matches none of the
    // small counts the tests expect, and in a check for "no frames" it counts as more than none,
    // so a damaged file cannot pass for an empty one.
    return script ? script->TotalFrames() : ~uint64_t{0};
}

// A child that dies by a signal when it hangs, so a fault fails the test
// instead of stalling the suite.
#ifdef _WIN32
void Deadline() {}  // nothing runs in a child there: ctest's timeout stands in
#else
// An alarm set before exec stays set in the program that takes the child's place, and SIGALRM ends
// a process by default. A run that hangs is killed after 60 seconds and then fails the check of
// its status.
void Deadline() { alarm(60); }
#endif

// Compares the whole of standard error: a second message, a warning or a missing line end fails
// the check just as a wrong reason does.
void ExpectOneLine(const ProcessResult& run, const std::string& message) {
    EXPECT_EQ(run.err, "lumaris: " + message + "\n");
}

TEST(OutputFilesTest, AFileThatCannotBeWrittenIsNamedWithTheReasonAndEndsTheRun) {
    TempDir dir;
    WriteText(dir.File("plain"), "x");
    struct Case {
        std::vector<std::string> args;
        std::string message;
        uint64_t framesRun;  // as the recording saw them
    };
    // /dev/full can be opened and fails only when written to, so one frame runs before the trace
    // fails. In the other cases the path itself is refused, so no frame may run. "plain" is a
    // regular file, which is why no directory can be made below it.
    const Case cases[] = {
#ifndef _WIN32
        {{"--trace", "/dev/full"}, "cannot write trace /dev/full: No space left on device", 1},
#endif
        {{"--trace", dir.File("none/t")},
         "cannot write trace " + dir.File("none/t") + ": No such file or directory",
         0},
        {{"--capture", dir.File("plain/sub")},
         "cannot create capture directory " + dir.File("plain/sub") + ": Not a directory",
         0},
#ifndef _WIN32
        {{"--capture", "/sys"}, "cannot write capture directory /sys: Permission denied", 0},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The recording is the witness for how long the run lasted. 100000 frames are asked for,
        // so a run that carried on after the failure would leave far more than the 0 or 1
        // expected.
        std::vector<std::string> args{"--headless", "--frames", "100000", "--record", dir.File("rec")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult run = RunProcess(Exe, args, {}, Deadline);
        EXPECT_EQ(run.status, 2);
        ExpectOneLine(run, c.message);
        // Refused before the first frame, or stopped at the first failure.
        if (c.framesRun == 0)
            EXPECT_FALSE(std::filesystem::exists(dir.File("rec")) && RecordedFrames(dir.File("rec")) > 0);
        else
            EXPECT_EQ(RecordedFrames(dir.File("rec")), c.framesRun);
        // Each case must start without a recording: the one-frame file left by the /dev/full case
        // would otherwise be read for the next one, where no frame is allowed.
        std::filesystem::remove(dir.File("rec"));
    }
#ifndef _WIN32  // no full device there
    // The roles are swapped here: the recording is the output that fails and the trace is the
    // witness. A trace gets a line for each frame, so an empty one shows that none ran.
    ProcessResult recording = RunProcess(
        Exe, {"--headless", "--frames", "100000", "--record", "/dev/full", "--trace", dir.File("t")}, {}, Deadline);
    EXPECT_EQ(recording.status, 2);
    ExpectOneLine(recording, "cannot write recording /dev/full: No space left on device");
    EXPECT_EQ(ReadText(dir.File("t")), "") << "refused before the first frame";
#endif
}

TEST(OutputFilesTest, ACaptureDirectoryThatIsMissingIsCreated) {
    TempDir dir;
    std::string captures = dir.File("new/shots");
    ProcessResult run = RunProcess(Exe, {"--headless", "--frames", "2", "--capture", captures});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(captures + "/000002.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(captures), {}), 2) << "no probe file is left";
}

#ifndef _WIN32
// A file size limit stands in for a disk that fills up during the run. The
// limit's signal keeps its default action: the program must not die by it.
void LimitFileSize() {
    Deadline();
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit {
        100000, 100000
    };
    setrlimit(RLIMIT_FSIZE, &limit);
}
#endif

#ifndef _WIN32  // file size limits (setrlimit) are POSIX
TEST(OutputFilesTest, AFileThatFillsUpMidRunKeepsOnlyWholeLinesAndEndsTheRun) {
    TempDir dir;
    ProcessResult trace =
        RunProcess(Exe, {"--headless", "--frames", "100000", "--trace", dir.File("t"), "--record", dir.File("rec")}, {},
                   LimitFileSize);
    EXPECT_EQ(trace.status, 2);
    ExpectOneLine(trace, "cannot write trace " + dir.File("t") + ": File too large");
    std::string text = ReadText(dir.File("t"));
    EXPECT_GT(Lines(text), 10u);
    EXPECT_TRUE(EndsOnWholeLine(text)) << "the line cut short is taken back";
    EXPECT_EQ(RecordedFrames(dir.File("rec")), Lines(text) + 1) << "the run stops at the frame that failed";

    // A picture is written beside its name and renamed when whole: the
    // capture of an earlier run stays as it was.
    const std::string cap = dir.File("cap");
    std::filesystem::create_directory(cap);
    WriteText(cap + "/000001.png", "an earlier run's picture");
    ProcessResult capture = RunProcess(Exe, {"--headless", "--frames", "100000", "--capture", cap}, {}, LimitFileSize);
    EXPECT_EQ(capture.status, 2);
    ExpectOneLine(capture, "cannot write capture " + cap + "/000001.png: File too large");
    EXPECT_EQ(ReadText(cap + "/000001.png"), "an earlier run's picture");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cap), {}), 1) << "the part written is removed";
}
#endif

#ifndef _WIN32  // a full device, a pipe without a reader and size limits are POSIX
TEST(OutputFilesTest, AResultOnStandardOutputThatCannotBeWrittenIsAnError) {
    TempDir dir;
    struct Output {
        const char* name;
        std::function<void()> redirect;
        std::string reason;
    };
    const Output outputs[] = {
        {"a full disk", [] { freopen("/dev/full", "w", stdout); }, "No space left on device"},
        {"a pipe without a reader",
         [] {
             int ends[2];
             if (pipe(ends) != 0) _exit(125);
             close(ends[0]);
             dup2(ends[1], 1);
             signal(SIGPIPE, SIG_DFL);
         },
         "Broken pipe"},
        {"a file past the size limit",
         [&] {
             // Standard output starts at the limit; standard error (a file too) stays below it.
             int file = open(dir.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             lseek(file, 4096, SEEK_SET);
             dup2(file, 1);
             struct rlimit limit {
                 4096, 4096
             };
             setrlimit(RLIMIT_FSIZE, &limit);
             signal(SIGXFSZ, SIG_DFL);
         },
         "File too large"},
    };
    const std::vector<std::string> commands[] = {{"--version"}, {"--help"}, {"--benchmark", "--frames", "200"}};
    for (const Output& output : outputs)
        for (const std::vector<std::string>& args : commands) {
            SCOPED_TRACE(std::string(output.name) + ": " + args[0]);
            ProcessResult run = RunProcess(Exe, args, {}, [&] {
                Deadline();
                output.redirect();
            });
            EXPECT_EQ(run.status, 2);
            ExpectOneLine(run, "cannot write standard output: " + output.reason);
        }
}
#endif

#ifndef _WIN32  // SIGPIPE and /dev/stdout are POSIX
TEST(OutputFilesTest, ATraceIntoAPipeWithoutAReaderIsABrokenPipeEvenWhenTheRunWouldNeverEnd) {
    struct Case {
        const char* name;
        bool ignoreSigpipe;
        std::vector<std::string> length;
    };
    const Case cases[] = {
        {"sigpipe ignored, 20000 frames", true, {"--frames", "20000"}},
        {"sigpipe ignored, never ending", true, {}},
        {"sigpipe default, never ending", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);  // the reader is gone before the first line
        int writer = ends[1];
        std::vector<std::string> args{"--headless", "--trace", "/dev/stdout"};
        args.insert(args.end(), c.length.begin(), c.length.end());
        ProcessResult run = RunProcess(Exe, args, {}, [&] {
            Deadline();
            if (c.ignoreSigpipe) signal(SIGPIPE, SIG_IGN);
            dup2(writer, 1);
        });
        close(writer);
        EXPECT_EQ(run.status, 2);
        ExpectOneLine(run, "cannot write trace /dev/stdout: Broken pipe");
    }
}
#endif

TEST(OutputFilesTest, OneFileForTwoPurposesIsRefused) {
    TempDir dir;
    const std::string script = "3 Left\n2 -\n";
    WriteText(dir.File("keys"), script);
    // A hard link is a second name for the same file. No cleaning up of the path reveals that, so
    // the files themselves have to be compared.
    std::filesystem::create_hard_link(dir.File("keys"), dir.File("keys-link"));
#ifndef _WIN32  // symbolic links need a privilege there
    // "out" does not exist, so this link leads nowhere yet. The clash has to be found from where
    // the link points, before there is a file to compare.
    std::filesystem::create_symlink(dir.File("out"), dir.File("out-link"));
#endif
    // Captures are named by their frame: files of those names in the
    // capture directory, or other names of them, would be overwritten.
    const std::string cap = dir.File("cap");
    std::filesystem::create_directory(cap);
    WriteText(cap + "/000002.png", script);
    std::filesystem::create_hard_link(dir.File("keys"), cap + "/000004.png");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // One file reaches the program under two spellings in most cases: a link, "/./", or a way up
    // and down again. With --frames 5 a capture directory stands for the names 000001.png to
    // 000005.png. So "keys" clashes with "cap" through its hard link 000004.png, and 000003.png
    // clashes although it does not exist yet.
    const Case cases[] = {
        {{"--trace", dir.File("out"), "--record", dir.File("out")},
         "--trace and --record name the same file " + dir.File("out")},
#ifndef _WIN32
        {{"--trace", dir.File("out-link"), "--record", dir.Path() + "/./out"},
         "--trace and --record name the same file " + dir.Path() + "/./out"},
#endif
        {{"--input", dir.File("keys"), "--record", dir.File("keys-link")},
         "--record would overwrite the --input file " + dir.File("keys")},
        {{"--input", dir.File("keys"), "--trace",
          dir.Path() + "/../" + std::filesystem::path(dir.Path()).filename().string() + "/keys"},
         "--trace would overwrite the --input file " + dir.File("keys")},
        {{"--input", cap + "/000002.png", "--capture", cap},
         "--capture would overwrite the --input file " + cap + "/000002.png"},
        {{"--input", dir.File("keys"), "--capture", cap},
         "--capture would overwrite the --input file " + dir.File("keys")},
        {{"--trace", cap + "/000003.png", "--capture", cap},
         "--capture and --trace name the same file " + cap + "/000003.png"},
        {{"--record", dir.Path() + "/000001.png", "--capture", dir.Path() + "/.", "--capture-frames", "1,7"},
         "--capture and --record name the same file " + dir.Path() + "/000001.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"--headless", "--frames", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult run = RunProcess(Exe, args);
        EXPECT_EQ(run.status, 2);
        ExpectOneLine(run, c.message);
        // A refusal must come before any output is opened: opening the script for writing would
        // empty it, and opening "out" would create it.
        EXPECT_EQ(ReadText(dir.File("keys")), script);
        EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
    }
#ifdef _WIN32
    const std::string nullDevice = "NUL";
#else
    const std::string nullDevice = "/dev/null";
#endif
    ProcessResult devices =
        RunProcess(Exe, {"--headless", "--frames", "5", "--trace", nullDevice, "--record", nullDevice});
    EXPECT_EQ(devices.status, 0) << "a device overwrites nothing: " << devices.err;
    // The file is named like a capture and lies in the capture directory, but only frames 1 and 2
    // are captured. The names that count are those of frames chosen with --capture-frames, not of
    // all five.
    ProcessResult otherFrames = RunProcess(Exe, {"--headless", "--frames", "5", "--record", cap + "/000005.png",
                                                 "--capture", cap, "--capture-frames", "1,2"});
    EXPECT_EQ(otherFrames.status, 0) << "frame 5 is not captured: " << otherFrames.err;
}

// Starts the program without waiting for it.
#ifndef _WIN32
pid_t Start(const std::vector<std::string>& args) {
    pid_t child = fork();
    if (child == 0) {
        // Set in the child before exec, so that a program the test fails to stop still ends.
        // ExecProgram must not return here, or the child would go on as a second copy of the test.
        Deadline();
        TestSupport::ExecProgram(Exe, args);
    }
    return child;
}

// Waits until the trace has at least `lines` lines (a loaded machine may be slow).
bool WaitForLines(const std::string& trace, size_t lines) {
    // 3000 waits of 10 ms make at least 30 seconds, within the 60 seconds the child may live. On
    // false the caller still has to end the child and wait for it.
    for (int i = 0; i < 3000; ++i) {
        if (Lines(ReadText(trace)) >= lines) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    // Follows the shell: a normal exit gives its own status, death by a signal 128 plus its
    // number, so SIGKILL (9) gives 137 and cannot be taken for status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Keys that change every frame for a while, then a very long still run.
#endif

std::string ChangingKeys() {
    std::string script;
    // Neighbouring frames never hold the same keys, so each of the 200 frames is a finished run of
    // its own. The last line then keeps one run unfinished for as long as a test needs.
    for (int i = 0; i < 200; ++i) script += i % 2 ? "1 Left\n" : "1 Right+Ctrl\n";
    return script + "100000000 -\n";
}

#ifndef _WIN32  // started with fork, killed by a signal
TEST(OutputFilesTest, AProgramKilledMidRunLeavesWholeLinesAndEveryFinishedRunOfKeys) {
    TempDir dir;
    WriteText(dir.File("keys"), ChangingKeys());
    pid_t child =
        Start({"--headless", "--input", dir.File("keys"), "--trace", dir.File("t"), "--record", dir.File("rec")});
    // 300 lines is past the 200 changing frames, so the kill falls within the long still run.
    bool started = WaitForLines(dir.File("t"), 300);
    // SIGKILL cannot be caught, so nothing is written out at the end: the files hold what had been
    // written before. The result of the wait is checked only after the child is gone, so a failure
    // leaves no process behind.
    kill(child, SIGKILL);
    Wait(child);
    ASSERT_TRUE(started);
    std::string trace = ReadText(dir.File("t"));
    EXPECT_TRUE(EndsOnWholeLine(trace));
    std::string recording = ReadText(dir.File("rec"));
    EXPECT_TRUE(EndsOnWholeLine(recording));
    // The run going on is written a line at a time, each as long as a line gets.
    const uint64_t frames = RecordedFrames(dir.File("rec"));
    ASSERT_GE(frames, 200u);
    EXPECT_EQ((frames - 200) % Run::DigestEvery, 0u) << "no part of a line";
    // One header, 200 lines of one frame each and one line for each DigestEvery frames of the
    // still run. With two such lines written, the recording covers 200 + 2 * DigestEvery frames in
    // 203 lines.
    EXPECT_EQ(Lines(recording), 201u + (frames - 200) / Run::DigestEvery) << "the header and every finished line";
}
#endif

#ifndef _WIN32  // POSIX signals
TEST(OutputFilesTest, SighupEndsTheRunAsSigtermDoesWithItsFilesComplete) {
    for (int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        WriteText(dir.File("keys"), ChangingKeys());
        pid_t child =
            Start({"--headless", "--input", dir.File("keys"), "--trace", dir.File("t"), "--record", dir.File("rec")});
        bool started = WaitForLines(dir.File("t"), 300);
        kill(child, signal);
        // Dying by the signal would give 129 for SIGHUP or 143 for SIGTERM instead of 0.
        EXPECT_EQ(Wait(child), 0) << "shut down normally";
        ASSERT_TRUE(started);
        std::string trace = ReadText(dir.File("t"));
        EXPECT_TRUE(EndsOnWholeLine(trace));
        // Unlike after SIGKILL, the still run going on has to be written out to its last frame,
        // even where that is no multiple of DigestEvery.
        EXPECT_EQ(RecordedFrames(dir.File("rec")), Lines(trace)) << "the recording covers every traced frame";
    }
}
#endif

#ifndef _WIN32  // the first run is started with fork and ended by SIGTERM
TEST(OutputFilesTest, ASecondRunWritingAFileOfARunGoingOnIsRefusedAndChangesNothing) {
    TempDir dir;
    WriteText(dir.File("keys"), ChangingKeys());
    std::filesystem::create_directory(dir.File("cap"));
    pid_t first = Start({"--headless", "--input", dir.File("keys"), "--trace", dir.File("t"), "--record",
                         dir.File("rec"), "--capture", dir.File("cap"), "--capture-frames", "1"});
    ASSERT_TRUE(WaitForLines(dir.File("t"), 300));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The second case traces into the first run's recording: what is taken is the file, whatever
    // purpose the second run has for it.
    const Case cases[] = {
        {{"--record", dir.File("rec")},
         "cannot write recording " + dir.File("rec") + ": another program is writing it"},
        {{"--trace", dir.File("rec")}, "cannot write trace " + dir.File("rec") + ": another program is writing it"},
        {{"--trace", dir.File("t")}, "cannot write trace " + dir.File("t") + ": another program is writing it"},
        {{"--capture", dir.File("cap")},
         "cannot write capture directory " + dir.File("cap") + ": another program is writing it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"--headless", "--frames", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult second = RunProcess(Exe, args, {}, Deadline);
        EXPECT_EQ(second.status, 2);
        ExpectOneLine(second, c.message);
    }
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0);
    // The first run's files are its own: nothing emptied, nothing mixed in.
    std::string trace = ReadText(dir.File("t"));
    // Had the second run emptied the trace, the first would have gone on writing at its old
    // offset, and the gap before it would read as zero bytes.
    EXPECT_EQ(trace.find('\0'), std::string::npos);
    EXPECT_EQ(RecordedFrames(dir.File("rec")), Lines(trace));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("cap")), {}), 1);
    ProcessResult after = RunProcess(Exe, {"--headless", "--frames", "5", "--record", dir.File("rec")});
    EXPECT_EQ(after.status, 0) << "the lock ends with its run: " << after.err;
}
#endif

// Two runs started at once into one capture folder that is not there yet:
// the folder is locked by the first to reach it, the other is refused with
// a message naming it, and the folder holds the first's pictures only.
TEST(OutputFilesTest, OfTwoRunsCapturingIntoOneFolderAtOnceTheSecondIsRefused) {
    TempDir dir;
    const std::string cap = dir.File("cap");
    // Long enough (a second or more) that the two overlap.
    const std::vector<std::string> args = {"--headless", "--frames",         "50000",        "--capture",
                                           cap,          "--capture-frames", "1,25000,50000"};
    ProcessResult runs[2];
    std::thread second([&] { runs[1] = RunProcess(Exe, args, {}, Deadline); });
    runs[0] = RunProcess(Exe, args, {}, Deadline);
    second.join();
    const bool firstWon = runs[0].status == 0;
    const ProcessResult& won = runs[firstWon ? 0 : 1];
    const ProcessResult& refused = runs[firstWon ? 1 : 0];
    EXPECT_EQ(won.status, 0) << won.err;
    EXPECT_EQ(refused.status, 2);
    ExpectOneLine(refused, "cannot write capture directory " + cap + ": another program is writing it");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cap)) {
        names.push_back(entry.path().filename().string());
        std::optional<TestSupport::RgbImage> picture = TestSupport::ReadPng(entry.path().string());
        EXPECT_TRUE(picture && picture->width == 640 && picture->height == 480) << names.back();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"000001.png", "025000.png", "050000.png"}))
        << "no probe, temporary or lock file is left";
}

TEST(OutputFilesTest, ARecordingCutMidLineIsPlayedUpToItsLastWholeLine) {
    TempDir dir;
    const std::string header = "# Lumaris recording: <frames> <keys held> @<clock readings>\n";
    WriteText(dir.File("keys"), ChangingKeys());
    struct Case {
        std::string text;
        int status;
        std::string message;
        size_t framesTraced;
    };
    const Case cases[] = {
        {header + "3 Left @0+16\n2 - @48+16\n240 Right+Ctrl @905+", 0,
         dir.File("in") + ": line 4 was cut short; played up to the line before", 5},
        {header + "3 Left @0+16\n24", 0, dir.File("in") + ": line 3 was cut short; played up to the line before", 3},
        // A key script someone wrote is read as it is: its last line may lack a line end.
        {"3 Left\n2 -", 0, "", 5},
        {"3 Left\n240 Right+Ctrl @905+", 2, dir.File("in") + ": line 2: ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(dir.File("in"), c.text);
        ProcessResult run =
            RunProcess(Exe, {"--headless", "--input", dir.File("in"), "--trace", dir.File("t")}, {}, Deadline);
        EXPECT_EQ(run.status, c.status);
        // A refusal is one line; its reason is the parser's.
        EXPECT_EQ(run.err.substr(0, c.message.empty() ? 0 : c.message.size() + 9),
                  c.message.empty() ? "" : "lumaris: " + c.message);
        // For a case without a message the comparison above takes no characters and proves
        // nothing; this count of 0 is what shows that standard error stayed empty.
        EXPECT_EQ(Lines(run.err), c.message.empty() ? 0u : 1u);
        EXPECT_EQ(Lines(ReadText(dir.File("t"))), c.framesTraced);
        // A refused run must not be judged by the trace of the case before it, which would still
        // hold that run's 5 lines.
        std::filesystem::remove(dir.File("t"));
    }
}

}  // namespace
