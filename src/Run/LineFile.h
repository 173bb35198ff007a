#pragma once
// A text file written a whole line at a time. Each line goes to the system
// as soon as it is complete, so a run that ends abruptly leaves every line
// finished so far, and a file is never left ending in part of a line. Every
// write and the close are checked; the first failure is kept with its reason
// and nothing is written after it.

#include <string>

namespace Run {

class LineFile {
public:
    LineFile() = default;
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    ~LineFile();

    // Creates or empties the file and locks it until closed; false with
    // Failure() set when it cannot, or when another program holds the lock.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // line ends with '\n'. False once any write has failed.
    bool Write(const std::string& line);
    // Closes the file; false when it or any earlier write failed.
    bool Close();

    bool Failed() const { return !reason_.empty(); }
    // The reason of the first failure, as the system words it.
    const std::string& Failure() const { return reason_; }
    const std::string& Path() const { return path_; }

private:
    void Fail(int error);

    std::string path_;
    std::string reason_;
    int fd_ = -1;
    bool regular_ = false;
    long long written_ = 0;
};

}  // namespace Run
