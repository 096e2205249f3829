/*
 * Draws gauge pictures and text onto a premultiplied canvas and writes canvases out as PNG or BMP.
 * The drawing functions clip to the canvas and change it in place, so later calls lie over earlier
 * ones. Writing goes through PictureFile, which fills a temporary file and puts it under the
 * target's name only in finish(); an exception on the way removes it. An enlarged PNG is produced
 * row by row by PngStream, one fresh row followed by its repeats, while a PNG at scale 1 is
 * encoded in memory by stb.
 */
#include "bench/core/draw.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench/sim/utf16.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <stb_easy_font.h>

namespace bench {

// Premultiplied channels already are the colour over black, so the alpha plays no part.
uint32_t Image::rgb(int x, int y) const {
    const Pixel& p = at(x, y);
    auto channel = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
}

// The colour is scaled by the coverage: 0xFF0000 at 0.5 becomes r 0.5, a 0.5.
Pixel opaque(uint32_t rgb, float alpha) {
    return {alpha * float(red(rgb)) / 255.0f, alpha * float(green(rgb)) / 255.0f, alpha * float(blue(rgb)) / 255.0f, alpha};
}

// Premultiplied "over": what lies beneath shows through by 1 - alpha. Red at coverage 0.25 over
// opaque black gives r 0.25, a 1.
void blend(Pixel& under, const Pixel& over) {
    const float keep = 1.0f - over.a;
    under.r = over.r + under.r * keep;
    under.g = over.g + under.g * keep;
    under.b = over.b + under.b * keep;
    under.a = over.a + under.a * keep;
}

void draw_bitmap(Image& canvas, const Bitmap& bitmap, int x, int y) {
    // The ranges are in bitmap pixels: at x = 90 on a canvas 100 wide only columns 0 to 9 are
    // drawn. When the picture misses the canvas the range is empty.
    const int x0 = std::max(0, -x), x1 = std::min(bitmap.width, canvas.width - x);
    const int y0 = std::max(0, -y), y1 = std::min(bitmap.height, canvas.height - y);
    for (int by = y0; by < y1; ++by) {
        const uint32_t* row = &bitmap.pixels[size_t(by) * bitmap.width];
        Pixel* out = &canvas.at(x, y + by);
        for (int bx = x0; bx < x1; ++bx)
            if (row[bx]) out[bx] = opaque(row[bx]);
    }
}

// Bilinear sampling in which pure black pixels count as holes: only the
// non-black neighbours contribute, their summed weights are the coverage.
// So a needle's edge blends over the face and no black fringe appears.
void draw_turned(Image& canvas, const Bitmap& bitmap, Point pivot_in_bitmap, double x, double y, double degrees) {
    // Dial directions run clockwise from the top, the bitmap's axis points right, hence the 90: at
    // 90 degrees the picture is drawn as stored, at 0 its right side points up.
    const double turn = (degrees - 90.0) * std::numbers::pi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    // Pixel centres: the bitmap's pivot pixel centre lands on the gauge's.
    const double pcx = pivot_in_bitmap.x + 0.5, pcy = pivot_in_bitmap.y + 0.5;
    const double gcx = x + 0.5, gcy = y + 0.5;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    // The four turned corners bound the canvas area to visit.
    for (double cx : {0.0, double(bitmap.width)})
        for (double cy : {0.0, double(bitmap.height)}) {
            const double a = cx - pcx, b = cy - pcy;
            const double gx = gcx + a * c - b * s, gy = gcy + a * s + b * c;
            left = std::min(left, gx), right = std::max(right, gx);
            top = std::min(top, gy), bottom = std::max(bottom, gy);
        }
    // The extra pixel on each side is for the blended edge, since sampling reaches half a pixel
    // beyond the bitmap.
    const int x0 = std::max(0, int(std::floor(left)) - 1), x1 = std::min(canvas.width, int(std::ceil(right)) + 1);
    const int y0 = std::max(0, int(std::floor(top)) - 1), y1 = std::min(canvas.height, int(std::ceil(bottom)) + 1);
    const int w = bitmap.width, h = bitmap.height;
    // Adds one neighbour's share. Holes and places outside the bitmap add neither colour nor
    // weight, so sum stays premultiplied and its alpha is the coverage.
    auto sample = [&](int sx, int sy, float weight, Pixel& sum) {
        if (sx < 0 || sy < 0 || sx >= w || sy >= h || weight <= 0) return;
        const uint32_t rgb = bitmap.pixels[size_t(sy) * w + sx];
        if (!rgb) return;
        sum.r += weight * float(red(rgb)) / 255.0f;
        sum.g += weight * float(green(rgb)) / 255.0f;
        sum.b += weight * float(blue(rgb)) / 255.0f;
        sum.a += weight;
    };
    for (int gy = y0; gy < y1; ++gy) {
        for (int gx = x0; gx < x1; ++gx) {
            // Turn the gauge pixel centre back into the bitmap.
            const double dx = gx + 0.5 - gcx, dy = gy + 0.5 - gcy;
            // The inverse of the turn used for the corners. The final 0.5 goes from pixel centres
            // to indices, so a whole fx falls exactly on one column.
            const double fx = pcx + dx * c + dy * s - 0.5;
            const double fy = pcy - dx * s + dy * c - 0.5;
            // Past these limits none of the four neighbours lies in the bitmap.
            if (fx <= -1 || fy <= -1 || fx >= w || fy >= h) continue;
            // Floor, not truncation, because fx may lie between -1 and 0: -0.25 gives sx = -1 and
            // tx = 0.75, so column 0 gets weight 0.75.
            const int sx = int(std::floor(fx)), sy = int(std::floor(fy));
            const float tx = float(fx - sx), ty = float(fy - sy);
            Pixel sum;
            sample(sx, sy, (1 - tx) * (1 - ty), sum);
            sample(sx + 1, sy, tx * (1 - ty), sum);
            sample(sx, sy + 1, (1 - tx) * ty, sum);
            sample(sx + 1, sy + 1, tx * ty, sum);
            if (sum.a > 0) blend(canvas.at(gx, gy), sum);
        }
    }
}

namespace {

// Straight (not premultiplied) RGBA bytes of one pixel.
std::array<unsigned char, 4> straight_rgba(const Pixel& p) {
    const float a = std::clamp(p.a, 0.0f, 1.0f);
    // Division by alpha undoes the premultiplication: 0.25 at alpha 0.5 becomes 128. At alpha 0
    // there is no colour to recover, and 0 is written instead of dividing.
    auto straight = [&](float v) { return (unsigned char)(a > 0 ? std::lround(std::clamp(v / a, 0.0f, 1.0f) * 255) : 0); };
    return {straight(p.r), straight(p.g), straight(p.b), (unsigned char)std::lround(a * 255)};
}

// Whether a process of this id runs; one that cannot be looked at (another
// user's) counts as running.
bool process_runs(DWORD id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    // OpenProcess reports an invalid parameter when no process has the id; other errors, such as
    // denied access, mean one may exist.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    // A process handle becomes signalled at exit, so a wait of zero that times out means it still
    // runs. An ended process can still be opened while others hold handles to it.
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

// Removes the temporary files that killed writes of `name` left in `folder`:
// exactly ~NAME.ID.part, ID the decimal id of a process that no longer runs.
void remove_stale_parts(const std::string& folder, const std::string& name) {
    const std::wstring prefix = wide_path("~" + name + "."), suffix = L".part";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((wide_path(folder) + prefix + L"*" + suffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring file = found.cFileName;
        // The name is checked again because the Windows search can also match a file's short 8.3
        // name. The length test requires at least one character of id.
        if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::wstring id = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        // Ten digits are enough for any 32-bit id and keep stoull from overflowing.
        if (id.size() > 10 || id.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        const unsigned long long number = std::stoull(id);
        // This process's own file is left alone here; the constructor's CREATE_ALWAYS replaces it.
        if (number > 0xffffffffull || number == GetCurrentProcessId() || process_runs(DWORD(number))) continue;
        DeleteFileW((wide_path(folder) + file).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Where a picture is written: a temporary file in the target's folder,
// renamed over the target once it is whole, so that a failed or killed write
// never leaves a part of a picture under the target's name. What earlier
// killed writes of the same target left goes first.
class PictureFile {
public:
    explicit PictureFile(const std::string& path) : path_(path) {
        const size_t slash = path.find_last_of("/\\");
        // The folder keeps its trailing slash, or is empty, so names can simply be appended:
        // "out/dial.png" in process 1234 is written as "out/~dial.png.1234.part".
        const std::string folder = path.substr(0, slash == std::string::npos ? 0 : slash + 1);
        const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        temporary_ = folder + "~" + name + "." + std::to_string(GetCurrentProcessId()) + ".part";
        // Asked before anything is created, so a mistaken path fails early and with a clear
        // message.
        const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw Error(path + ": is a directory; give a file name to write");
        remove_stale_parts(folder, name);
        file_ = CreateFileW(wide_path(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
        if (file_ == INVALID_HANDLE_VALUE)
            throw Error(path + ": cannot create the file; check that its folder exists and is writable");
    }
    // The object owns the handle and the temporary file; a copy would close and delete them twice.
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    ~PictureFile() {
        // Still open here means finish() was not reached, usually because of an exception, so the
        // partial file goes.
        if (file_ != INVALID_HANDLE_VALUE) {
            CloseHandle(file_);
            DeleteFileW(wide_path(temporary_).c_str());
        }
    }
    void write(const void* data, size_t size) {
        DWORD written = 0;
        // A short write counts as a failure even when the call itself succeeds.
        if (!WriteFile(file_, data, DWORD(size), &written, nullptr) || written != size)
            throw Error(path_ + ": could not write the whole picture (is the disk full?)");
    }
    void finish() {
        const bool closed = CloseHandle(file_);
        // Cleared before anything can throw, so the destructor does not close the handle again.
        // The failure path below must therefore delete the temporary file itself.
        file_ = INVALID_HANDLE_VALUE;
        // The handle was opened without sharing, so it has to be closed before the file can be
        // renamed.
        if (!closed || !MoveFileExW(wide_path(temporary_).c_str(), wide_path(path_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
            DeleteFileW(wide_path(temporary_).c_str());
            throw Error(path_ + ": could not replace the file with the new picture");
        }
    }

private:
    std::string path_, temporary_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// The inversions on entry and exit cancel between calls, so a checksum can be continued: feeding
// the last result back in with the next bytes equals one call over both. Start with 0.
uint32_t crc32(uint32_t crc, const unsigned char* data, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// A PNG written a row at a time: the image's rows enlarged K times on the way,
// compressed with the fixed codes of deflate using only repeats of the pixel
// before (distance 4) and of the row above (the Up filter, then distance 1),
// which is all an enlarged picture needs. Memory stays that of one row.
class PngStream {
public:
    // The size is that of the enlarged picture. The caller then gives each image row once through
    // row(), follows it with k - 1 calls of same_row(), and ends with finish().
    PngStream(PictureFile& file, int width, int height) : file_(file) {
        static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        file_.write(signature, sizeof signature);
        unsigned char header[13];
        put32(header, uint32_t(width));
        put32(header + 4, uint32_t(height));
        header[8] = 8, header[9] = 6, header[10] = 0, header[11] = 0, header[12] = 0;  // 8-bit RGBA
        chunk("IHDR", header, sizeof header);
        // These two bytes belong to the zlib stream, not to deflate, so they bypass bits() and
        // stay out of the Adler sum.
        idat_ = {0x78, 0x01};  // zlib, no dictionary
        bits(1, 1), bits(1, 2);  // one final block with the fixed codes
    }

    // A row drawn fresh: its pixels, each repeated k times.
    void row(const std::vector<std::array<unsigned char, 4>>& pixels, int k) {
        static const unsigned char none = 0;
        // The filter byte leads each PNG row and counts as data: it is compressed and summed like
        // the pixels.
        literal(none);  // no filter
        adler(&none, 1);
        // Repeats are gathered across equal pixels to make long matches. With k = 3, the pixels A
        // A B give A as literals, a repeat of 8 + 12 = 20 bytes, B as literals and a repeat of 8.
        size_t pending = 0;  // bytes to repeat from 4 back
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (i > 0 && pixels[i] == pixels[i - 1]) {
                pending += size_t(k) * 4;
            } else {
                repeat(pending, 4);
                pending = 0;
                for (unsigned char byte : pixels[i]) literal(byte);
                // The literals are the first copy, leaving k - 1. The pending count is thus 0 or
                // at least 4, never below deflate's shortest match.
                pending = size_t(k - 1) * 4;
            }
            // Adler covers the bytes before compression, so all k copies are counted.
            for (int j = 0; j < k; ++j) adler(pixels[i].data(), 4);
        }
        repeat(pending, 4);
    }
    // A row like the one above: the Up filter leaves only zeros.
    void same_row(size_t bytes) {
        static const unsigned char up = 2;
        literal(up);
        adler(&up, 1);
        // One zero has to be written out before a match at distance 1 has anything to copy.
        literal(0);
        repeat(bytes - 1, 1);
        static const unsigned char zeros[4096] = {};
        for (size_t left = bytes; left > 0;) {
            const size_t n = std::min(left, sizeof zeros);
            adler(zeros, n);
            left -= n;
        }
    }
    void finish() {
        code(256);  // end of block
        // The last partial byte is filled up with zero bits, since the checksum must start on a
        // whole byte.
        if (bit_count_) idat_.push_back((unsigned char)bit_buffer_), bit_buffer_ = 0, bit_count_ = 0;
        const uint32_t sum = adler_b_ << 16 | adler_a_;
        // The Adler sum goes out highest byte first, unlike the bits of deflate.
        for (int shift = 24; shift >= 0; shift -= 8) idat_.push_back((unsigned char)(sum >> shift));
        flush();
        chunk("IEND", nullptr, 0);
    }

private:
    static void put32(unsigned char* at, uint32_t value) {
        for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(value >> (24 - 8 * i));
    }
    void chunk(const char* type, const unsigned char* data, size_t size) {
        unsigned char head[8];
        put32(head, uint32_t(size));
        memcpy(head + 4, type, 4);
        file_.write(head, 8);
        if (size) file_.write(data, size);
        unsigned char tail[4];
        // The checksum covers the type and the data but not the length, which is why it starts at
        // head + 4.
        put32(tail, crc32(crc32(0, head + 4, 4), data, size));
        file_.write(tail, 4);
    }
    // Decoders join the IDAT chunks into one stream, so it may be cut at any byte.
    void flush() {
        if (!idat_.empty()) chunk("IDAT", idat_.data(), idat_.size());
        idat_.clear();
    }
    // Packs from the lowest bit up. Fewer than 8 bits wait between calls, so a value of up to 24
    // bits fits the buffer; it must have no bits set above count.
    void bits(uint32_t value, int count) {
        bit_buffer_ |= value << bit_count_;
        bit_count_ += count;
        while (bit_count_ >= 8) {
            idat_.push_back((unsigned char)bit_buffer_);
            bit_buffer_ >>= 8;
            bit_count_ -= 8;
        }
        // About a megabyte is held at most before it goes to the file.
        if (idat_.size() >= (1 << 20)) flush();
    }
    // A Huffman code goes out first bit first.
    void huffman(uint32_t code, int length) {
        uint32_t reversed = 0;
        // Codes are sent from their highest bit, while bits() sends the lowest first: 0x71, the
        // code of byte 65, is turned into 0x8e.
        for (int i = 0; i < length; ++i) reversed |= (code >> i & 1) << (length - 1 - i);
        bits(reversed, length);
    }
    // The fixed literal/length code of a symbol.
    void code(int symbol) {
        if (symbol < 144) huffman(0x30 + symbol, 8);
        else if (symbol < 256) huffman(0x190 + symbol - 144, 9);
        else if (symbol < 280) huffman(symbol - 256, 7);
        else huffman(0xc0 + symbol - 280, 8);
    }
    void literal(unsigned char byte) { code(byte); }
    // `count` bytes copied from `distance` back (1 or 4), as matches of 3-258.
    void repeat(size_t count, int distance) {
        static const int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        while (count > 0) {
            size_t length = std::min<size_t>(count, 258);
            // A rest of 1 or 2 could not be coded: 260 is split as 257 + 3 instead of 258 + 2.
            if (count - length > 0 && count - length < 3) length = count - 3;  // leave a match's worth
            // Finds the last base not above the length. For 20 that is 19 at index 12, so symbol
            // 269 goes out, followed by the value 1 in 2 extra bits.
            int i = 28;
            while (base[i] > int(length)) --i;
            code(257 + i);
            if (extra[i]) bits(uint32_t(length - base[i]), extra[i]);
            huffman(distance == 1 ? 0 : 3, 5);  // distance codes 0 and 3 have no extra bits
            count -= length;
        }
    }
    void adler(const unsigned char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            adler_a_ += data[i];
            // Both sums stay below 65521 and grow by less than that at each step, so one
            // subtraction replaces a division.
            if (adler_a_ >= 65521) adler_a_ -= 65521;
            adler_b_ += adler_a_;
            if (adler_b_ >= 65521) adler_b_ -= 65521;
        }
    }

    // Borrowed, so the PictureFile has to outlive the stream; its finish() is left to the caller.
    PictureFile& file_;
    std::vector<unsigned char> idat_;
    uint32_t bit_buffer_ = 0;
    int bit_count_ = 0;
    uint32_t adler_a_ = 1, adler_b_ = 0;
};

// The ending must be given in lower case, since only the text is folded: "A.PNG" matches ".png".
bool ends_with(const std::string& text, const char* end) {
    const size_t n = strlen(end);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)text[text.size() - n + i]) != end[i]) return false;
    return true;
}

}  // namespace

void write_png(const Image& image, const std::string& path) { write_picture(image, path, 1); }

void write_picture(const Image& image, const std::string& path, int scale) {
    const bool bmp = ends_with(path, ".bmp");
    if (!bmp && !ends_with(path, ".png")) throw Error(path + ": write a .png or a .bmp picture");
    const uint64_t width = uint64_t(image.width) * scale, height = uint64_t(image.height) * scale;
    // Computed in 64 bits. The area limit keeps the RGBA bytes within 32 bits: 32768 x 32768 x 4
    // is exactly one too many.
    if (width > 65535 || height > 65535 || width * height * 4 > (uint64_t(1) << 32) - 1)
        throw Error(path + ": " + std::to_string(width) + "x" + std::to_string(height) + " is too large a picture");
    // Created only after the checks above, so a refused call touches no file.
    PictureFile file(path);
    if (bmp) {
        // 24 bits, bottom-up, over black (black is transparent in a gauge's bitmaps).
        const uint32_t stride = uint32_t((width * 3 + 3) & ~uint64_t(3));
        BITMAPFILEHEADER head{};
        BITMAPINFOHEADER info{};
        head.bfType = 0x4d42;
        // There is no palette, so the pixels follow the two headers directly.
        head.bfOffBits = sizeof head + sizeof info;
        head.bfSize = uint32_t(head.bfOffBits + uint64_t(stride) * height);
        info.biSize = sizeof info;
        info.biWidth = LONG(width);
        info.biHeight = LONG(height);
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biCompression = BI_RGB;
        file.write(&head, sizeof head);
        file.write(&info, sizeof info);
        // One enlarged row is reused throughout; its padding bytes are never written and stay 0.
        std::vector<unsigned char> row(stride, 0);
        for (int y = image.height - 1; y >= 0; --y) {
            for (int x = 0; x < image.width; ++x) {
                const uint32_t rgb = image.rgb(x, y);
                for (int j = 0; j < scale; ++j) {
                    unsigned char* p = &row[(size_t(x) * scale + j) * 3];
                    p[0] = (unsigned char)blue(rgb), p[1] = (unsigned char)green(rgb), p[2] = (unsigned char)red(rgb);
                }
            }
            for (int j = 0; j < scale; ++j) file.write(row.data(), row.size());
        }
    } else if (scale == 1) {
        std::vector<unsigned char> rgba(size_t(image.width) * image.height * 4);
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const auto p = straight_rgba(image.pixels[i]);
            std::copy(p.begin(), p.end(), rgba.begin() + long(i * 4));
        }
        std::vector<unsigned char> png;
        auto append = [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        };
        // The last argument is the length of a row in bytes, here without padding.
        if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, rgba.data(), image.width * 4))
            throw Error(path + ": could not encode the PNG");
        file.write(png.data(), png.size());
    } else {
        PngStream png(file, int(width), int(height));
        std::vector<std::array<unsigned char, 4>> row(size_t(image.width));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) row[size_t(x)] = straight_rgba(image.at(x, y));
            png.row(row, scale);
            for (int j = 1; j < scale; ++j) png.same_row(size_t(width) * 4);
        }
        png.finish();
    }
    // Until this succeeds, an earlier picture under the target's name stays as it was.
    file.finish();
}

void draw_text(Image& canvas, int x, int y, const std::string& text, uint32_t rgb, int scale) {
    static char buffer[64000];
    // The font function takes a pointer to non-const text, so it gets a copy.
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
    const Pixel ink{float(red(rgb)) / 255.0f, float(green(rgb)) / 255.0f, float(blue(rgb)) / 255.0f, 1.0f};
    for (int q = 0; q < quads; ++q) {
        // A quad is four vertices of 16 bytes, three floats and a colour. Floats 0 and 1 are the
        // top-left corner, 8 and 9 the opposite one.
        const float* v = reinterpret_cast<const float*>(buffer + q * 64);
        // Only the font's own coordinates are scaled: 3 at scale 2 with x = 10 lands on 16.
        const int x0 = x + int(v[0]) * scale, y0 = y + int(v[1]) * scale;
        const int x1 = x + int(v[8]) * scale, y1 = y + int(v[9]) * scale;
        // Clipped to the canvas. The ink is opaque and simply replaces what was there.
        for (int py = std::max(0, y0); py < std::min(canvas.height, y1); ++py)
            for (int px = std::max(0, x0); px < std::min(canvas.width, x1); ++px) canvas.at(px, py) = ink;
    }
}

}  // namespace bench
