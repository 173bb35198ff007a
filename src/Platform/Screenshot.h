#pragma once
// PrintScreen: the shown frame, as it was given to the display, saved as a
// true-colour PNG in the user's pictures folder. The frame is copied at the
// press and encoded and written by a worker thread, so the game never waits
// for a picture. Every window backend saves its screenshots through it.

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Frame.h"

namespace Platform {

// The user's pictures folder (Host/Host.h says which that is on each host),
// else the current directory's whole path ("." only when it has none).
std::string PicturesDirectory();

// dir/lumaris-YYYYMMDD-HHMMSS.png in local time (with the host's separator),
// or with -N added (N from 2) for the Nth picture of that second.
std::string ScreenshotPath(const std::string& dir, std::time_t when, int n = 1);

// One picture to save: the frame's pixels as RGB rows, packed.
struct Screenshot {
    std::vector<uint8_t> rgb;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t frameNumber = 0;  // among the frames shown
    std::string dir;
    std::time_t when = 0;
};

Screenshot ScreenshotOf(const DisplayFrame& frame, uint64_t frameNumber, std::string dir, std::time_t when);

// Writes the picture under the first name of its second that is free, made
// exclusively (a file another program makes at the same moment, or a link
// planted under that name, is never written over), and prints where; a
// failure is printed, leaves no file and is not fatal. notice, when given,
// gets the same in a line for the player, who may see no terminal.
bool SaveScreenshot(const Screenshot& shot, std::string* notice = nullptr);

// Saves screenshots in the order taken, on a thread of its own.
class ScreenshotWriter {
public:
    // Pictures waiting at most (about 0.9 MB each): a press beyond them is
    // refused with a message, as the disk is then far slower than presses.
    static constexpr size_t MaxWaiting = 32;

    // Into the folder, or, when it is "", into PicturesDirectory() as it is
    // at each press.
    explicit ScreenshotWriter(std::string folder = {}) : folder_(std::move(folder)) {}
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;
    // Saves every picture still waiting first.
    ~ScreenshotWriter();

    // Copies the frame and queues it; false, said on standard error, when
    // MaxWaiting pictures are waiting already.
    bool Take(const DisplayFrame& frame, uint64_t frameNumber);
    // Returns once every picture taken so far is saved (or failed).
    void Drain();
    // What the last save said for the player since the last call, or "".
    std::string TakeNotice();

private:
    void Work();

    const std::string folder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Screenshot> waiting_;
    bool busy_ = false;  // the worker holds a picture it took from waiting_
    bool stopping_ = false;
    std::string notice_;
    std::thread worker_;
};

}  // namespace Platform
