#include "bench/core/picture_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

#include "bench/core/error.h"
#include "bench/core/files.h"

namespace bench {

namespace {

// Straight (not premultiplied) RGBA bytes of one pixel.
std::array<unsigned char, 4> straight_rgba(const Pixel& p) {
    const float a = std::clamp(p.a, 0.0f, 1.0f);
    auto straight = [&](float v) { return (unsigned char)(a > 0 ? std::lround(std::clamp(v / a, 0.0f, 1.0f) * 255) : 0); };
    return {straight(p.r), straight(p.g), straight(p.b), (unsigned char)std::lround(a * 255)};
}

// Little-endian fields of a BMP's headers.
void put16le(unsigned char* at, uint32_t value) { at[0] = (unsigned char)value, at[1] = (unsigned char)(value >> 8); }
void put32le(unsigned char* at, uint32_t value) { put16le(at, value), put16le(at + 2, value >> 16); }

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
// which is all an enlarged picture needs. Memory stays that of one row at any
// K, and it runs several times faster than a general deflate (stb_image_write),
// for files up to twice as large.
class PngStream {
public:
    PngStream(AtomicFile& file, int width, int height) : file_(file) {
        static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        file_.write(signature, sizeof signature);
        unsigned char header[13];
        put32(header, uint32_t(width));
        put32(header + 4, uint32_t(height));
        header[8] = 8, header[9] = 6, header[10] = 0, header[11] = 0, header[12] = 0;  // 8-bit RGBA
        chunk("IHDR", header, sizeof header);
        idat_ = {0x78, 0x01};  // zlib, no dictionary
        bits(1, 1), bits(1, 2);  // one final block with the fixed codes
    }

    // A row drawn fresh: its pixels, each repeated k times.
    void row(const std::vector<std::array<unsigned char, 4>>& pixels, int k) {
        static const unsigned char none = 0;
        literal(none);  // no filter
        adler(&none, 1);
        size_t pending = 0;  // bytes to repeat from 4 back
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (i > 0 && pixels[i] == pixels[i - 1]) {
                pending += size_t(k) * 4;
            } else {
                repeat(pending, 4);
                pending = 0;
                for (unsigned char byte : pixels[i]) literal(byte);
                pending = size_t(k - 1) * 4;
            }
            for (int j = 0; j < k; ++j) adler(pixels[i].data(), 4);
        }
        repeat(pending, 4);
    }
    // A row like the one above: the Up filter leaves only zeros.
    void same_row(size_t bytes) {
        static const unsigned char up = 2;
        literal(up);
        adler(&up, 1);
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
        if (bit_count_) idat_.push_back((unsigned char)bit_buffer_), bit_buffer_ = 0, bit_count_ = 0;
        const uint32_t sum = adler_b_ << 16 | adler_a_;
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
        put32(tail, crc32(crc32(0, head + 4, 4), data, size));
        file_.write(tail, 4);
    }
    void flush() {
        if (!idat_.empty()) chunk("IDAT", idat_.data(), idat_.size());
        idat_.clear();
    }
    void bits(uint32_t value, int count) {
        bit_buffer_ |= value << bit_count_;
        bit_count_ += count;
        while (bit_count_ >= 8) {
            idat_.push_back((unsigned char)bit_buffer_);
            bit_buffer_ >>= 8;
            bit_count_ -= 8;
        }
        if (idat_.size() >= (1 << 20)) flush();
    }
    // A Huffman code goes out first bit first.
    void huffman(uint32_t code, int length) {
        uint32_t reversed = 0;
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
            if (count - length > 0 && count - length < 3) length = count - 3;  // leave a match's worth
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
            if (adler_a_ >= 65521) adler_a_ -= 65521;
            adler_b_ += adler_a_;
            if (adler_b_ >= 65521) adler_b_ -= 65521;
        }
    }

    AtomicFile& file_;
    std::vector<unsigned char> idat_;
    uint32_t bit_buffer_ = 0;
    int bit_count_ = 0;
    uint32_t adler_a_ = 1, adler_b_ = 0;
};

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
    if (width > 65535 || height > 65535 || width * height * 4 > (uint64_t(1) << 32) - 1)
        throw Error(path + ": " + std::to_string(width) + "x" + std::to_string(height) + " is too large a picture");
    AtomicFile file(path, "picture");
    if (bmp) {
        // 24 bits, bottom-up, over black (black is transparent in a gauge's
        // bitmaps): the file header, the 40-byte info header, the rows.
        const uint32_t stride = uint32_t((width * 3 + 3) & ~uint64_t(3));
        unsigned char head[14 + 40] = {'B', 'M'};
        put32le(head + 2, uint32_t(sizeof head + uint64_t(stride) * height));
        put32le(head + 10, sizeof head);
        put32le(head + 14, 40);
        put32le(head + 18, uint32_t(width));
        put32le(head + 22, uint32_t(height));
        put16le(head + 26, 1);   // planes
        put16le(head + 28, 24);  // bits per pixel, uncompressed
        file.write(head, sizeof head);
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
    file.finish();
}

}  // namespace bench
