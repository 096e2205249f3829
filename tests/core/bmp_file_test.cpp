// Backgrounds as designers save them: every uncompressed BMP layout read to
// the same colours, the faults named, and files found as Windows finds them.
#include "bench/core/bmp_file.h"

#include "bench/core/text.h"
#include "tests/core/errors_and_folders.h"

namespace {

// A BMP file: the info header of `header` bytes (12 or 40), the palette or
// bit masks, and the stored rows as given (padded to 4 bytes).
struct Dib {
    // The size also picks the field layout in file(): 12 writes 2-byte width and height, 40 or
    // more writes 4-byte ones, and any other size writes only the size itself and leaves the rest
    // of the header zero.
    int header = 40;
    int bits = 24;
    int width = 0, height = 0;  // height < 0: top row first
    uint32_t compression = 0;
    // Rows stand in file order, so with a positive height the first string is the bottom row of
    // the picture.
    std::vector<std::string> rows;  // as stored
    std::vector<uint32_t> palette;  // 0xRRGGBB
    std::vector<uint32_t> masks;    // red, green, blue for bitfields
};

Dib dib(int bits, int width, int height, std::vector<std::string> rows, std::vector<uint32_t> palette = {},
        uint32_t compression = 0, std::vector<uint32_t> masks = {}, int header = 40) {
    Dib out;
    out.header = header, out.bits = bits, out.width = width, out.height = height, out.compression = compression;
    out.rows = std::move(rows), out.palette = std::move(palette), out.masks = std::move(masks);
    return out;
}

// Joins the file header, info header, palette or masks, and rows, working out the sizes and
// offsets from the parts. The rows are not checked against the width and height, which lets a test
// declare a picture larger than its data.
std::string file(const Dib& dib) {
    std::string info(size_t(dib.header), '\0');
    // Writes the low `size` bytes of the value, lowest first: 100000 (0x186a0) in 4 bytes becomes
    // a0 86 01 00. The string must already reach to at + size, as put never lengthens it.
    auto put = [](std::string& to, size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) to[at + size_t(i)] = char(value >> (8 * i));
    };
    put(info, 0, uint32_t(dib.header), 4);
    if (dib.header == 12) {
        put(info, 4, uint32_t(dib.width), 2), put(info, 6, uint32_t(dib.height), 2);
        put(info, 8, 1, 2), put(info, 10, uint32_t(dib.bits), 2);
    } else if (dib.header >= 40) {
        // A negative height goes through uint32_t as two's complement: -2 is stored as 0xfffffffe,
        // which read back as a signed number means two rows, top one first.
        put(info, 4, uint32_t(dib.width), 4), put(info, 8, uint32_t(dib.height), 4);
        put(info, 12, 1, 2), put(info, 14, uint32_t(dib.bits), 2), put(info, 16, dib.compression, 4);
        put(info, 32, uint32_t(dib.palette.size()), 4);
    }
    std::string extra;
    for (uint32_t colour : dib.palette) {
        // Palette entries take 3 bytes after the 12-byte header and 4 after the others, where the
        // last byte stays zero.
        std::string entry(dib.header == 12 ? 3 : 4, '\0');
        // Colours are stored blue, green, red, so 0xff8000 becomes 00 80 ff.
        put(entry, 0, colour & 0xff, 1), put(entry, 1, colour >> 8 & 0xff, 1), put(entry, 2, colour >> 16, 1);
        extra += entry;
    }
    for (uint32_t mask : dib.masks) {
        std::string word(4, '\0');
        put(word, 0, mask, 4);
        extra += word;
    }
    std::string bits;
    // A row of 6 bytes gains 2. The outer % 4 keeps a row already at a multiple of 4 from gaining
    // 4 more. The loop copies each row, so the padding does not touch the Dib.
    for (std::string row : dib.rows) bits += row.append((4 - row.size() % 4) % 4, '\0');
    std::string head(14, '\0');
    head[0] = 'B', head[1] = 'M';
    put(head, 2, uint32_t(14 + info.size() + extra.size() + bits.size()), 4);
    // Where the pixels start: with a 40-byte header and four palette colours, 14 + 40 + 16 = 70.
    put(head, 10, uint32_t(14 + info.size() + extra.size()), 4);
    return head + info + extra + bits;
}

// Takes ints because values above 127, such as 0xff, would be a narrowing error in a braced list
// of signed chars.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += char(v);
    return out;
}

TEST(BmpFile, EveryUncompressedLayoutReadsToItsColours) {
    const uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, white = 0xffffff;
    // In the 1-bit case the first stored row, 0x40, has the bits 01 and is the bottom one: black,
    // white. The second, 0x80, is the top: white, black. In the 4-bit case the high half of each
    // byte comes first, so 0x12 0x30 gives indexes 1, 2, 3 and a spare 0. The 16-bit words are low
    // byte first: 00 7c is 0x7c00, all five red bits, which must widen to a full 0xff.
    const struct {
        const char* layout;
        Dib dib;
        std::vector<uint32_t> expected;  // top row first
    } cases[] = {
        {"1-bit", dib(1, 2, 2, {bytes({0x40}), bytes({0x80})}, {0, white}),
         {white, 0, 0, white}},
        {"4-bit", dib(4, 3, 1, {bytes({0x12, 0x30})}, {0, red, green, blue}),
         {red, green, blue}},
        {"8-bit, top row first",
         dib(8, 2, -2, {bytes({0, 1}), bytes({2, 0})}, {red, green, blue}),
         {red, green, blue, red}},
        {"16-bit, 5-5-5", dib(16, 2, 1, {bytes({0x00, 0x7c, 0x1f, 0x00})}), {red, blue}},
        {"16-bit bit fields, 5-6-5",
         dib(16, 2, 1, {bytes({0xe0, 0x07, 0x00, 0xf8})}, {}, 3, {0xf800, 0x07e0, 0x001f}),
         {green, red}},
        {"24-bit", dib(24, 2, 1, {bytes({255, 0, 0, 0, 0, 255})}), {blue, red}},
        {"32-bit", dib(32, 2, 1, {bytes({0, 255, 0, 0, 255, 255, 255, 0})}), {green, white}},
        {"the core header", dib(1, 2, 1, {bytes({0x40})}, {blue, green}, 0, {}, 12),
         {blue, green}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const bench::Bitmap bitmap = bench::decode_bmp(file(c.dib), "back.bmp");
        // A wrong pixel count ends the test here, before the colours are compared.
        ASSERT_EQ(size_t(bitmap.width) * size_t(bitmap.height), c.expected.size());
        EXPECT_EQ(bitmap.pixels, c.expected);
    }
}

TEST(BmpFile, PicturesItCannotReadAreNamedWithWhatToDo) {
    // Four 24-bit pixels take 12 bytes a row, so the 4 x 4 picture needs 48 bytes, and only one
    // row of 12 is stored.
    std::string cut = file(dib(24, 4, 4, {std::string(12, 'x')}));
    const struct {
        const char* fault;
        std::string bytes;
        // Only a part of the message has to match. The too wide, empty and unknown-header pictures
        // hold no rows at all, so their own fault has to be reported ahead of any shortage of
        // pixel bytes.
        const char* said;
    } cases[] = {
        {"text", "these are my notes\n", "back.bmp: is not a BMP picture; save it as an uncompressed .bmp"},
        {"run-length coded", file(dib(8, 2, 1, {"ab"}, {0}, 1)),
         "is a 8-bit BMP compressed with RLE; save it as an uncompressed .bmp"},
        {"too few pixel bytes", cut, "is truncated: its 4 x 4 pixels need more bytes than the file holds"},
        {"too wide", file(dib(24, 100000, 1, {})),
         "is 100000 x 1 pixels; the bench reads pictures of 1 to 4096 pixels each way"},
        {"no pixels", file(dib(24, 0, 0, {})), "is 0 x 0 pixels"},
        {"an unknown header", file(dib(24, 1, 1, {}, {}, 0, {}, 20)),
         "has a BMP header the bench does not know (20 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_TRUE(throws_error([&] { bench::decode_bmp(c.bytes, "back.bmp"); }, c.said));
    }
}

TEST(BmpFile, NamesAreFoundAsWindowsFindsThemAndKeptInsideTheAircraft) {
    const TempFolder folder("find-file");
    std::filesystem::create_directories(folder.path + "/Panel/Textures");
    // The content is no picture: find_file is asked only about names, and nothing here decodes the
    // file.
    write_file(folder.path + "/Panel/Textures/Back.BMP", "x");
    const std::string panel = folder.path + "/Panel/";
    // The backslash of the panel's name comes back as a forward slash in the path found.
    EXPECT_EQ(bench::find_file(panel, "Textures\\Back.BMP"), panel + "Textures/Back.BMP");
    EXPECT_TRUE(bench::find_file(panel, "textures/back.bmp")) << "in any case";
    // The folder may come without its closing slash, and a name may step up with .. as long as it
    // ends at a file inside.
    EXPECT_TRUE(bench::find_file(panel + "Textures", "../Textures/back.bmp"));
    // A file that is merely missing gives an empty result, while the names in the loop below
    // throw.
    EXPECT_FALSE(bench::find_file(panel, "Textures/Front.bmp"));
    EXPECT_FALSE(bench::find_file(panel, "Textures")) << "a folder is not a picture";
    // Names with a drive, a root or a server, then Windows device names, which are refused inside
    // a folder and with an extension too.
    for (const char* name : {"C:\\Windows\\win.ini", "/etc/passwd", "\\\\server\\share\\back.bmp", "Textures/CON", "nul.bmp",
                             "com1.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(bench::find_file(panel, name), bench::Error);
    }
}

// A panel.cfg saved in the system's code page names "Übersicht.bmp" in
// Latin-1 bytes; the file on disk has a UTF-8 (or UTF-16) name. Both find it,
// in a folder whose own name is not ASCII either.
TEST(BmpFile, NamesInTheCodePageOrUtf8FindTheFile) {
    const TempFolder folder("find-file-names");
    const std::string panel = folder.path + "/Fl\xC3\xBCgel/";  // UTF-8 "Flügel"
    // The literal is split before the e because a hex escape takes every hex digit that follows:
    // \x9Fe would be read as one escape. The b after \x9C is cut off for the same reason.
    std::filesystem::create_directories(bench::file_path(panel + "Gr\xC3\xB6\xC3\x9F" "e"));
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the lookups.
    std::ofstream(bench::file_path(panel + "Gr\xC3\xB6\xC3\x9F" "e/\xC3\x9C" "bersicht.bmp")) << "x";
    const std::string found = panel + "Gr\xC3\xB6\xC3\x9F" "e/\xC3\x9C" "bersicht.bmp";
    EXPECT_EQ(bench::find_file(panel, "Gr\xC3\xB6\xC3\x9F" "e\\\xC3\x9C" "bersicht.bmp"), found) << "UTF-8";
    EXPECT_EQ(bench::find_file(panel, "Gr\xF6\xDF" "e\\\xDC" "bersicht.bmp"), found) << "Latin-1";
    EXPECT_EQ(bench::find_file(panel, "gr\xF6\xDF" "e/\xDC" "BERSICHT.BMP"), found) << "Latin-1, ASCII letters in any case";
    // 0xDD is a different letter from 0xDC, so a near miss must not find the file.
    EXPECT_FALSE(bench::find_file(panel, "Gr\xF6\xDF" "e/\xDD" "bersicht.bmp"));
    // The bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1: 0x80 is the euro,
    // U+20AC, three bytes in UTF-8. 0xFF keeps its Latin-1 value, U+00FF.
    EXPECT_EQ(bench::windows_1252_to_utf8("\x80 \x9F \xFF"), "\xE2\x82\xAC \xC5\xB8 \xC3\xBF") << "the euro, Y and y diaeresis";
    EXPECT_TRUE(bench::is_utf8("Gr\xC3\xB6\xC3\x9F" "e"));
    // The byte 0xF6 cannot occur in UTF-8, which is what tells the two spellings apart.
    EXPECT_FALSE(bench::is_utf8("Gr\xF6\xDF" "e"));
}

}  // namespace
