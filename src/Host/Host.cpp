/*
 * Converts between UTF-8 text and file system paths: through char8_t strings on Windows, where
 * plain ones would not mean UTF-8, and directly elsewhere.
 */
#include "Host/Host.h"

namespace Platform {

std::filesystem::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

std::string Utf8Of(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace Platform
