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

namespace TestSupport {

struct ProcessResult {
    int status = -1;  // exit code, or 128 + signal
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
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
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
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
