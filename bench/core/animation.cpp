/*
 * Encodes a sequence of equally sized pictures as a looping GIF or animated PNG, storing for each
 * frame after the first only the rectangle that changed. Threads hand frames to add(), which waits
 * for the frame before, codes the difference without holding the lock, and queues the result;
 * write_ready() then writes whatever is next in line. A GIF takes its shared palette from frame 0,
 * so later frames wait for that as well. The mutex guards the frames held for comparison, the
 * coded frames awaiting their turn and the writing position. finish() closes the file once every
 * frame has been written.
 */
#include "bench/core/animation.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "bench/core/error.h"

namespace bench {

namespace {

std::string lower(std::string text) {
    // tolower is defined only for values of unsigned char and EOF, so a negative char has to be
    // converted first.
    for (char& c : text) c = char(std::tolower((unsigned char)c));
    return text;
}

bool is_gif_name(const std::string& path) { return lower(path).ends_with(".gif"); }

// GIF stores its numbers low byte first and PNG high byte first: 0x0140 becomes 40 01 here and 01
// 40 in the next function.
void put16le(std::string& out, uint32_t value) { out += char(value & 0xff), out += char(value >> 8 & 0xff); }
void put16be(std::string& out, uint32_t value) { out += char(value >> 8 & 0xff), out += char(value & 0xff); }
void put32be(std::string& out, uint32_t value) { put16be(out, value >> 16), put16be(out, value); }

// GIF pixels are either shown or transparent, so alpha is cut at the middle: 128 and above is
// shown.
bool covered(uint32_t pixel) { return bytes_of(pixel)[3] >= 128; }
uint32_t rgb_of(uint32_t pixel) {
    const unsigned char* bytes = bytes_of(pixel);
    return uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
}

// The bits of a GIF colour table for the colours and a transparent index after them.
int table_bits(size_t colours) {
    // Starts at 1 because the smallest GIF table has two entries. Four colours and the transparent
    // index make 5 entries, which need 3 bits, a table of 8. Up to 255 colours stay within 8 bits,
    // the widest table the format allows.
    int bits = 1;
    while (size_t(1) << bits < colours + 1) ++bits;
    return bits;
}

std::string colour_table(std::vector<uint32_t> colours, int bits) {
    // The table in the file must have exactly 2^bits entries, so the unused ones are filled with
    // black.
    colours.resize(size_t(1) << bits, 0);
    std::string table;
    for (uint32_t rgb : colours) table += {char(rgb >> 16), char(rgb >> 8 & 0xff), char(rgb & 0xff)};
    return table;
}

}  // namespace

// ---- the palette -----------------------------------------------------------

Quantised quantise(const std::vector<uint32_t>& rgb, size_t most) {
    // The colours in bins of 6 bits a channel, with their pixels and sums.
    auto bin_of = [](uint32_t c) { return (c >> 18 & 0x3f) << 12 | (c >> 10 & 0x3f) << 6 | (c >> 2 & 0x3f); };
    // Channel 0 is red, 1 green and 2 blue. The colour 0xff8040 falls into the bin with channels
    // 63, 32 and 16, its bytes without their low two bits.
    auto channel = [](uint32_t bin, int c) { return int(bin >> (12 - 6 * c) & 0x3f); };
    // The sums keep the full 8-bit values, so the final colour is a true average and not tied to
    // the coarse steps of the bins.
    struct Bin {
        uint32_t key;
        uint64_t pixels = 0, sum[3] = {};
    };
    std::vector<int32_t> slot(size_t(1) << 18, -1);  // bin -> its place in bins; later, its colour
    std::vector<Bin> bins;
    for (uint32_t c : rgb) {
        int32_t& at = slot[bin_of(c)];
        // The place is stored before the push, when the size equals the index the new bin is about
        // to get.
        if (at < 0) at = int32_t(bins.size()), bins.push_back({.key = bin_of(c)});
        Bin& bin = bins[size_t(at)];
        ++bin.pixels;
        for (int i = 0; i < 3; ++i) bin.sum[i] += c >> (16 - 8 * i) & 0xff;
    }
    // Median cut: the box with the most error (pixels times its widest
    // extent squared) split at its median along that extent, until there
    // are `most` boxes or each holds one bin.
    struct Box {
        // Covers bins[begin] to bins[end - 1]. The boxes split the bin list between them without
        // gaps or overlap.
        size_t begin, end;
        uint64_t pixels = 0;
        int widest = 0, extent = 0;
        // Weighs crowding against spread: 100 pixels over an extent of 10 score 10000 and are
        // split before 5000 pixels over an extent of 1, which score 5000.
        double error() const { return double(pixels) * extent * extent; }
    };
    // Adds up from the defaults of the box it is given, so it must be handed a new one with only
    // its range set.
    auto measure = [&](Box box) {
        int low[3] = {63, 63, 63}, high[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i) {
            box.pixels += bins[i].pixels;
            for (int c = 0; c < 3; ++c)
                low[c] = std::min(low[c], channel(bins[i].key, c)), high[c] = std::max(high[c], channel(bins[i].key, c));
        }
        for (int c = 0; c < 3; ++c)
            if (high[c] - low[c] > box.extent) box.extent = high[c] - low[c], box.widest = c;
        return box;
    };
    std::vector<Box> boxes;
    // Without pixels there is no box, and the result has neither colours nor indices.
    if (!bins.empty()) boxes.push_back(measure({.begin = 0, .end = bins.size()}));
    while (boxes.size() < most) {
        Box* worst = nullptr;
        for (Box& box : boxes)
            if (box.end - box.begin > 1 && (!worst || box.error() > worst->error())) worst = &box;
        if (!worst) break;
        // Copied because the entry behind `worst` is overwritten below while the old range is
        // still needed.
        const Box box = *worst;
        // Reorders only the bins inside this box, so the ranges of the others stay valid. Breaking
        // ties by key makes the outcome independent of how the sort treats equal elements.
        std::sort(bins.begin() + long(box.begin), bins.begin() + long(box.end), [&](const Bin& a, const Bin& b) {
            const int ca = channel(a.key, box.widest), cb = channel(b.key, box.widest);
            return ca < cb || (ca == cb && a.key < b.key);
        });
        // Each side keeps at least one bin. With pixel counts 2, 3, 4, 1 the total is 10: 2 is
        // short of half, 2 + 3 reaches it, so the split falls after the second bin.
        size_t split = box.begin + 1;
        for (uint64_t below = bins[box.begin].pixels; split < box.end - 1 && 2 * below < box.pixels; ++split)
            below += bins[split].pixels;
        *worst = measure({.begin = box.begin, .end = split});
        // May move the vector's storage, so `worst` has to be written before this and not used
        // after it.
        boxes.push_back(measure({.begin = split, .end = box.end}));
    }
    Quantised quantised;
    for (const Box& box : boxes) {
        uint64_t sum[3] = {};
        for (size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c) sum[c] += bins[i].sum[c];
            // From here on the slot gives the colour's index; the bin's old place is no longer
            // needed.
            slot[bins[i].key] = int32_t(quantised.colours.size());
        }
        uint32_t colour = 0;
        // Adding half the count rounds to nearest: a sum of 301 over 2 pixels gives 302 / 2 = 151.
        // The divisor is never 0, as each bin was created by a pixel.
        for (int c = 0; c < 3; ++c) colour = colour << 8 | uint32_t((sum[c] + box.pixels / 2) / box.pixels);
        quantised.colours.push_back(colour);
    }
    quantised.indices.reserve(rgb.size());
    for (uint32_t c : rgb) quantised.indices.push_back(uint8_t(slot[bin_of(c)]));
    return quantised;
}

// The palette of the whole animation, with the nearest of its colours to
// each bin of 6 bits a channel (to the bin's middle), looked up as colours
// come, by any thread.
struct GifPalette {
    // Must be complete before the first index_of call and stay unchanged after it, since `nearest`
    // remembers answers based on it.
    std::vector<uint32_t> colours;
    std::vector<std::atomic<uint16_t>> nearest = std::vector<std::atomic<uint16_t>>(size_t(1) << 18);  // 1 + index; 0: not yet

    uint8_t index_of(uint32_t rgb) {
        const uint32_t bin = (rgb >> 18 & 0x3f) << 12 | (rgb >> 10 & 0x3f) << 6 | (rgb >> 2 & 0x3f);
        std::atomic<uint16_t>& known = nearest[bin];
        // Relaxed order is enough: the entry stands alone, and two threads that miss together
        // compute and store the same number.
        if (const uint16_t found = known.load(std::memory_order_relaxed)) return uint8_t(found - 1);
        const int middle[3] = {int(bin >> 12) * 4 + 2, int(bin >> 6 & 0x3f) * 4 + 2, int(bin & 0x3f) * 4 + 2};
        uint16_t best = 0;
        // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first colour always
        // replaces it. On a tie the lower index stays.
        int best_distance = 1 << 30;
        for (size_t i = 0; i < colours.size(); ++i)
            if (const int d = distance(colours[i], middle); d < best_distance) best = uint16_t(i), best_distance = d;
        known.store(uint16_t(best + 1), std::memory_order_relaxed);
        return uint8_t(best);
    }
    static int distance(uint32_t colour, const int rgb[3]) {
        int sum = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = int(colour >> (16 - 8 * c) & 0xff) - rgb[c];
            sum += d * d;
        }
        return sum;
    }
};

// ---- LZW -------------------------------------------------------------------

std::string gif_lzw(const uint8_t* indices, size_t count, int min_code_size) {
    // With a minimum size of 8, clear is 256, end is 257 and the first new string gets 258,
    // written in 9 bits.
    const int clear = 1 << min_code_size, end = clear + 1, most_codes = 4096;
    std::string out(1, char(min_code_size)), data;
    uint32_t bit_buffer = 0;
    int bit_count = 0, code_size = min_code_size + 1, next_code = end + 1;
    auto emit = [&](int code) {
        // Codes are packed from the lowest bit up. Fewer than 8 bits are left over from the last
        // call, so a 12-bit code fits the 32-bit buffer easily.
        bit_buffer |= uint32_t(code) << bit_count;
        for (bit_count += code_size; bit_count >= 8; bit_count -= 8) data += char(bit_buffer & 0xff), bit_buffer >>= 8;
    };
    // The strings known: (prefix code << 8 | next index) -> code, open addressing.
    constexpr size_t slots = 8192;
    // With 8192 slots for fewer than 4096 strings the table is at most half full, so a probe soon
    // meets an empty slot. Real keys are never negative, which leaves -1 free to mark one.
    std::vector<int32_t> keys(slots, -1);
    std::vector<uint16_t> codes(slots);
    auto slot_of = [&](int32_t key) {
        // The shift by 19 keeps the top 13 bits of the product, one of 8192 slots.
        size_t slot = (uint32_t(key) * 2654435761u) >> 19;
        while (keys[slot] != -1 && keys[slot] != key) slot = (slot + 1) & (slots - 1);
        return slot;
    };
    emit(clear);
    if (count > 0) {
        int prefix = indices[0];
        for (size_t i = 1; i < count; ++i) {
            const int32_t key = prefix << 8 | indices[i];
            const size_t slot = slot_of(key);
            // The string so far plus this index is known, so the match grows and nothing is
            // written yet.
            if (keys[slot] == key) {
                prefix = codes[slot];
                continue;
            }
            emit(prefix);
            keys[slot] = key;
            // With a minimum size of 2, codes start at 3 bits and strings at 6. Adding string 7
            // makes next_code 8, which still fits the test; adding string 8 makes it 9, and codes
            // become 4 bits wide.
            codes[slot] = uint16_t(next_code++);
            // The decoder reads wider codes once its table has outgrown these.
            if (next_code > 1 << code_size && code_size < 12) ++code_size;
            if (next_code == most_codes) {
                // Written at the old width, which the decoder still expects; only then are the
                // table and the width reset.
                emit(clear);
                std::fill(keys.begin(), keys.end(), -1);
                code_size = min_code_size + 1;
                next_code = end + 1;
            }
            prefix = indices[i];
        }
        emit(prefix);
        // The decoder adds a string for that code too before it reads the end.
        if (next_code + 1 > 1 << code_size && code_size < 12) ++code_size;
    }
    emit(end);
    if (bit_count > 0) data += char(bit_buffer & 0xff);
    // GIF data goes in blocks of at most 255 bytes, each led by its length: 600 bytes become
    // blocks of 255, 255 and 90. A length of 0 ends them.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out += char(n);
        out.append(data, at, n);
    }
    out += '\0';
    return out;
}

// ---- the file --------------------------------------------------------------

bool is_animation_name(const std::string& path) {
    const std::string name = lower(path);
    return name.ends_with(".gif") || name.ends_with(".png");
}

namespace {

// Hands the path back so that the constructor can run these tests in its initializer list. The
// limit of 65535 comes from 16-bit fields: the GIF's sizes and the two halves of the PNG frame
// delay.
std::string checked(const std::string& path, int width, int height, int frames, FrameTiming timing) {
    if (!is_animation_name(path)) throw Error(path + ": write an animation as .gif or .png");
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw Error(path + ": " + std::to_string(width) + "x" + std::to_string(height) + " is no size for an animation");
    if (frames < 1) throw Error(path + ": an animation needs a frame");
    if (timing.frame_ticks < 1 || timing.ticks_per_second < 1 || timing.frame_ticks > 65535 || timing.ticks_per_second > 65535)
        throw Error(path + ": frames of " + std::to_string(timing.frame_ticks) + "/" + std::to_string(timing.ticks_per_second) +
                    " s cannot be written");
    return path;
}

}  // namespace

AnimationFile::AnimationFile(const std::string& path, int width, int height, int frames, FrameTiming timing)
    : path_(checked(path, width, height, frames, timing)), gif_(is_gif_name(path)), width_(width), height_(height),
      frames_(frames), timing_(timing), file_(path, "animation") {}

AnimationFile::~AnimationFile() = default;

// May be called from several threads, once for each index. It blocks until the frame before has
// been handed in, so a single thread must go in order: giving frame 1 first would wait for a frame
// 0 that cannot come.
void AnimationFile::add(int index, Rgba8 picture) {
    if (picture.width != width_ || picture.height != height_ || index < 0 || index >= frames_)
        throw Error(path_ + ": frame " + std::to_string(index) + " of " + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) + " does not fit an animation of " + std::to_string(frames_) +
                    " frames of " + std::to_string(width_) + "x" + std::to_string(height_));
    const auto frame = std::make_shared<const Rgba8>(std::move(picture));
    std::unique_lock lock(mutex_);
    if (gif_ && index == 0) {
        // Building the palette takes long, so it runs unlocked and other threads can hand in their
        // frames meanwhile.
        lock.unlock();
        auto palette = std::make_unique<GifPalette>();
        std::vector<uint32_t> shown;
        for (uint32_t pixel : frame->pixels)
            if (covered(pixel)) shown.push_back(rgb_of(pixel));
        palette->colours = quantise(shown).colours;
        // A first frame without a visible pixel yields no colours, yet code() looks up a nearest
        // colour for later frames, so at least one must exist.
        if (palette->colours.empty()) palette->colours = {0};
        lock.lock();
        palette_ = std::move(palette);
    }
    frames_made_[index] = frame;
    // Wakes the thread holding the next frame, which needs only this picture and not its coded
    // form.
    changed_.notify_all();
    changed_.wait(lock, [&] { return ((index == 0 || frames_made_.count(index - 1)) && (!gif_ || palette_)) || abandoned_; });
    if (abandoned_) return;
    std::shared_ptr<const Rgba8> before;
    if (index > 0) {
        // Only this call compares against the frame before, so it can leave the map now. The
        // shared pointer keeps it alive while it is read outside the lock.
        before = frames_made_[index - 1];
        frames_made_.erase(index - 1);
    }
    lock.unlock();
    // Done without the lock, so several frames are coded in parallel.
    Coded coded = code(index, *frame, before.get());
    before.reset();
    lock.lock();
    coded_[index] = std::move(coded);
    // Runs with the lock held, which keeps the file's contents in frame order.
    write_ready();
}

void AnimationFile::abandon() {
    std::lock_guard lock(mutex_);
    // Releases the threads waiting in add(), which then return without coding; a later finish()
    // throws.
    abandoned_ = true;
    changed_.notify_all();
}

AnimationFile::Coded AnimationFile::code(int index, const Rgba8& now, const Rgba8* before) const {
    // What changed since the frame before: a rectangle, 1 x 1 when nothing did.
    Region region{.x = 0, .y = 0, .width = width_, .height = height_};
    if (before) {
        // Grown over every differing pixel: changes at (3, 5) and (7, 9) give a 5x5 rectangle at
        // (3, 5). `right` stays at -1 when the pictures are equal.
        int left = width_, right = -1, top = height_, bottom = -1;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (now.at(x, y) != before->at(x, y))
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
        region = right < 0 ? Region{.x = 0, .y = 0, .width = 1, .height = 1}
                           : Region{.x = left, .y = top, .width = right - left + 1, .height = bottom - top + 1};
    }
    auto changed = [&](int x, int y) { return !before || now.at(x, y) != before->at(x, y); };
    Coded coded{.region = region, .bytes = {}, .over = false};
    if (!gif_) {
        if (before) {
            // Laid over the frame before when every pixel that changed is opaque.
            Rgba8 over{.width = region.width, .height = region.height, .pixels = {}};
            over.pixels.reserve(size_t(region.width) * region.height);
            // Holds until a changed pixel with alpha below 255 turns up. Blending such a pixel
            // would mix it with the old one, so the rectangle is then stored whole and replaces
            // what was there.
            coded.over = true;
            for (int y = region.y; y < region.y + region.height; ++y)
                for (int x = region.x; x < region.x + region.width; ++x) {
                    const bool differs = changed(x, y);
                    coded.over &= !differs || bytes_of(now.at(x, y))[3] == 255;
                    // An unchanged pixel becomes fully transparent, so the frame before shows
                    // through.
                    over.pixels.push_back(differs ? now.at(x, y) : 0);
                }
            if (coded.over) {
                coded.bytes = png_image_data(over, {.x = 0, .y = 0, .width = region.width, .height = region.height});
                return coded;
            }
        }
        coded.bytes = png_image_data(now, region);
        return coded;
    }
    // GIF: the pixels that changed in the animation's palette when it shows
    // them within a few levels, else in one of their own; the index after
    // the colours transparent for the others.
    std::vector<uint32_t> shown;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x)
            if (changed(x, y) && covered(now.at(x, y))) shown.push_back(rgb_of(now.at(x, y)));
    // The indices run parallel to `shown`, in scan order. The loop further down takes them with
    // the same scan and the same test, so the two must stay alike.
    Quantised palette{.colours = palette_->colours, .indices = {}};
    constexpr int worst_kept = 40 * 40;  // squared distance, from the pixel's colour to the palette's
    bool kept = true;
    for (size_t i = 0; i < shown.size() && kept; ++i) {
        const uint8_t nearest = palette_->index_of(shown[i]);
        const int rgb[3] = {int(shown[i] >> 16), int(shown[i] >> 8 & 0xff), int(shown[i] & 0xff)};
        // Measured from the pixel's real colour, although the index was chosen by the middle of
        // its bin. Differences of 30, 20 and 10 sum to 1400 and pass the limit of 1600; 30, 30 and
        // 0 sum to 1800 and do not.
        kept = GifPalette::distance(palette.colours[nearest], rgb) <= worst_kept;
        palette.indices.push_back(nearest);
    }
    // One misfit drops the shared palette for the whole frame, and the indices gathered so far are
    // replaced along with it.
    if (!kept) palette = quantise(shown);
    const int transparent = int(palette.colours.size()), bits = table_bits(palette.colours.size());
    std::vector<uint8_t> indices;
    indices.reserve(size_t(region.width) * region.height);
    for (int y = region.y, next = 0; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x)
            indices.push_back(changed(x, y) && covered(now.at(x, y)) ? palette.indices[size_t(next++)] : uint8_t(transparent));
    // The graphic control extension (left in place, the transparent index,
    // the delay), the image descriptor, the palette, the pixels.
    const int64_t ticks = timing_.frame_ticks, rate = timing_.ticks_per_second;
    // Rounds each frame's start, not its length, so errors do not add up. At 1/18 s a frame the
    // starts are 0, 6, 11 and 17 hundredths, the delays 6, 5 and 6, and 18 frames take exactly
    // 100.
    auto hundredths = [&](int64_t frame) { return (200 * frame * ticks + rate) / (2 * rate); };
    std::string& out = coded.bytes;
    out = {'\x21', '\xf9', '\x04', char(1 << 2 | 1)};
    put16le(out, uint32_t(hundredths(index + 1) - hundredths(index)));
    out += {char(transparent), '\0', '\x2c'};
    for (int value : {region.x, region.y, region.width, region.height}) put16le(out, uint32_t(value));
    // A frame palette is announced by 0x80 with the table size as bits - 1, so 3 bits give 0x82.
    // With 0 the frame uses the table written at the head of the file.
    out += char(kept ? 0 : 0x80 | (bits - 1));
    if (!kept) out += colour_table(palette.colours, bits);
    // The format wants a minimum code size of 2 even for a two-colour table.
    out += gif_lzw(indices.data(), indices.size(), std::max(2, bits));
    return coded;
}

// Needs the mutex held. Writes coded frames until it meets a gap: with 0, 2 and 3 ready it writes
// 0 and stops, and the arrival of 1 lets 1, 2 and 3 go out together.
void AnimationFile::write_ready() {
    for (auto next = coded_.find(next_to_write_); next != coded_.end(); next = coded_.find(next_to_write_)) {
        const Coded coded = std::move(next->second);
        coded_.erase(next);
        // The head waits for frame 0 because it contains the palette. Its table size must come
        // from the same colours as in code(), since frames that keep this palette rely on its
        // layout.
        if (next_to_write_ == 0 && gif_) {
            // The screen with the animation's palette, looping for ever.
            std::string head = "GIF89a";
            put16le(head, uint32_t(width_));
            put16le(head, uint32_t(height_));
            const int bits = table_bits(palette_->colours.size());
            head += {char(0xf0 | (bits - 1)), '\0', '\0'};
            head += colour_table(palette_->colours, bits);
            // The length is given because the text contains zero bytes, at which a plain C string
            // would end.
            head += std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
            file_.write(head);
        } else if (next_to_write_ == 0) {
            file_.write("\x89PNG\r\n\x1a\n");
            file_.write(png_chunk("IHDR", png_header(width_, height_)));
            std::string control;
            put32be(control, uint32_t(frames_));
            put32be(control, 0);  // plays for ever
            file_.write(png_chunk("acTL", control));
        }
        if (gif_) {
            file_.write(coded.bytes);
        } else {
            // The frame's place and delay.
            std::string control;
            // One counter serves both chunk kinds: fcTL 0 and IDAT for the first frame, then fcTL
            // 1, fdAT 2, fcTL 3, fdAT 4. Numbers are handed out as chunks are written, so they
            // rise through the file.
            put32be(control, sequence_++);
            for (int value : {coded.region.width, coded.region.height, coded.region.x, coded.region.y})
                put32be(control, uint32_t(value));
            // The delay is stored as a fraction of a second, so it needs no rounding as in a GIF.
            put16be(control, uint32_t(timing_.frame_ticks));
            put16be(control, uint32_t(timing_.ticks_per_second));
            control += {'\0', char(coded.over ? 1 : 0)};  // disposed of: none; laid over or replacing
            file_.write(png_chunk("fcTL", control));
            // The first frame covers the full canvas and goes into the ordinary image chunk; later
            // ones carry the same kind of data behind a sequence number.
            if (next_to_write_ == 0) {
                file_.write(png_chunk("IDAT", coded.bytes));
            } else {
                std::string data;
                put32be(data, sequence_++);
                file_.write(png_chunk("fdAT", data + coded.bytes));
            }
        }
        ++next_to_write_;
    }
}

// To be called after every add() has returned. Had frame 7 of 10 not been handed in, writing would
// have stopped there, and the error names that frame.
void AnimationFile::finish() {
    std::lock_guard lock(mutex_);
    if (abandoned_) throw Error(path_ + ": the animation was not finished");
    if (next_to_write_ < frames_)
        throw Error(path_ + ": frame " + std::to_string(next_to_write_) + " of " + std::to_string(frames_) + " never came");
    file_.write(gif_ ? std::string(";") : png_chunk("IEND", ""));
    file_.finish();
    // The last picture has no successor to remove it, so it is released here.
    frames_made_.clear();
}

}  // namespace bench
