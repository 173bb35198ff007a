/*
 * Tests the bitmap decoder from both sides: pictures written in many BMP forms must come back
 * exactly, and damaged files must be refused. Pictures go through WriteBmp, or through a BmpLayout
 * and BuildBmp when the file needs contents the writer would not give it, and the bytes then go to
 * DecodeBmp. Most bad files are made by changing one thing in a good file that is first shown to
 * decode. The last tests cover ReadWholeFile, which tells an empty file from one it will not read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BitmapProbe.h"
#include "Formats/BmpDecoder.h"
#include "support/BmpWriter.h"
#include "support/Files.h"

namespace {

using namespace TestSupport;
using Platform::DecodeBmp;
using Platform::ReadWholeFile;

// Channel values that 4-, 5- and 6-bit fields hold exactly: n * 255 / 15, / 31
// or / 63, rounded to nearest.
const std::vector<uint8_t> Levels4{0, 17, 136, 255};
// The fields are 0, 1, 8, 16, 24 and 31. For example 8 * 255 / 31 = 65.8, which gives 66.
const std::vector<uint8_t> Levels5{0, 8, 66, 132, 197, 255};
// The fields are 0, 1, 16, 32, 48 and 63. 32 * 255 / 63 = 129.5 and a little more, so a decoder
// that cuts off instead of rounding gives 129 and fails.
const std::vector<uint8_t> Levels6{0, 4, 65, 130, 194, 255};
// Has the neighbours of both ends, 1 and 254, where a loss of the lowest bit shows at once.
const std::vector<uint8_t> Levels8{0, 1, 77, 128, 200, 254, 255};

// `count` different colours made of the given channel values.
std::vector<Bgr> ColoursFromLevels(const std::vector<uint8_t>& blue, const std::vector<uint8_t>& green,
                                   const std::vector<uint8_t>& red, size_t count) {
    std::vector<Bgr> colours;
    for (size_t i = 0; i < count; ++i) {
        // Counts like an odometer, blue fastest and red slowest. With seven levels each, i = 8
        // gives blue 1, green 1 and red 0. The colours differ only while count is at most the
        // product of the three sizes; after that they repeat.
        const size_t g = i / blue.size();
        colours.push_back(Bgr{blue[i % blue.size()], green[g % green.size()], red[g / green.size() % red.size()]});
    }
    return colours;
}

// Seven levels a channel give 343 combinations, enough for the 256 colours asked for at most.
std::vector<Bgr> Colours(size_t count) { return ColoursFromLevels(Levels8, Levels8, Levels8, count); }

// Each row starts with 3 + y pixels of changing colour and goes on in one
// colour, so no two rows are alike and RLE writers produce absolute runs of
// several lengths as well as repeats.
BgrPicture MakePicture(int32_t width, int32_t height, const std::vector<Bgr>& colours) {
    BgrPicture picture(width, height);
    const auto count = static_cast<int32_t>(colours.size());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool changing = x < 3 + y;
            // With 256 colours, row 1 has indexes 11, 12, 13, 14 and then 4 up to its end. The
            // list of colours must not be empty, because its size is the divisor.
            const int32_t index = changing ? (x + 11 * y) % count : (3 * y + 1) % count;
            picture.Set(x, y, colours[static_cast<size_t>(index)]);
        }
    }
    return picture;
}

// ---------------------------------------------------------------------------
// Round trips of every form we read

struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    std::string Name;
    BmpOptions Options;
    // Must suit the form: no more colours than a palette of that depth can hold, and only channel
    // values its fields hold exactly. Otherwise the round trip could not be exact even with a
    // correct decoder.
    std::vector<Bgr> Colours;
};

// Options not named in a row keep the defaults of BmpOptions. To cover another form, add a row;
// the round trip test runs over whatever is returned.
std::vector<RoundTripCase> RoundTripCases() {
    namespace Z = BmpCompression;
    // For 16-bit files without masks, which have five bits for each channel.
    const std::vector<Bgr> fiveBit = ColoursFromLevels(Levels5, Levels5, Levels5, 64);
    const std::vector<Bgr> fiveSixFive = ColoursFromLevels(Levels5, Levels6, Levels5, 64);
    // Four levels for each of three channels give exactly 64 colours, so this count cannot grow
    // without repeats.
    const std::vector<Bgr> fourBit = ColoursFromLevels(Levels4, Levels4, Levels4, 64);
    return {
        {"Rgb24", {.BitsPerPixel = 24}, Colours(256)},
        {"Rgb24TopDown", {.BitsPerPixel = 24, .TopDown = true}, Colours(256)},
        {"Rgb24CoreHeader", {.BitsPerPixel = 24, .InfoHeaderSize = 12}, Colours(256)},
        {"Rgb24V5HeaderWithGap", {.BitsPerPixel = 24, .InfoHeaderSize = 124, .GapBeforePixels = 6}, Colours(256)},
        {"Paletted8", {.BitsPerPixel = 8}, Colours(64)},
        {"Paletted8FullPaletteTopDown", {.BitsPerPixel = 8, .TopDown = true, .FullPalette = true}, Colours(64)},
        {"Paletted8CoreHeader", {.BitsPerPixel = 8, .InfoHeaderSize = 12}, Colours(64)},
        {"Paletted4", {.BitsPerPixel = 4}, Colours(6)},
        {"Paletted4FullPalette", {.BitsPerPixel = 4, .FullPalette = true}, Colours(16)},
        {"Paletted4CoreHeader", {.BitsPerPixel = 4, .InfoHeaderSize = 12}, Colours(16)},
        {"Paletted1", {.BitsPerPixel = 1}, Colours(2)},
        {"Paletted1TopDown", {.BitsPerPixel = 1, .TopDown = true}, Colours(2)},
        {"Paletted1CoreHeader", {.BitsPerPixel = 1, .InfoHeaderSize = 12}, Colours(2)},
        {"Rle8", {.BitsPerPixel = 8, .Compression = Z::Rle8}, Colours(64)},
        {"Rle8V4Header", {.BitsPerPixel = 8, .Compression = Z::Rle8, .InfoHeaderSize = 108}, Colours(8)},
        {"Rle4", {.BitsPerPixel = 4, .Compression = Z::Rle4}, Colours(6)},
        {"Rle4FullPalette", {.BitsPerPixel = 4, .Compression = Z::Rle4, .FullPalette = true}, Colours(16)},
        {"Rgb16", {.BitsPerPixel = 16}, fiveBit},
        {"Bitfields565", {.BitsPerPixel = 16, .Compression = Z::Bitfields, .Masks = Masks565}, fiveSixFive},
        {"Bitfields565V4HeaderTopDown",
         {.BitsPerPixel = 16, .Compression = Z::Bitfields, .Masks = Masks565, .InfoHeaderSize = 108, .TopDown = true},
         fiveSixFive},
        {"Bitfields4444V5Header",
         {.BitsPerPixel = 16, .Compression = Z::Bitfields, .Masks = Masks4444, .InfoHeaderSize = 124},
         fourBit},
        {"Rgb32", {.BitsPerPixel = 32}, Colours(256)},
        {"Rgb32TopDown", {.BitsPerPixel = 32, .TopDown = true}, Colours(256)},
        {"Bitfields32", {.BitsPerPixel = 32, .Compression = Z::Bitfields, .Masks = Masks888}, Colours(256)},
        {"Bitfields32AbgrV3Header",
         {.BitsPerPixel = 32, .Compression = Z::Bitfields, .Masks = MasksAbgr8888, .InfoHeaderSize = 56},
         Colours(256)},
        {"Bitfields32TenBitV2Header",
         {.BitsPerPixel = 32, .Compression = Z::Bitfields, .Masks = Masks101010, .InfoHeaderSize = 52},
         Colours(256)},
    };
}

// Found by GoogleTest through the type's namespace, so it must stay beside RoundTripCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const RoundTripCase& form, std::ostream* out) { *out << form.Name; }

class BmpRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(BmpRoundTrip, DecodesToTheSourcePicture) {
    const RoundTripCase& form = GetParam();
    // Odd widths exercise row padding; one row and several rows tell bottom-up from top-down.
    for (const int32_t width : {1, 2, 3, 5, 17}) {
        // Ten pictures for each form. At 24 bits each of the five widths needs padding: 5 pixels
        // are 15 bytes padded to 16, and 17 are 51 padded to 52.
        for (const int32_t height : {1, 5}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const BgrPicture picture = MakePicture(width, height, form.Colours);
            const auto decoded = DecodeBmp(WriteBmp(picture, form.Options).Bytes);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->Width, width);
            EXPECT_EQ(decoded->Height, height);
            // Compares whole buffers, so the decoder must give rows from the top, in blue, green,
            // red order and without padding, whatever the order and depth in the file.
            EXPECT_EQ(decoded->Pixels, picture.Pixels);
        }
    }
}

// The generator uses the form's name, so a failure names the form and not just its number in the
// list.
INSTANTIATE_TEST_SUITE_P(EveryForm, BmpRoundTrip, testing::ValuesIn(RoundTripCases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Hand-written files

const std::vector<Bgr> TestPalette{{0, 0, 200}, {0, 200, 0}, {200, 0, 0}, {255, 255, 255}};

// A bottom-up file with the given pixel data and the first `colours` entries of TestPalette.
BmpFile HandMadeFile(uint16_t bits, uint32_t compression, int32_t width, int32_t height, std::vector<uint8_t> pixelData,
                     size_t colours = TestPalette.size()) {
    BmpLayout layout;
    layout.Width = width;
    layout.Height = height;
    layout.BitsPerPixel = bits;
    layout.Compression = compression;
    // Copies from the front of TestPalette, so colours must not be more than its four entries.
    layout.Palette.assign(TestPalette.begin(), TestPalette.begin() + static_cast<ptrdiff_t>(colours));
    layout.ColoursUsed = static_cast<uint32_t>(colours);
    // Goes in as the caller wrote it: the caller supplies row padding and puts the bottom row
    // first.
    layout.PixelData = std::move(pixelData);
    return BuildBmp(layout);
}

// The fixed 4 by 3 size and four palette entries set the limits for the streams below: a fifth
// pixel passes the row's end, a fourth row is above the picture, and index 4 is the first one
// without a colour.
BmpFile Rle8File(std::vector<uint8_t> stream) { return HandMadeFile(8, BmpCompression::Rle8, 4, 3, std::move(stream)); }
BmpFile Rle4File(std::vector<uint8_t> stream) { return HandMadeFile(4, BmpCompression::Rle4, 4, 3, std::move(stream)); }

// A complete 1-bit file of the given size, all palette entry 0.
BmpFile BlankFile(int32_t width, int32_t height) {
    // Rows are rounded up to whole 32-bit units: 1 pixel takes 4 bytes, 33 take 8 and 8192 take
    // 1024. One bit a pixel keeps the largest file to 4 MiB of pixel data, although it decodes to
    // 96 MiB.
    const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
    std::vector<uint8_t> zeros(stride * static_cast<size_t>(height));
    return HandMadeFile(1, BmpCompression::Rgb, width, height, std::move(zeros), 2);
}

// Rows from the top, one palette index a character.
BgrPicture PictureOfIndexes(const std::vector<std::string>& rows) {
    // The first string sets the width, so there must be at least one. A shorter row, or a digit
    // without a palette entry, makes at() throw instead of giving a wrong picture.
    BgrPicture picture(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < picture.Height; ++y) {
        for (int32_t x = 0; x < picture.Width; ++x) {
            const char digit = rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x));
            picture.Set(x, y, TestPalette.at(static_cast<size_t>(digit - '0')));
        }
    }
    return picture;
}

TEST(BmpDecoder, DecodesHandWrittenRleStreams) {
    struct Case {
        const char* Name;
        BmpFile File;
        std::vector<std::string> Expected;  // palette indexes, rows from the top
    };
    // The streams start with the bottom row, while the expected rows are listed from the top, so
    // the first codes of a stream describe the last string. In RLE4 the high half of a byte is the
    // first pixel.
    const Case cases[] = {
        {"RLE8: delta and an early end leave entry 0",
         HandMadeFile(8, BmpCompression::Rle8, 4, 3,
                      {2, 1,        // bottom row: two of entry 1
                       0, 2, 1, 1,  // move right 1, up 1: to (3, 1)
                       1, 2,        // one of entry 2
                       0, 0,        // end of line: row 2, which stays unset
                       0, 1}),
         {"0000", "0002", "1100"}},
        {"RLE4: repeats alternate nibbles, absolute runs are padded",
         HandMadeFile(4, BmpCompression::Rle4, 6, 2,
                      {5, 0x12,                       // 1 2 1 2 1
                       1, 0x30,                       // 3
                       0, 0,                          // end of line
                       0, 5, 0x23, 0x12, 0x30, 0x00,  // 2 3 1 2 3, 3 bytes padded to 4
                       1, 0x10,                       // 1
                       0, 1}),
         {"231231", "121213"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto decoded = DecodeBmp(c.File.Bytes);
        ASSERT_TRUE(decoded.has_value());
        // Pixels the stream never sets count as well: they must have the colour of palette entry
        // 0, not merely any value.
        EXPECT_EQ(decoded->Pixels, PictureOfIndexes(c.Expected).Pixels);
    }
}

// Quirks of real files that do not stop them being read.
TEST(BmpDecoder, ToleratesHarmlessQuirks) {
    const BgrPicture picture = MakePicture(5, 3, Colours(6));
    BmpFile noLastPadding = WriteBmp(picture, {.BitsPerPixel = 8});  // rows of 5 bytes padded to 8
    // Takes off just the three padding bytes of the last row, so every pixel is still there. One
    // byte more is an error, which RejectsMalformedFiles checks.
    noLastPadding.Truncate(noLastPadding.Bytes.size() - 3);
    BmpFile wrongSizes = WriteBmp(picture, {.BitsPerPixel = 24});
    // Both fields are wrong here, so the decoder has to rely on the dimensions and on the bytes it
    // was really given.
    wrongSizes.PutU32(BmpField::FileSize, 0);
    wrongSizes.PutU32(BmpField::ImageSize, 12345);
    // Made from a layout, since the table has to be in place before the bytes are put together.
    // Its colours must not affect the pixels, which hold their own.
    BmpLayout optionalPalette = LayoutBmp(picture, {.BitsPerPixel = 24});  // a colour table in a 24-bit file
    optionalPalette.Palette = TestPalette;
    optionalPalette.ColoursUsed = static_cast<uint32_t>(TestPalette.size());

    const std::pair<const char*, BmpFile> cases[] = {
        {"last row without its padding", noLastPadding},
        {"wrong file and image size fields", wrongSizes},
        {"palette in a 24-bit file", BuildBmp(optionalPalette)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        const auto decoded = DecodeBmp(file.Bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->Pixels, picture.Pixels);
    }
}

TEST(BmpDecoder, AcceptsPicturesAtTheSizeLimits) {
    // Each is the largest size allowed in one respect: width, height, and pixels in total, 8192 *
    // 4096 = 33554432. RejectsMalformedFiles tries one column or row more of each, so the two
    // tests pin the limits from both sides and change together.
    const std::pair<int32_t, int32_t> sizes[] = {
        {Platform::MaxBitmapSide, 1}, {1, Platform::MaxBitmapSide}, {8192, 4096} /* MaxBitmapPixels */};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const auto decoded = DecodeBmp(BlankFile(width, height).Bytes);
        ASSERT_TRUE(decoded.has_value());
        // Three bytes a pixel and no padding, even though the file has one bit a pixel.
        EXPECT_EQ(decoded->Pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    }
}

// ---------------------------------------------------------------------------
// Malformed files

BmpFile Edited(BmpFile file, const std::function<void(BmpFile&)>& edit) {
    // The file is a copy, so the base stays good for the next case. Nothing else in it is adjusted
    // to the edit, and that mismatch is often what is being tested.
    edit(file);
    return file;
}

BmpFile Truncated(BmpFile file, size_t size) {
    // The header fields keep describing the full file, so the decoder has to compare them with the
    // bytes that are there.
    file.Truncate(size);
    return file;
}

BmpFile Built(BmpLayout layout, const std::function<void(BmpLayout&)>& edit) {
    // The edit comes before the file is put together, for cases that need other contents, such as
    // more colours or a different index, and not just a changed field.
    edit(layout);
    return BuildBmp(layout);
}

TEST(BmpDecoder, RejectsMalformedFiles) {
    namespace Z = BmpCompression;
    namespace F = BmpField;
    // Most bad files are one of these valid files with one thing changed, so each
    // fails for the reason its name gives.
    const BgrPicture picture = MakePicture(4, 3, Colours(6));
    const BmpFile rgb24 = WriteBmp(picture, {.BitsPerPixel = 24});  // rows of 12 bytes: no padding
    // Two colours keep the palette bytes small, so they would pass for valid indexes.
    const BmpFile paletted8 = WriteBmp(MakePicture(5, 3, Colours(2)), {.BitsPerPixel = 8});  // rows padded 5 to 8
    const BmpFile rgb32 = WriteBmp(picture, {.BitsPerPixel = 32});
    const BmpFile bitfields16 = WriteBmp(picture, {.BitsPerPixel = 16, .Compression = Z::Bitfields, .Masks = Masks565});
    const BmpFile bitfields32 = WriteBmp(picture, {.BitsPerPixel = 32, .Compression = Z::Bitfields, .Masks = Masks888});
    // The same stream reads as RLE8 and RLE4, so only the depth check can tell them apart.
    const std::vector<uint8_t> stream{4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 1};
    // As RLE8 the rows are all 1, all 2 and all 3. As RLE4 the byte 2 means 0 and 2 in turn, so
    // its row is 0 2 0 2. Both stay inside the four-colour palette.
    const BmpFile rle8 = Rle8File(stream);
    const BmpFile rle4 = Rle4File(stream);
    // If a base file did not decode, the refusals below would prove nothing about the change made
    // to it.
    for (const BmpFile* base : {&rgb24, &rgb32, &paletted8, &bitfields16, &bitfields32, &rle8, &rle4}) {
        ASSERT_TRUE(DecodeBmp(base->Bytes).has_value());
    }
    const size_t paletteOf8 = paletted8.PaletteOffset;
    // These helpers return an edit to be run later, so the value is captured by copy; a reference
    // to the parameter would be gone by then. For the size 108, the header would end at 14 + 108 =
    // 122, far past the start of the pixels.
    const auto setHeaderSize = [](uint32_t size) { return [size](BmpFile& f) { f.PutU32(F::InfoSize, size); }; };
    const auto setWidth = [](int32_t width) { return [width](BmpFile& f) { f.PutS32(F::Width, width); }; };
    // A negative height is allowed and means rows from the top, except with RLE. INT32_MIN is a
    // case of its own because negating it overflows.
    const auto setHeight = [](int32_t height) { return [height](BmpFile& f) { f.PutS32(F::Height, height); }; };
    // Only the depth field changes; the pixel data stays as written for the old depth.
    const auto setBits = [](uint16_t bits) { return [bits](BmpFile& f) { f.PutU16(F::BitCount, bits); }; };
    const auto setCompression = [](uint32_t compression) {
        return [compression](BmpFile& f) { f.PutU32(F::Compression, compression); };
    };
    // The masks are stored as red, green, blue, four bytes each, so green is at + 4. From the
    // valid 0x07E0, 0x06E0 leaves out bit 8 and makes a gap, 0x0FE0 adds bit 11, which belongs to
    // red, and 0x70000 needs bits 16 to 18.
    const auto setGreenMask = [](uint32_t mask) { return [mask](BmpFile& f) { f.PutU32(F::Masks + 4, mask); }; };
    // Offset 30 points into the headers, which take 14 + 40 = 54 bytes. An offset four bytes into
    // the palette leaves room for only one of its two colours.
    const auto setPixelOffset = [](size_t offset) {
        return [offset](BmpFile& f) { f.PutU32(F::PixelOffset, static_cast<uint32_t>(offset)); };
    };

    // Cases that test one limit keep the rest valid. For the 6-colour picture index 6 is the first
    // beyond the palette, and the 8-bit file that loses four bytes loses three of padding and one
    // pixel. The RLE streams end with 0, 1 unless the missing end is the point. Add a new case
    // next to its kind, with a name that gives the reason for the refusal.
    const std::pair<const char*, BmpFile> cases[] = {
        // Headers
        {"empty file", BmpFile{}},
        {"file header cut short", Truncated(rgb24, 10)},
        {"info header cut short", Truncated(rgb24, 14 + 20)},
        {"bad magic", Edited(rgb24,
                             [](BmpFile& f) {
                                 f.PutU8(F::Magic, 'M');
                                 f.PutU8(F::Magic + 1, 'B');
                             })},
        {"unknown info header size", Edited(rgb24, setHeaderSize(16))},
        {"info header reaching into the pixel data", Edited(rgb24, setHeaderSize(108))},
        // Size
        {"width 0", Edited(rgb24, setWidth(0))},
        {"height 0", Edited(rgb24, setHeight(0))},
        {"negative width", Edited(rgb24, setWidth(-4))},
        {"height INT32_MIN", Edited(rgb24, setHeight(INT32_MIN))},
        {"core header width 0",
         Edited(WriteBmp(picture, {.InfoHeaderSize = 12}), [](BmpFile& f) { f.PutU16(F::CoreWidth, 0); })},
        {"width x height wrapping to 0 in 32 bits", Edited(rgb24,
                                                           [](BmpFile& f) {
                                                               // 65536 * 65536 is 2 to the power 32, which is 0 in
                                                               // 32 bits and would pass a check against the largest
                                                               // pixel count.
                                                               f.PutS32(F::Width, 65536);
                                                               f.PutS32(F::Height, 65536);
                                                           })},
        {"width x height wrapping to 1 in 32 bits", Edited(rgb24,
                                                           [](BmpFile& f) {
                                                               // 641 * 6700417 = 4294967297, one more than 2 to the
                                                               // power 32. The wrapped product is 1, so a check for
                                                               // zero alone would not catch it.
                                                               f.PutS32(F::Width, 641);
                                                               f.PutS32(F::Height, 6700417);
                                                           })},
        {"complete file wider than the limit", BlankFile(Platform::MaxBitmapSide + 1, 1)},
        {"complete file taller than the limit", BlankFile(1, Platform::MaxBitmapSide + 1)},
        {"complete file with too many pixels", BlankFile(8192, 4097)},
        // Depth and compression
        {"bit depth 0", Edited(rgb24, setBits(0))},
        {"bit depth 2", Edited(paletted8, setBits(2))},
        {"bit depth 7", Edited(paletted8, setBits(7))},
        {"bit depth 64", Edited(rgb32,
                                [](BmpFile& f) {
                                    // Two pixels of 64 bits fill the same 16 bytes as four of 32.
                                    // The data therefore still has the right length, and only the
                                    // depth can be the reason for the refusal.
                                    f.PutS32(F::Width, 2);
                                    f.PutU16(F::BitCount, 64);
                                })},
        {"JPEG compression", Edited(rgb24, setCompression(4))},
        {"PNG compression", Edited(rgb24, setCompression(5))},
        {"alpha bitfields compression", Edited(bitfields16, setCompression(6))},
        {"unknown compression", Edited(rgb24, setCompression(0x7FFFFFFF))},
        {"RLE8 with 4 bits a pixel", Edited(rle8, setBits(4))},
        {"RLE4 with 8 bits a pixel", Edited(rle4, setBits(8))},
        {"RLE8 with 24 bits a pixel", Edited(rgb24, setCompression(Z::Rle8))},
        {"bitfields with 24 bits a pixel", Edited(bitfields32, setBits(24))},
        {"bitfields with 8 bits a pixel", Edited(paletted8, setCompression(Z::Bitfields))},
        {"bitfields mask with a gap", Edited(bitfields16, setGreenMask(0x06E0))},
        {"bitfields mask outside 16 bits", Edited(bitfields16, setGreenMask(0x70000))},
        {"bitfields masks overlapping", Edited(bitfields16, setGreenMask(0x0FE0))},
        {"bitfields masks all zero", Edited(bitfields16,
                                            [](BmpFile& f) {
                                                // Clears red, green and blue in turn, at offsets 0,
                                                // 4 and 8.
                                                for (size_t i = 0; i < 3; ++i) f.PutU32(F::Masks + 4 * i, 0);
                                            })},
        {"bitfields masks cut off", Truncated(bitfields16, F::Masks + 6)},
        {"RLE with rows from the top", Edited(rle8, setHeight(-3))},
        // Palette
        {"palette cut short", Truncated(paletted8, paletteOf8 + 5)},
        {"palette running into the pixel data", Edited(paletted8, setPixelOffset(paletteOf8 + 4))},
        {"more colours than 4 bits allow", Built(LayoutBmp(picture, {.BitsPerPixel = 4}),
                                                 [](BmpLayout& l) {
                                                     // One more than the 16 that four bits can number.
                                                     // The count field is set to match, so the palette is
                                                     // complete and only too long.
                                                     l.Palette.resize(17);
                                                     l.ColoursUsed = 17;
                                                 })},
        {"8-bit index beyond the palette",
         Built(LayoutBmp(picture, {.BitsPerPixel = 8}), [](BmpLayout& l) { l.PixelData[0] = 6; })},
        {"4-bit index beyond the palette",
         Built(LayoutBmp(picture, {.BitsPerPixel = 4}), [](BmpLayout& l) { l.PixelData[1] = 0x0F; })},
        {"1-bit index beyond a one-entry palette",
         Built(LayoutBmp(BgrPicture(8, 1), {.BitsPerPixel = 1}), [](BmpLayout& l) { l.PixelData[0] = 0x01; })},
        {"RLE8 repeat index beyond the palette", Rle8File({1, 4, 0, 1})},
        {"RLE8 absolute index beyond the palette", Rle8File({0, 3, 1, 2, 9, 0, 0, 1})},
        {"RLE4 repeat index beyond the palette", Rle4File({2, 0x14, 0, 1})},
        {"RLE4 absolute index beyond the palette", Rle4File({0, 3, 0x12, 0x90, 0, 1})},
        // Pixel data
        {"pixel offset past the end", Edited(rgb24, setPixelOffset(rgb24.Bytes.size() + 10))},
        {"pixel offset at the end", Edited(rgb24, setPixelOffset(rgb24.Bytes.size()))},
        {"pixel offset inside the headers", Edited(rgb24, setPixelOffset(30))},
        {"pixel offset inside the masks after a 40-byte header", Edited(bitfields16, setPixelOffset(F::Masks + 6))},
        {"24-bit pixel data cut short", Truncated(rgb24, rgb24.Bytes.size() - 1)},
        {"8-bit pixel data missing more than the padding", Truncated(paletted8, paletted8.Bytes.size() - 4)},
        {"RLE8 without end-of-bitmap marker", Truncated(rle8, rle8.Bytes.size() - 2)},
        {"RLE8 absolute run cut short", Rle8File({0, 4, 1, 2})},
        {"RLE8 delta cut short", Rle8File({0, 2, 1})},
        {"RLE8 repeat past the row", Rle8File({5, 1, 0, 1})},
        {"RLE8 absolute run past the row", Rle8File({0, 5, 1, 1, 1, 1, 1, 0, 0, 1})},
        {"RLE8 repeat after a full row without end of line", Rle8File({4, 1, 1, 1, 0, 1})},
        {"RLE4 repeat past the row", Rle4File({5, 0x11, 0, 1})},
        {"RLE4 absolute run past the row", Rle4File({0, 5, 0x11, 0x11, 0x10, 0, 0, 1})},
        {"RLE8 delta past the right edge", Rle8File({0, 2, 5, 0, 0, 1})},
        {"RLE8 delta past the top", Rle8File({0, 2, 0, 4, 0, 1})},
        {"RLE8 pixels above the top row", Rle8File({0, 0, 0, 0, 0, 0, 1, 1, 0, 1})},
        {"RLE8 end of line above the top row", Rle8File({0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        // EXPECT lets the remaining cases run after a failure. For the empty file the size is 0
        // and data() may be null, so both ways in must cope with that.
        EXPECT_FALSE(DecodeBmp(file.Bytes).has_value());
        // The whole way into a surface, as the program loads its bitmaps.
        EXPECT_FALSE(Probe::ProbeBitmapBytes(file.Bytes.data(), file.Bytes.size()));
    }
}

// ---------------------------------------------------------------------------
// ReadWholeFile

// Each test in a folder of its own: under node every process has the same
// id, so a name made from it would be shared by the suite's parallel shards.
class ReadWholeFileTest : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // The stream is closed when the function returns, so the bytes are in the file before the
    // caller reads it. An empty vector leaves an empty file.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = PathOf(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Must stay before dir_, which is initialised from its path.
    TestSupport::TempDir temp_;
    std::filesystem::path dir_{temp_.Path()};
};

TEST_F(ReadWholeFileTest, ReadsARegularFileWhole) {
    std::vector<uint8_t> bytes(200000);  // more than one read's worth
    // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each block by one, so byte 0 is 0
    // and byte 256 is 1, and blocks put together in the wrong order show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    EXPECT_EQ(ReadWholeFile(WriteFile("big.bin", bytes)), bytes);
    // An empty file is read successfully: the result holds an empty vector, which is not the same
    // as no result.
    EXPECT_EQ(ReadWholeFile(WriteFile("empty.bin", {})), std::vector<uint8_t>{});
}

TEST_F(ReadWholeFileTest, GivesNothingForWhatIsNotAReadableRegularFile) {
    const std::string oversized = WriteFile("oversized.bin", {});
    // One byte over the limit, 268435457 in all, so the size alone must lead to the refusal.
    std::filesystem::resize_file(oversized, (uintmax_t{256} << 20) + 1);  // sparse: takes no disk space

    std::vector<std::pair<const char*, std::string>> cases = {
        {"missing file", PathOf("missing.bmp")},
        {"directory", dir_.string()},
        {"file over 256 MiB", oversized},
    };
#if !defined(__EMSCRIPTEN__) && \
    !defined(_WIN32)  // no FIFOs in node's file system as emscripten sees it, nor on Windows
    const std::string fifo = PathOf("fifo");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. If ReadWholeFile waited, this test would hang, not fail. Mode 0600 lets the user
    // read it, so permissions are not why it is refused.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // must not wait for a writer
    cases.emplace_back("FIFO", fifo);
#endif
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadWholeFile(path).has_value());
    }
}

TEST_F(ReadWholeFileTest, GivesNothingForAFileWithoutReadPermission) {
    const std::string path = WriteFile("locked.bmp", {1, 2, 3});
    // The file can still be deleted with its folder, since on POSIX systems that depends on the
    // folder's permissions and not on the file's.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Tries to open the file instead of asking who the user is, so it also covers systems where
    // removing the permissions has no effect.
    if (std::ifstream(path).is_open()) GTEST_SKIP() << "this user may read any file (root?)";
    EXPECT_FALSE(ReadWholeFile(path).has_value());
}

}  // namespace
