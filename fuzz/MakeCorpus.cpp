// Writes the fuzzer's seed corpus: small valid bitmaps in the forms a user
// may save.
#include <cstdio>
#include <fstream>
#include <string>

#include "support/BmpWriter.h"

using namespace TestSupport;

namespace {

// The factors fit the small sizes used below: at width 7 the first channel ends at 6 * 40 = 240,
// and at height 5 the second ends at 4 * 60 = 240. A wider or taller picture would wrap past 255.
// The third channel cycles through 0, 100 and 200.
BgrPicture Picture(int32_t width, int32_t height) {
    BgrPicture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture.Set(x, y, Bgr{uint8_t(x * 40), uint8_t(y * 60), uint8_t((x + y) % 3 * 100)});
    return picture;
}

bool Write(const std::string& dir, const std::string& name, const BgrPicture& picture, BmpOptions options) {
    BmpFile file = WriteBmp(picture, options);
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.Bytes.data()), static_cast<std::streamsize>(file.Bytes.size()));
    // A failed open leaves the stream in its failed state, so this also reports a directory that
    // does not exist.
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    BmpOptions topDown;
    topDown.TopDown = true;
    BmpOptions pal8;
    pal8.BitsPerPixel = 8;
    BmpOptions pal4;
    pal4.BitsPerPixel = 4;
    // Copied from pal8 after its depth is set, because RLE8 compression is defined for 8 bits a
    // pixel.
    BmpOptions rle8 = pal8;
    rle8.Compression = BmpCompression::Rle8;
    BmpOptions rgb32;
    rgb32.BitsPerPixel = 32;
    // The chain stops at the first file that fails; those already written stay. Bitmap rows are
    // padded to four bytes, so the 3-pixel picture has 9 bytes and 3 of padding in each row.
    bool ok = Write(dir, "rgb24-bottom-up.bmp", Picture(6, 4), BmpOptions{}) &&
              Write(dir, "rgb24-top-down.bmp", Picture(6, 4), topDown) && Write(dir, "pal8.bmp", Picture(5, 3), pal8) &&
              Write(dir, "pal4.bmp", Picture(5, 3), pal4) && Write(dir, "rle8.bmp", Picture(7, 3), rle8) &&
              Write(dir, "rgb32.bmp", Picture(4, 4), rgb32) &&
              Write(dir, "rgb24-row-padding.bmp", Picture(3, 5), BmpOptions{});
    if (!ok) std::fprintf(stderr, "make_corpus: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
