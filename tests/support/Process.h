#pragma once
// Runs the real executable as a user would, capturing its output.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
#endif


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
    std::string outPath = "/tmp/lumaris-proc-out-" + std::to_string(getpid());
    std::string errPath = "/tmp/lumaris-proc-err-" + std::to_string(getpid());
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

}  // namespace TestSupport
