// genbitmaps OUTDIR: draws the game's two bitmaps procedurally and writes them
// as 640 x 480, 24-bit, bottom-up BMP files:
//   Test1.BMP  the sprite sheet (black is the transparent colour)
//   Test2.BMP  the space background
// genbitmaps --icon SIZE FILE.png: draws the program's icon, SIZE pixels square.
// genbitmaps --ico FILE.ico: the icon for Windows, at 16, 32, 48 and 256 pixels.
//
// The pictures are built only from +, -, *, / and sqrt (all exactly rounded in
// IEEE arithmetic), floor and an integer hash, so the files come out
// byte-identical on every run and machine.
// Each picture has its own file here; Paint.h holds the arithmetic they share.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Formats/Png.h"
#include "genbitmaps/Background.h"
#include "genbitmaps/BmpFile.h"
#include "genbitmaps/IcoFile.h"
#include "genbitmaps/Icon.h"
#include "genbitmaps/SpriteSheet.h"

namespace {

using namespace GenBitmaps;

int Fail(const std::string& message) {
    std::fprintf(stderr, "genbitmaps: %s\n", message.c_str());
    return 1;
}

int WriteBitmaps(const std::filesystem::path& outDir) {
    std::error_code status;
    if (!std::filesystem::is_directory(outDir, status))
        return Fail("output directory '" + outDir.string() + "' does not exist or is not a directory");
    std::string error;
    if (!WriteFile(outDir / "Test1.BMP", EncodeBmp(DrawSpriteSheet()), error)) return Fail(error);
    if (!WriteFile(outDir / "Test2.BMP", EncodeBmp(DrawBackground()), error)) return Fail(error);
    return 0;
}

int WriteIcon(const std::string& sizeText, const std::filesystem::path& file) {
    constexpr int kMaxIconSize = 1024;
    const int size = std::atoi(sizeText.c_str());
    if (sizeText.find_first_not_of("0123456789") != std::string::npos || size < 16 || size > kMaxIconSize)
        return Fail("icon size '" + sizeText + "' is not a number from 16 to 1024");
    std::string error;
    std::optional<std::vector<std::uint8_t>> png = Platform::EncodeRgbaPng(size, size, DrawIcon(size), &error);
    if (!png) return Fail(error);
    if (!WriteFile(file, *png, error)) return Fail(error);
    return 0;
}

int WriteWindowsIcon(const std::filesystem::path& file) {
    std::vector<IcoImage> images;
    std::string error;
    for (int size : {16, 32, 48, 256}) {
        std::optional<std::vector<std::uint8_t>> png = Platform::EncodeRgbaPng(size, size, DrawIcon(size), &error);
        if (!png) return Fail(error);
        images.push_back({size, std::move(*png)});
    }
    if (!WriteFile(file, EncodeIco(images), error)) return Fail(error);
    return 0;
}

constexpr const char* kUsage = "usage: genbitmaps OUTDIR | genbitmaps --icon SIZE FILE.png | genbitmaps --ico FILE.ico";

int Run(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--icon" && argv[3][0] != '\0') return WriteIcon(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--ico" && argv[2][0] != '\0') return WriteWindowsIcon(argv[2]);
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') return Fail(kUsage);
    return WriteBitmaps(argv[1]);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
