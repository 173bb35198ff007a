#pragma once
// Files for a test: a temporary folder that goes with the test, and whole
// text files read and written in one call.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace TestSupport {

class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        // No mkdtemp there: a fresh name made from the clock, until one is new.
        for (unsigned attempt = 0; path_.empty() && attempt < 100; ++attempt) {
            std::filesystem::path dir =
                std::filesystem::temp_directory_path() /
                ("lumaris-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(attempt));
            std::error_code failure;
            if (std::filesystem::create_directory(dir, failure) && !failure) path_ = dir.generic_string();
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "lumaris-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = mkdtemp(buffer.data());
        path_ = made != nullptr ? made : "";
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace TestSupport
