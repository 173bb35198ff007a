#pragma once
// Runs the real executable as a user would, capturing its output.

#ifdef _WIN32
#include <process.h>

#include "support/ProcessWindows.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace TestSupport {

struct ProcessResult {
    int status = -1;  // exit code, or 128 + signal
    std::string out;
    std::string err;
};

#ifdef LUMARIS_EXE
// The program under test.
inline const std::string Exe = LUMARIS_EXE;

// The program copied into dir with its modules (the shared libraries beside
// it, which it loads from its own folder) and the named files of its folder;
// gives the copy's path.
inline std::string CopyProgram(const std::string& dir, const std::vector<std::string>& files = {}) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(Exe).parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
        if (entry.path().extension() == ".so") fs::copy_file(entry.path(), dir / entry.path().filename());
    for (const std::string& name : files) fs::copy_file(from / name, dir / fs::path(name));
    const fs::path program = dir / fs::path(Exe).filename();
    fs::copy_file(Exe, program);
    return program.string();
}
#endif

// Where a run's standard output and error are kept until they are read:
// each call's own, so runs started at once from several threads keep theirs.
inline std::string ProcessOutputPath(const char* stream) {
#ifdef _WIN32
    const int pid = _getpid();
#else
    const int pid = getpid();
#endif
    static std::atomic<unsigned> calls{0};
    return (std::filesystem::temp_directory_path() /
            ("lumaris-proc-" + std::string(stream) + "-" + std::to_string(pid) + "-" + std::to_string(++calls)))
        .string();
}

#ifdef _WIN32
// The text as a user reads it: the C runtime writes a line's end as "\r\n".
inline std::string WithPlainLineEnds(std::string text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    return plain;
}

// Windows starts a program with its command line: no fork, nothing run in
// the child before it. (Programs started inside wine need no emulator.)
inline ProcessResult RunProcess(const std::string& exe, const std::vector<std::string>& args,
                                const std::string& workDir = {}, void (*deadline)() = nullptr) {
    static_cast<void>(deadline);  // ctest's timeout ends a run that hangs
    const std::string outPath = ProcessOutputPath("out"), errPath = ProcessOutputPath("err");
    ProcessResult result;
    result.status = RunWindowsProcess(exe, args, workDir, outPath, errPath).exitCode;
    result.out = WithPlainLineEnds(ReadText(outPath));
    result.err = WithPlainLineEnds(ReadText(errPath));
    std::error_code ignored;
    std::filesystem::remove(outPath, ignored);
    std::filesystem::remove(errPath, ignored);
    return result;
}
#else
// A program built for another machine starts through the emulator that runs
// the tests themselves (its command words, separated by spaces).
inline std::vector<std::string> EmulatorWords() {
    std::vector<std::string> words;
#ifdef LUMARIS_EMULATOR
    std::istringstream command(LUMARIS_EMULATOR);
    for (std::string word; command >> word;) words.push_back(word);
#endif
    return words;
}

// Replaces this (child) process by the program; exit code 127 if it cannot start.
[[noreturn]] inline void ExecProgram(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> words = EmulatorWords();
    words.push_back(exe);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// inChild, when given, runs in the child just before the program starts
// (limits, signal dispositions, other standard streams).
inline ProcessResult RunProcess(const std::string& exe, const std::vector<std::string>& args,
                                const std::string& workDir = {}, const std::function<void()>& inChild = {}) {
    std::string outPath = ProcessOutputPath("out");
    std::string errPath = ProcessOutputPath("err");
    pid_t child = fork();
    if (child == 0) {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (inChild) inChild();
        ExecProgram(exe, args);
    }
    ProcessResult result;
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}
#endif

}  // namespace TestSupport
