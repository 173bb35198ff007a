/*
 * Starts programs on Windows and brings back what they did, either with output sent to two files
 * or inside a console of their own. Both ways build one command line from UTF-8 strings, wait for
 * the child to end and then read its exit code. The first also samples the child's peak memory
 * while waiting, and leaves the output in the files for the caller to read. The second reads the
 * text off the console screen, which must happen before that console is released.
 */
#ifdef _WIN32
#include "support/ProcessWindows.h"

#include <windows.h>
#include <psapi.h>

namespace TestSupport {

namespace {

std::wstring Wide(const std::string& text) {
    // The first call only measures, the second converts. The length is passed explicitly, so no
    // terminating null is counted, and empty text gives an empty string.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back:
// quoted when it has blanks or quotes, backslashes doubled before a quote.
std::wstring Quoted(const std::wstring& word) {
    // An empty word must still become "" or the child would receive one argument fewer.
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there each is doubled and one more escapes
        // the quote itself. So a\"b is written a\\\"b, while the one in a\b stays single.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows these, so they are doubled too; otherwise a word ending in a
    // backslash would escape it and run into the next argument.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::string Utf8(const std::wstring& wide) {
    int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    return text;
}

std::wstring CommandLine(const std::string& exe, const std::vector<std::string>& args) {
    std::wstring command = Quoted(Wide(exe));
    for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
    return command;
}

// The console's rows written, down to the cursor's, blanks at their ends left out.
std::string ConsoleText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) return {};
    std::string text;
    std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
    // A cursor at column 0 is on a row not yet begun: (0, 3) gives 3 rows, (5, 3) gives 4.
    const SHORT rows = static_cast<SHORT>(info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0));
    for (SHORT y = 0; y < rows; ++y) {
        DWORD got = 0;
        if (!ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &got)) break;
        std::wstring line = row.substr(0, got);
        // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        line.erase(line.find_last_not_of(L' ') + 1);
        text += Utf8(line) + "\n";
    }
    return text;
}

long PeakWorkingSetKiB(HANDLE process) {
    PROCESS_MEMORY_COUNTERS memory{};
    // A failed query gives 0, which cannot lower the largest value the caller keeps.
    if (!GetProcessMemoryInfo(process, &memory, sizeof memory)) return 0;
    return static_cast<long>(memory.PeakWorkingSetSize / 1024);
}

HANDLE OpenOutput(const std::string& path, SECURITY_ATTRIBUTES& inherit) {
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

WindowsRun RunWindowsProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                             const std::string& outPath, const std::string& errPath) {
    WindowsRun run;
    std::wstring command = CommandLine(exe, args);
    // The handles must be inheritable here and inheritance switched on in CreateProcessW; without
    // both the child could not write to the files.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = OpenOutput(outPath, inherit), err = OpenOutput(errPath, inherit);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring dir = Wide(workDir);
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       workDir.empty() ? nullptr : dir.c_str(), &startup, &process)) {
        // The peak is read while the process runs as well as after: wine
        // knows an ended process's memory only until its host process is gone.
        bool ended = false;
        while (!ended) {
            // Wakes every 20 ms to sample; any result but a timeout ends the loop, after one last
            // sample.
            ended = WaitForSingleObject(process.hProcess, 20) != WAIT_TIMEOUT;
            const long peak = PeakWorkingSetKiB(process.hProcess);
            if (peak > run.peakKiB) run.peakKiB = peak;
        }
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
        run.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return run;
}

ConsoleRun RunInNewConsole(const std::string& exe, const std::vector<std::string>& args) {
    ConsoleRun run;
    // The console takes over the standard handles; the suite's own output
    // keeps going where it went.
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE kept[3];
    for (int n = 0; n < 3; ++n) kept[n] = GetStdHandle(streams[n]);
    // A process can be attached to only one console, so the present one is let go before a new one
    // is made.
    FreeConsole();
    if (AllocConsole()) {
        HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        std::wstring command = CommandLine(exe, args);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;  // all null
        PROCESS_INFORMATION process{};
        if (screen != INVALID_HANDLE_VALUE &&
            CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            run.exitCode = static_cast<int>(code);
            // This process is attached too, so the console and its text outlive the child until
            // FreeConsole below.
            run.text = ConsoleText(screen);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
        FreeConsole();
    }
    // Runs even when no console could be made, so the handles saved above are put back on every
    // path.
    for (int n = 0; n < 3; ++n) SetStdHandle(streams[n], kept[n]);
    return run;
}

}  // namespace TestSupport
#endif
