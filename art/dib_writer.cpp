/*
 * Reduces a picture to a palette of at most 255 shape colours plus the surround, and lays out .bmp
 * bytes for either form. quantise counts the colours, takes them as they are or cuts them into
 * boxes with split and measure, and then maps each counted colour to its nearest entry. dib8 and
 * dib24 both start from headers and append rows bottom-up, so the sizes computed there must agree
 * with the bytes they push.
 */
#include "art/dib_writer.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace art {

namespace {

// Takes c = 0, 1, 2 as red, green and blue of 0xRRGGBB: for c = 1 the shift is 8, so 0x123456
// gives 0x34.
int channel(uint32_t rgb, int c) { return int(rgb >> (16 - 8 * c)) & 0xff; }

struct Entry {
    uint32_t rgb;
    uint64_t count;
};

// A box of the median cut: a run of histogram entries.
struct Cut {
    std::vector<Entry> entries;
    double error = 0;  // summed squared distance of its pixels to their mean
    uint32_t mean = 0;
};

// Each colour weighs as many times as it has pixels. The error comes from sums alone, as the
// squares minus n times the squared mean: values 10 and 20 with one pixel each give 500 - 2 * 225
// = 50. The cut must hold at least one entry, since n is a divisor.
void measure(Cut& cut) {
    double n = 0, sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (const Entry& e : cut.entries) {
        n += double(e.count);
        for (int c = 0; c < 3; ++c) {
            const double v = channel(e.rgb, c);
            sum[c] += v * double(e.count);
            sq[c] += v * v * double(e.count);
        }
    }
    cut.error = 0;
    uint32_t mean = 0;
    for (int c = 0; c < 3; ++c) {
        const double m = sum[c] / n;
        cut.error += sq[c] - m * m * n;
        mean = mean << 8 | uint32_t(std::clamp(int(m + 0.5), 0, 255));
    }
    // Near-black colours can average to 0 after rounding, and 0 is kept for the surround.
    cut.mean = mean == 0 ? 0x010101 : mean;
}

// Splits at the pixel median along the box's widest channel.
std::pair<Cut, Cut> split(Cut cut) {
    int widest = 0, range = -1;
    for (int c = 0; c < 3; ++c) {
        int lo = 255, hi = 0;
        for (const Entry& e : cut.entries) {
            lo = std::min(lo, channel(e.rgb, c));
            hi = std::max(hi, channel(e.rgb, c));
        }
        if (hi - lo > range) range = hi - lo, widest = c;
    }
    std::stable_sort(cut.entries.begin(), cut.entries.end(), [&](const Entry& a, const Entry& b) {
        return channel(a.rgb, widest) < channel(b.rgb, widest);
    });
    uint64_t total = 0;
    for (const Entry& e : cut.entries) total += e.count;
    size_t at = 0;  // last entry of the first half; the second half is never empty
    // Counts of 1, 1 and 6 make a total of 8: the walk moves to entry 1 with 2 pixels seen, then
    // stops because entry 2 must stay for the second half. The caller must pass at least two
    // entries.
    for (uint64_t seen = cut.entries[0].count; at + 2 < cut.entries.size() && 2 * seen < total;)
        seen += cut.entries[++at].count;
    Cut a, b;
    a.entries.assign(cut.entries.begin(), cut.entries.begin() + long(at) + 1);
    b.entries.assign(cut.entries.begin() + long(at) + 1, cut.entries.end());
    measure(a);
    measure(b);
    return {a, b};
}

double distance(uint32_t a, uint32_t b) {
    double d = 0;
    for (int c = 0; c < 3; ++c) {
        const double v = channel(a, c) - channel(b, c);
        d += v * v;
    }
    return d;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::vector<uint8_t> headers(int width, int height, int bits, uint32_t colours) {
    // Rows are padded to whole groups of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3)
    // & ~3 gives 16.
    const uint32_t stride = (uint32_t(width) * bits / 8 + 3) & ~3u;
    const uint32_t image_size = stride * uint32_t(height);
    // File header, info header and 4 bytes for each palette entry: 1078 with 256 colours, 54 with
    // none.
    const uint32_t offset = 14 + 40 + colours * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image_size);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));  // positive: bottom-up
    put16(out, 1);
    put16(out, uint32_t(bits));
    put32(out, 0);  // BI_RGB
    put32(out, image_size);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, colours);
    put32(out, 0);
    return out;
}

}  // namespace

Indexed quantise(const Image& image) {
    std::map<uint32_t, uint64_t> histogram;
    for (uint32_t p : image.pixels)
        if (p != 0) ++histogram[p];

    std::vector<uint32_t> colours;
    if (histogram.size() <= 255) {
        for (const auto& [rgb, count] : histogram) colours.push_back(rgb);
    } else {
        std::vector<Cut> cuts(1);
        for (const auto& [rgb, count] : histogram) cuts[0].entries.push_back({rgb, count});
        measure(cuts[0]);
        while (cuts.size() < 255) {
            size_t worst = cuts.size();
            for (size_t i = 0; i < cuts.size(); ++i)
                if (cuts[i].entries.size() > 1 && (worst == cuts.size() || cuts[i].error > cuts[worst].error))
                    worst = i;
            if (worst == cuts.size()) break;
            auto [a, b] = split(std::move(cuts[worst]));
            cuts[worst] = std::move(a);
            cuts.push_back(std::move(b));
        }
        for (const Cut& cut : cuts) colours.push_back(cut.mean);
        // Two boxes can share a mean; unique drops only neighbours, so the sort has to come first.
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    }

    Indexed out{.width = image.width, .height = image.height, .palette = {}, .indices = {}};
    for (size_t i = 0; i < colours.size(); ++i) out.palette[i + 1] = colours[i];
    std::unordered_map<uint32_t, uint8_t> nearest;
    for (const auto& [rgb, count] : histogram) {
        // The search stays within the filled entries, so no shape colour lands on entry 0 or on
        // the unused zero entries after them.
        size_t best = 1;
        for (size_t i = 2; i <= colours.size(); ++i)
            if (distance(rgb, out.palette[i]) < distance(rgb, out.palette[best])) best = i;
        nearest[rgb] = uint8_t(best);
    }
    out.indices.reserve(image.pixels.size());
    for (uint32_t p : image.pixels) out.indices.push_back(p == 0 ? 0 : nearest[p]);
    return out;
}

Image expand(const Indexed& indexed) {
    Image image{.width = indexed.width, .height = indexed.height, .pixels = {}};
    for (uint8_t i : indexed.indices) image.pixels.push_back(indexed.palette[i]);
    return image;
}

std::vector<uint8_t> dib8(const Indexed& indexed) {
    std::vector<uint8_t> out = headers(indexed.width, indexed.height, 8, 256);
    for (uint32_t rgb : indexed.palette) {
        // Palette entries are stored as blue, green, red and a reserved zero.
        out.push_back(uint8_t(rgb));
        out.push_back(uint8_t(rgb >> 8));
        out.push_back(uint8_t(rgb >> 16));
        out.push_back(0);
    }
    for (int y = indexed.height - 1; y >= 0; --y) {
        // Padding counts from the row's own start, because the pixel data begins at byte 1078,
        // which is not a multiple of 4.
        const size_t start = out.size();
        for (int x = 0; x < indexed.width; ++x) out.push_back(indexed.indices[size_t(y) * indexed.width + x]);
        while ((out.size() - start) % 4) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> dib24(const Image& image) {
    std::vector<uint8_t> out = headers(image.width, image.height, 24, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            const uint32_t rgb = image.at(x, y);
            out.push_back(uint8_t(rgb));
            out.push_back(uint8_t(rgb >> 8));
            out.push_back(uint8_t(rgb >> 16));
        }
        while ((out.size() - start) % 4) out.push_back(0);
    }
    return out;
}

}  // namespace art
