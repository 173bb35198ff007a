// The page draws its two bitmaps at start-up instead of downloading them: the
// build's own generator, compiled into the page, so the files are the very
// bytes the native build draws (tests/web compares their digests).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "genbitmaps/Background.h"
#include "genbitmaps/BmpFile.h"
#include "genbitmaps/SpriteSheet.h"

// Called by the page once the runtime is up and before the program starts;
// 0 when both files were written. The program reports a missing bitmap itself.
extern "C" EMSCRIPTEN_KEEPALIVE int lumaris_draw_bitmaps() {
    using namespace GenBitmaps;
    std::string error;
    if (WriteFile("/Test1.BMP", EncodeBmp(DrawSpriteSheet()), error) &&
        WriteFile("/Test2.BMP", EncodeBmp(DrawBackground()), error))
        return 0;
    std::fprintf(stderr, "lumaris: cannot draw the bitmaps: %s\n", error.c_str());
    return 1;
}
