/*
 * Makes paths from UTF-8, since Windows would read a narrow string in its code page.
 */
#include "Platform/Host.h"

namespace Platform {

std::filesystem::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

}  // namespace Platform
