#include "bench/core/picture_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <numeric>
#include <queue>

#include "bench/core/error.h"
#include "bench/core/files.h"

namespace bench {

namespace {

// One channel of a straight pixel, 0-255, rounded half up as std::lround
// would (x is never negative), without its slow library call.
unsigned char channel_byte(float x) { return (unsigned char)int(double(x) + 0.5); }

// Straight (not premultiplied) RGBA of one pixel, bytes R, G, B, A in memory order.
uint32_t straight_rgba(const Pixel& p) {
    const float a = std::clamp(p.a, 0.0f, 1.0f);
    unsigned char bytes[4] = {0, 0, 0, channel_byte(a * 255)};
    if (a > 0) {
        bytes[0] = channel_byte(std::clamp(p.r / a, 0.0f, 1.0f) * 255);
        bytes[1] = channel_byte(std::clamp(p.g / a, 0.0f, 1.0f) * 255);
        bytes[2] = channel_byte(std::clamp(p.b / a, 0.0f, 1.0f) * 255);
    }
    uint32_t pixel;
    memcpy(&pixel, bytes, 4);
    return pixel;
}

void straight_row(const Image& image, int y, uint32_t* out) {
    const Pixel* row = &image.at(0, y);
    for (int x = 0; x < image.width; ++x)
        if (x > 0 && memcmp(&row[x], &row[x - 1], sizeof(Pixel)) == 0) out[x] = out[x - 1];
        else out[x] = straight_rgba(row[x]);
}

// Little-endian fields of a BMP's headers.
void put16le(unsigned char* at, uint32_t value) { at[0] = (unsigned char)value, at[1] = (unsigned char)(value >> 8); }
void put32le(unsigned char* at, uint32_t value) { put16le(at, value), put16le(at + 2, value >> 16); }

void put32be(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
}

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

// ---- deflate ---------------------------------------------------------------

// A Huffman code: each symbol's bits, reversed as deflate sends them, and length.
struct Code {
    std::vector<uint16_t> bits;
    std::vector<uint8_t> lengths;
};

uint32_t reversed(uint32_t code, int length) {
    uint32_t out = 0;
    for (int i = 0; i < length; ++i) out |= (code >> i & 1) << (length - 1 - i);
    return out;
}

// The canonical code of the given lengths.
Code canonical(const std::vector<uint8_t>& lengths) {
    int count[16] = {}, next[16] = {};
    for (uint8_t length : lengths) ++count[length];
    count[0] = 0;
    for (int bits = 1, code = 0; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
    Code code{.bits = std::vector<uint16_t>(lengths.size()), .lengths = lengths};
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i]) code.bits[i] = uint16_t(reversed(uint32_t(next[lengths[i]]++), lengths[i]));
    return code;
}

// Huffman code lengths of at most `limit` bits for the symbols' counts: a
// complete code even when fewer than two symbols occur.
std::vector<uint8_t> code_lengths(std::vector<uint32_t> counts, int limit) {
    size_t used = size_t(std::count_if(counts.begin(), counts.end(), [](uint32_t c) { return c > 0; }));
    for (size_t i = 0; i < counts.size() && used < 2; ++i)
        if (!counts[i]) counts[i] = 1, ++used;
    // Huffman's tree over the symbols used: a leaf's depth is its length.
    std::vector<int> symbols;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i]) symbols.push_back(int(i));
    const int leaves = int(symbols.size());
    std::vector<int> parent(size_t(2 * leaves - 1), -1);
    using Node = std::pair<uint64_t, int>;  // weight, node
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    for (int i = 0; i < leaves; ++i) queue.push({counts[size_t(symbols[size_t(i)])], i});
    for (int next = leaves; queue.size() > 1; ++next) {
        const Node a = queue.top();
        queue.pop();
        const Node b = queue.top();
        queue.pop();
        parent[size_t(a.second)] = parent[size_t(b.second)] = next;
        queue.push({a.first + b.first, next});
    }
    std::vector<int> depth(parent.size(), 0);
    for (int node = int(parent.size()) - 2; node >= 0; --node) depth[size_t(node)] = depth[size_t(parent[size_t(node)])] + 1;
    // How many codes of each length, the longest folded into `limit` and the
    // code made complete again by lengthening shorter ones.
    std::vector<int> of_length(64, 0);
    for (int i = 0; i < leaves; ++i) ++of_length[size_t(std::min(depth[size_t(i)], limit))];
    uint64_t kraft = 0;
    for (int bits = 1; bits <= limit; ++bits) kraft += uint64_t(of_length[size_t(bits)]) << (limit - bits);
    while (kraft > uint64_t(1) << limit) {
        --of_length[size_t(limit)];
        for (int bits = limit - 1; bits > 0; --bits)
            if (of_length[size_t(bits)]) {
                --of_length[size_t(bits)];
                of_length[size_t(bits) + 1] += 2;
                break;
            }
        --kraft;
    }
    // The shortest codes to the most frequent symbols.
    std::stable_sort(symbols.begin(), symbols.end(),
                     [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
    std::vector<uint8_t> lengths(counts.size(), 0);
    size_t at = 0;
    for (int bits = 1; bits <= limit; ++bits)
        for (int n = 0; n < of_length[size_t(bits)]; ++n) lengths[size_t(symbols[at++])] = uint8_t(bits);
    return lengths;
}

// The length symbols of deflate: base lengths and extra bits of 257-285.
constexpr int length_base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int length_extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Index into those of every match length 0-258.
const std::array<uint8_t, 259> length_index = [] {
    std::array<uint8_t, 259> index{};
    for (int length = 3, i = 0; length <= 258; ++length) {
        while (i < 28 && length_base[i + 1] <= length) ++i;
        index[size_t(length)] = uint8_t(i);
    }
    return index;
}();

const Code& fixed_literals() {
    static const Code code = [] {
        std::vector<uint8_t> lengths(288, 8);
        std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
        std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
        return canonical(lengths);
    }();
    return code;
}

// A zlib stream of PNG rows, made for pictures as the bench draws them: each
// row Sub-filtered (the bytes less those of the pixel before), or Up-filtered
// when it repeats the row above, so runs of one colour and repeated rows become
// runs of zeros, sent as matches one byte back; what is left goes in blocks of
// Huffman codes made for each block's bytes (or the fixed codes, when
// smaller). It looks for no other repeats, which keeps it several times faster
// than a general deflate for files of about the same size.
class RowDeflater {
public:
    RowDeflater() { out_ = {char(0x78), char(0x01)}; }  // zlib, no dictionary

    // A row drawn fresh: its pixels, each repeated k times.
    void row(const uint32_t* pixels, int count, int k) {
        literal(1);  // Sub
        uint32_t left = 0;
        for (int i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            if (p == left) {
                zeros_ += size_t(k) * 4;
                continue;
            }
            const unsigned char *now = bytes_of(p), *before = bytes_of(left);
            for (int c = 0; c < 4; ++c) {
                const unsigned char byte = (unsigned char)(now[c] - before[c]);
                if (byte) send_zeros(), literal(byte);
                else ++zeros_;
            }
            zeros_ += size_t(k - 1) * 4;
            left = p;
        }
        send_zeros();
    }
    // A row like the one above: the Up filter leaves only zeros.
    void same_row(size_t bytes) {
        literal(2);
        zeros_ = bytes;
        send_zeros();
    }
    // Ends the stream; returns what is still to be taken.
    std::string& finish() {
        block(true);
        if (bit_count_ > 0) {
            for (; bit_count_ > 0; bit_count_ -= 8) out_.push_back(char(bit_buffer_)), bit_buffer_ >>= 8;
            bit_count_ = 0;
        }
        put32be(out_, adler_b_ % 65521 << 16 | adler_a_ % 65521);
        return out_;
    }
    // The compressed bytes made so far, to be taken (and cleared).
    std::string& output() { return out_; }

private:
    static constexpr size_t block_tokens = size_t(1) << 16;

    void literal(unsigned char byte) {
        tokens_.push_back(byte);
        ++counts_[byte];
        adler_a_ += byte;
        adler_b_ += adler_a_;
        if (++unreduced_ == 5552) adler_a_ %= 65521, adler_b_ %= 65521, unreduced_ = 0;
        if (tokens_.size() >= block_tokens) block(false);
    }
    // The zeros pending: a literal zero, then matches one byte back.
    void send_zeros() {
        if (!zeros_) return;
        size_t left = zeros_ - 1;
        zeros_ = 0;
        literal(0);
        adler_a_ %= 65521;
        adler_b_ = uint32_t((adler_b_ + uint64_t(adler_a_) * left) % 65521);
        while (left >= 3) {
            size_t length = std::min<size_t>(left, 258);
            if (left - length > 0 && left - length < 3) length = left - 3;  // leave a match's worth
            tokens_.push_back(uint16_t(256 + length));
            ++counts_[size_t(257 + length_index[length])];
            ++matches_;
            left -= length;
            if (tokens_.size() >= block_tokens) block(false);
        }
        for (; left > 0; --left) tokens_.push_back(0), ++counts_[0];
    }

    void bits(uint32_t value, int count) {
        bit_buffer_ |= uint64_t(value) << bit_count_;
        bit_count_ += count;
        if (bit_count_ >= 32) {
            const uint32_t word = uint32_t(bit_buffer_);
            const char bytes[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
            out_.append(bytes, 4);
            bit_buffer_ >>= 32;
            bit_count_ -= 32;
        }
    }

    // The tokens so far as one block, with its own codes or the fixed ones.
    void block(bool final) {
        counts_[256] = 1;  // end of block
        const std::vector<uint8_t> literal_lengths = code_lengths({counts_.begin(), counts_.end()}, 15);
        // Every match is one byte back: distance code 0; a second code keeps the code complete.
        const std::vector<uint8_t> distance_lengths{1, 1};
        // The code lengths, run-length coded: (symbol, extra bits value).
        int literal_codes = 286;
        while (literal_codes > 257 && !literal_lengths[size_t(literal_codes) - 1]) --literal_codes;
        std::vector<uint8_t> all(literal_lengths.begin(), literal_lengths.begin() + literal_codes);
        all.insert(all.end(), distance_lengths.begin(), distance_lengths.end());
        std::vector<std::pair<uint8_t, uint8_t>> runs;
        for (size_t i = 0; i < all.size();) {
            size_t run = 1;
            while (i + run < all.size() && all[i + run] == all[i]) ++run;
            size_t left = run;
            if (all[i] == 0) {
                for (; left >= 11; left -= std::min<size_t>(left, 138)) runs.push_back({18, uint8_t(std::min<size_t>(left, 138) - 11)});
                if (left >= 3) runs.push_back({17, uint8_t(left - 3)}), left = 0;
            } else {
                runs.push_back({all[i], 0}), --left;
                for (; left >= 3; left -= std::min<size_t>(left, 6)) runs.push_back({16, uint8_t(std::min<size_t>(left, 6) - 3)});
            }
            for (; left > 0; --left) runs.push_back({all[i], 0});
            i += run;
        }
        std::vector<uint32_t> run_counts(19, 0);
        for (const auto& r : runs) ++run_counts[r.first];
        const std::vector<uint8_t> run_lengths = code_lengths(run_counts, 7);
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        int run_codes = 19;
        while (run_codes > 4 && !run_lengths[size_t(order[run_codes - 1])]) --run_codes;
        static const int run_extra[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

        // Sizes in bits: the codes' lengths are the same but for the literals'.
        uint64_t dynamic = 5 + 5 + 4 + 3 * uint64_t(run_codes), fixed = 0;
        for (const auto& r : runs) dynamic += run_lengths[r.first] + uint64_t(run_extra[r.first]);
        const Code& fixed_code = fixed_literals();
        for (size_t s = 0; s < 286; ++s) {
            dynamic += uint64_t(counts_[s]) * literal_lengths[s];
            fixed += uint64_t(counts_[s]) * fixed_code.lengths[s];
        }
        dynamic += matches_ * 1;  // the distance code: 1 bit, against 5 of the fixed one
        fixed += matches_ * 5;

        bits(final ? 1 : 0, 1);
        Code literals, distance{.bits = {0}, .lengths = {5}};
        if (fixed <= dynamic) {
            bits(1, 2);
            literals = fixed_code;
        } else {
            bits(2, 2);
            literals = canonical(literal_lengths);
            distance = canonical(distance_lengths);
            const Code run_code = canonical(run_lengths);
            bits(uint32_t(literal_codes - 257), 5);
            bits(uint32_t(distance_lengths.size() - 1), 5);
            bits(uint32_t(run_codes - 4), 4);
            for (int i = 0; i < run_codes; ++i) bits(run_lengths[size_t(order[i])], 3);
            for (const auto& r : runs) {
                bits(run_code.bits[r.first], run_code.lengths[r.first]);
                if (run_extra[r.first]) bits(r.second, run_extra[r.first]);
            }
        }
        for (const uint16_t token : tokens_) {
            if (token < 256) {
                bits(literals.bits[token], literals.lengths[token]);
                continue;
            }
            const int length = token - 256, i = length_index[size_t(length)];
            bits(literals.bits[size_t(257 + i)], literals.lengths[size_t(257 + i)]);
            if (length_extra[i]) bits(uint32_t(length - length_base[i]), length_extra[i]);
            bits(distance.bits[0], distance.lengths[0]);
        }
        bits(literals.bits[256], literals.lengths[256]);
        tokens_.clear();
        counts_.fill(0);
        matches_ = 0;
        // Whole bytes out, so that what output() hands over is the stream so far.
        while (bit_count_ >= 8) out_.push_back(char(bit_buffer_)), bit_buffer_ >>= 8, bit_count_ -= 8;
    }

    std::string out_;
    std::vector<uint16_t> tokens_;  // literal bytes, and 256 + the length of a match one byte back
    std::array<uint32_t, 286> counts_{};
    uint64_t matches_ = 0;
    size_t zeros_ = 0;  // zero bytes waiting to go out
    uint64_t bit_buffer_ = 0;
    int bit_count_ = 0;
    uint32_t adler_a_ = 1, adler_b_ = 0;
    int unreduced_ = 0;
};

bool ends_with(const std::string& text, const char* end) {
    const size_t n = strlen(end);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)text[text.size() - n + i]) != end[i]) return false;
    return true;
}

const char png_signature[] = "\x89PNG\r\n\x1a\n";

}  // namespace

Rgba8 rgba8(const Image& image) {
    Rgba8 picture{.width = image.width, .height = image.height, .pixels = std::vector<uint32_t>(image.pixels.size())};
    for (int y = 0; y < image.height; ++y) straight_row(image, y, &picture.pixels[size_t(y) * image.width]);
    return picture;
}

std::string png_chunk(std::string_view type, std::string_view data) {
    std::string chunk;
    chunk.reserve(12 + data.size());
    put32be(chunk, uint32_t(data.size()));
    chunk += type;
    chunk += data;
    put32be(chunk, crc32(0, reinterpret_cast<const unsigned char*>(chunk.data()) + 4, 4 + data.size()));
    return chunk;
}

std::string png_header(int width, int height) {
    std::string header;
    put32be(header, uint32_t(width));
    put32be(header, uint32_t(height));
    header += std::string_view("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    return header;
}

std::string png_image_data(const Rgba8& picture, Region region) {
    RowDeflater deflate;
    for (int y = region.y; y < region.y + region.height; ++y) {
        const uint32_t* row = &picture.pixels[size_t(y) * picture.width + region.x];
        if (y > region.y && std::equal(row, row + region.width, row - picture.width)) deflate.same_row(size_t(region.width) * 4);
        else deflate.row(row, region.width, 1);
    }
    return std::move(deflate.finish());
}

namespace {

void write_picture(const Image& image, const std::string& path, int scale, StaleParts stale) {
    const bool bmp = ends_with(path, ".bmp");
    if (!bmp && !ends_with(path, ".png")) throw Error(path + ": write a .png or a .bmp picture");
    const uint64_t width = uint64_t(image.width) * scale, height = uint64_t(image.height) * scale;
    if (width > 65535 || height > 65535 || width * height * 4 > (uint64_t(1) << 32) - 1)
        throw Error(path + ": " + std::to_string(width) + "x" + std::to_string(height) + " is too large a picture");
    AtomicFile file(path, "picture", stale);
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
        // A row at a time, the image data in chunks of about a megabyte, so
        // that memory stays that of one row at any scale.
        file.write(png_signature, 8);
        file.write(png_chunk("IHDR", png_header(int(width), int(height))));
        RowDeflater deflate;
        auto send = [&](size_t at_least) {
            if (deflate.output().size() < at_least) return;
            file.write(png_chunk("IDAT", deflate.output()));
            deflate.output().clear();
        };
        std::vector<uint32_t> row(size_t(image.width)), above;
        for (int y = 0; y < image.height; ++y) {
            straight_row(image, y, row.data());
            if (row == above) deflate.same_row(size_t(width) * 4);
            else deflate.row(row.data(), image.width, scale);
            for (int j = 1; j < scale; ++j) deflate.same_row(size_t(width) * 4);
            send(1 << 20);
            std::swap(row, above);
            row.resize(above.size());
        }
        deflate.finish();
        send(1);
        file.write(png_chunk("IEND", ""));
    }
    file.finish();
}

}  // namespace

void write_png(const Image& image, const std::string& path, StaleParts stale) { write_picture(image, path, 1, stale); }

void write_picture(const Image& image, const std::string& path, int scale) {
    write_picture(image, path, scale, StaleParts::remove);
}

}  // namespace bench
