// The animated writers, read back: GIF by stb_image's GIF reader (frames,
// delays, pixels), the LZW coder over what stresses it, APNG chunk by chunk
// (sequence numbers, CRCs) with every frame decoded and laid over the one
// before as a viewer does; frames added from several threads in any order make
// the same file; and the work queue that hands the frames out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "bench/core/animation.h"
#include "bench/core/work_queue.h"
#include "tests/core/errors_and_folders.h"

#include <stb_image.h>

namespace {

using namespace bench;

// Goes through memory, byte by byte, so that a pixel lies as R, G, B, A whatever the machine's
// byte order. That is the layout stb_image returns, which lets the tests compare with memcmp or
// with whole pixels.
uint32_t rgba(uint32_t rgb, uint32_t alpha = 255) {
    const unsigned char bytes[4] = {(unsigned char)(rgb >> 16), (unsigned char)(rgb >> 8), (unsigned char)rgb,
                                    (unsigned char)alpha};
    uint32_t pixel;
    memcpy(&pixel, bytes, 4);
    return pixel;
}

// Frames like the replay's: a backdrop, a bar that moves, a square that comes
// and goes, a frame that repeats the one before; `gradient` adds a band of
// more colours than a palette holds.
std::vector<Rgba8> sample_frames(int count, bool gradient) {
    // The band's 12 rows of 61 pixels all differ in colour, since red follows x and green follows
    // y: 732 colours against a GIF palette's 256. It stays the same from frame to frame; only the
    // bar and the square change.
    std::vector<Rgba8> frames;
    for (int f = 0; f < count; ++f) {
        Rgba8 frame{.width = 61, .height = 37, .pixels = std::vector<uint32_t>(61 * 37, rgba(0x3c423c))};
        // With step 2 in frame 3 the bar stays at x 19 to 22 and the square stays away, so frames
        // 2 and 3 are equal in every pixel.
        const int step = f == 3 ? 2 : f;  // frame 3 repeats frame 2
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                uint32_t& p = frame.pixels[size_t(y) * frame.width + x];
                if (gradient && y >= 25) p = rgba(uint32_t(x * 4) << 16 | uint32_t((y - 25) * 20) << 8 | uint32_t(x * 2 + y));
                // The bar moves 7 pixels a step and is 4 wide. From step 8 it starts at x = 61,
                // past the right edge, so in longer runs only the square still changes.
                if (x >= 5 + 7 * step && x < 9 + 7 * step && y < 20) p = rgba(0xe6e6dc);
                // Painted after the bar and so over it: at step 5 the bar covers x 40 to 43 and
                // the square takes 41 to 43 of its upper rows.
                if (step % 2 == 1 && x > 40 && x < 50 && y > 5 && y < 15) p = rgba(0xc02020);
            }
        frames.push_back(frame);
    }
    return frames;
}

struct Gif {
    int width = 0, height = 0, frames = 0;
    std::vector<int> delays;  // milliseconds, as stb_image gives them
    std::vector<unsigned char> rgba;
    const unsigned char* at(int frame, int x, int y) const {
        // Whole pictures lie one after another, each already composed by the reader. In a 61 x 37
        // GIF, frame 1 at (0, 0) starts at byte 37 * 61 * 4 = 9028.
        return &rgba[((size_t(frame) * height + y) * width + x) * 4];
    }
};

// A failed read is recorded with EXPECT, as gtest's ASSERT cannot leave a function that returns a
// value; callers therefore check the frame count and size before they index pixels.
Gif read_gif(const std::string& bytes) {
    Gif gif;
    int* delays = nullptr;
    int channels = 0;
    unsigned char* data = stbi_load_gif_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                                    &delays, &gif.width, &gif.height, &gif.frames, &channels, 4);
    EXPECT_NE(data, nullptr) << stbi_failure_reason();
    if (!data) return gif;
    gif.rgba.assign(data, data + size_t(gif.width) * gif.height * gif.frames * 4);
    gif.delays.assign(delays, delays + gif.frames);
    // stb_image allocates both the pixels and the delays and leaves them to the caller, so both
    // are copied into vectors and then released.
    stbi_image_free(data);
    stbi_image_free(delays);
    return gif;
}

// Writes the frames: in order, here, or each added by a thread of its own,
// started in a shuffled order.
std::string write_animation(const std::string& path, const std::vector<Rgba8>& frames, FrameTiming timing, bool threaded) {
    // The size comes from the first frame, so `frames` must not be empty. The frame count is fixed
    // here too, before any frame is added.
    AnimationFile file(path, frames[0].width, frames[0].height, int(frames.size()), timing);
    if (!threaded) {
        for (size_t i = 0; i < frames.size(); ++i) file.add(int(i), frames[i]);
    } else {
        std::vector<int> order(frames.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        // The fixed seed gives one start order for a given count with the same library; how the
        // threads then interleave still varies from run to run.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        std::vector<std::thread> running;
        // Each frame has its own thread because add() may wait for an earlier frame: with fewer
        // threads, all could be waiting while the frame they need is not yet started. `i` is
        // captured by value, as the loop moves on while the threads run.
        for (int i : order) running.emplace_back([&, i] { file.add(i, frames[size_t(i)]); });
        // All threads must have ended before finish(), which refuses an animation with a frame
        // still to come, and before `file` and `frames`, held by reference, go away.
        for (std::thread& thread : running) thread.join();
    }
    file.finish();
    return bench::read_file(path, "animation");
}

TEST(Gif, FramesDelaysAndPixelsReadBack) {
    TempFolder folder("gif");
    for (const bool gradient : {false, true}) {
        SCOPED_TRACE(gradient ? "more colours than the palette holds" : "few colours");
        const std::vector<Rgba8> frames = sample_frames(6, gradient);
        // Three ticks at 18 a second put the starts at 0, 16.67, 33.33, 50, 66.67, 83.33 and 100
        // hundredths, rounded to 0, 17, 33, 50, 67, 83 and 100. Their differences are the delays
        // below, and they add up to exactly one second, so rounding errors do not pile up.
        const Gif gif = read_gif(write_animation(folder.path + "/a.gif", frames, {.frame_ticks = 3, .ticks_per_second = 18}, true));
        // These stop the test at once on a mismatch, because the loops below index the source
        // frames by the size read back.
        ASSERT_EQ(gif.frames, 6);
        ASSERT_EQ(gif.width, 61);
        ASSERT_EQ(gif.height, 37);
        // 1/6 s each, frames starting at their own time rounded to 1/100 s.
        EXPECT_EQ(gif.delays, (std::vector<int>{170, 160, 170, 170, 160, 170}));
        int worst = 0;
        for (int f = 0; f < gif.frames; ++f)
            for (int y = 0; y < gif.height; ++y)
                for (int x = 0; x < gif.width; ++x) {
                    const unsigned char* want = bytes_of(frames[size_t(f)].pixels[size_t(y) * 61 + x]);
                    const unsigned char* got = gif.at(f, x, y);
                    // Every pixel must come out opaque, including those a later frame leaves
                    // unchanged and the reader has to carry over from the picture before.
                    ASSERT_EQ(got[3], 255) << "frame " << f << " at " << x << ", " << y;
                    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got[c]) - int(want[c])));
                    // Rows above the band must be exact even when the palette overflows: the few
                    // flat colours may not be sacrificed to the gradient. Only the band may be
                    // off, by at most 24 in a channel.
                    if (!gradient || y < 25) {
                        ASSERT_EQ(memcmp(got, want, 3), 0) << "frame " << f << " at " << x << ", " << y;
                    }
                }
        EXPECT_LE(worst, gradient ? 24 : 0) << "the gradient's colours, cut to a palette";
    }
}

TEST(Gif, LzwCodesWhatStressesItAndReadsBack) {
    // Each index its own colour, so that the picture read gives the indices back.
    auto colour_of = [](int i) { return uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i ^ 0x5a); };
    // The two noise cases share this generator by reference, so each call moves it on; the fixed
    // seed makes a failure repeatable.
    std::mt19937 random(3);
    struct Case {
        const char* what;
        int width, height, min_code_size;
        std::function<uint8_t(int)> index;
    };
    // Indices must stay below 2 to the power of min_code_size: up to 3 for the 2-bit case, and 0
    // to 4 for the 3-bit case, whose limit is 8.
    const Case cases[] = {
        {"one pixel", 1, 1, 8, [](int) { return uint8_t(9); }},
        {"one index throughout: ever longer strings, wider codes", 640, 480, 8, [](int) { return uint8_t(0); }},
        {"noise: the table fills and is cleared again and again", 300, 300, 8,
         [&](int) { return uint8_t(random() & 0xff); }},
        {"noise of 4 indices in 2-bit codes", 200, 150, 2, [&](int) { return uint8_t(random() & 3); }},
        {"a few indices in runs, 3-bit codes", 257, 199, 3, [](int i) { return uint8_t(i / 37 % 5); }},
        {"a pattern of three, over and over", 97, 31, 8, [](int i) { return uint8_t(i % 3 * 100); }},
        {"every index, rising", 256, 1, 8, [](int i) { return uint8_t(i); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> indices(size_t(c.width) * c.height);
        // The indices are stored, not computed again for the comparison, since a noise case would
        // give different values the second time.
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = c.index(int(i));
        // A GIF of one picture around the coded data: screen, 256 colours, image.
        std::string gif = "GIF89a";
        // Sizes go low byte first: a width of 640 is 0x80, 0x02. The low three bits of 0xf7
        // promise 2^(7+1) = 256 colours, which the loop below must supply in full, whatever the
        // code size. Appending a braced list keeps the zero bytes, where a C string would end at
        // the first.
        gif += {char(c.width & 0xff), char(c.width >> 8), char(c.height & 0xff), char(c.height >> 8), char(0xf7), 0, 0};
        for (int i = 0; i < 256; ++i) gif += {char(colour_of(i) >> 16), char(colour_of(i) >> 8 & 0xff), char(colour_of(i) & 0xff)};
        gif += {',', 0, 0, 0, 0, char(c.width & 0xff), char(c.width >> 8), char(c.height & 0xff), char(c.height >> 8), 0};
        // Nothing else is added between the image descriptor and the trailer, so gif_lzw has to
        // supply the code size byte, the data blocks and the empty block that ends them.
        gif += gif_lzw(indices.data(), indices.size(), c.min_code_size);
        gif += ';';
        const Gif read = read_gif(gif);
        ASSERT_EQ(read.frames, 1);
        for (size_t i = 0; i < indices.size(); ++i) {
            const unsigned char* p = read.at(0, int(i % size_t(c.width)), int(i / size_t(c.width)));
            ASSERT_EQ(uint32_t(p[0] << 16 | p[1] << 8 | p[2]), colour_of(indices[i])) << "pixel " << i;
        }
    }
}

// ---- APNG ------------------------------------------------------------------

uint32_t be32(const std::string& bytes, size_t at) {
    // The casts to unsigned char matter where char is signed: a byte of 0xff would otherwise widen
    // to -1 and set all the bits above it.
    return uint32_t((unsigned char)bytes[at]) << 24 | uint32_t((unsigned char)bytes[at + 1]) << 16 |
           uint32_t((unsigned char)bytes[at + 2]) << 8 | uint32_t((unsigned char)bytes[at + 3]);
}
uint32_t be16(const std::string& bytes, size_t at) {
    return uint32_t((unsigned char)bytes[at]) << 8 | uint32_t((unsigned char)bytes[at + 1]);
}

struct Chunk {
    std::string type, data;
};

std::vector<Chunk> chunks_of(const std::string& png) {
    std::vector<Chunk> chunks;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A chunk is 12 bytes besides its data: length, type and CRC. The comparison allows equality
    // because IEND has no data and fills exactly the last 12 bytes.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t size = be32(png, at);
        const Chunk chunk{png.substr(at + 4, 4), png.substr(at + 8, size)};
        // The CRC as a PNG chunk made alone of the same type and data has it.
        EXPECT_EQ(png.substr(at + 8 + size, 4), png_chunk(chunk.type, chunk.data).substr(8 + size)) << chunk.type;
        chunks.push_back(chunk);
        at += 12 + size;
    }
    return chunks;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Picture decode_png(const std::string& png) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()),
                                                &picture.width, &picture.height, &channels, 4);
    EXPECT_NE(data, nullptr) << stbi_failure_reason();
    if (data) {
        picture.pixels.resize(size_t(picture.width) * picture.height);
        // The bytes are copied unchanged, so these pixels have the same layout as those made by
        // rgba() and compare equal to them directly.
        memcpy(picture.pixels.data(), data, picture.pixels.size() * 4);
    }
    stbi_image_free(data);
    return picture;
}

// Every frame of an APNG as a viewer shows it: each fcTL's rectangle, from
// the IDAT or its fdAT chunks, laid over the canvas (OVER: transparent keeps,
// opaque replaces) or replacing it (SOURCE); nothing disposed of.
struct Apng {
    int width = 0, height = 0;
    uint32_t frames_said = 0;
    std::vector<std::vector<uint32_t>> shown;
    std::vector<std::pair<uint32_t, uint32_t>> delays;  // numerator, denominator
    std::vector<uint8_t> blends;
};

// Walks the chunks in pairs, a control chunk and its one data chunk, and keeps a canvas that each
// frame changes. A frame split over several data chunks would fail the type checks here.
Apng read_apng(const std::string& png) {
    Apng apng;
    const std::vector<Chunk> chunks = chunks_of(png);
    EXPECT_GE(chunks.size(), 5u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "acTL") << "before the image data";
    EXPECT_EQ(chunks.back().type, "IEND");
    apng.width = int(be32(chunks[0].data, 0));
    apng.height = int(be32(chunks[0].data, 4));
    apng.frames_said = be32(chunks[1].data, 0);
    EXPECT_EQ(be32(chunks[1].data, 4), 0u) << "plays for ever";
    std::vector<uint32_t> canvas(size_t(apng.width) * apng.height, 0);
    uint32_t sequence = 0;
    // Starts after IHDR and acTL and stops before IEND; the body takes the second chunk of each
    // pair with its own increment.
    for (size_t i = 2; i + 1 < chunks.size(); ++i) {
        const Chunk& control = chunks[i];
        EXPECT_EQ(control.type, "fcTL") << "chunk " << i;
        // Control and fdAT chunks share one count, and IDAT has no number: frame 0 uses 0, frame 1
        // uses 1 and 2, frame 2 uses 3 and 4.
        EXPECT_EQ(be32(control.data, 0), sequence++) << "chunk " << i;
        const uint32_t w = be32(control.data, 4), h = be32(control.data, 8), x = be32(control.data, 12),
                       y = be32(control.data, 16);
        EXPECT_LE(x + w, uint32_t(apng.width));
        EXPECT_LE(y + h, uint32_t(apng.height));
        apng.delays.push_back({be16(control.data, 20), be16(control.data, 22)});
        EXPECT_EQ(control.data[24], 0) << "nothing disposed of";
        apng.blends.push_back(uint8_t(control.data[25]));
        // The frame's data, as a PNG of its own.
        const Chunk& data = chunks[++i];
        std::string image_data;
        // No picture shown yet means this is the first frame. It lies in IDAT and must fill the
        // width, because a plain PNG reader sees only this one.
        if (apng.shown.empty()) {
            EXPECT_EQ(data.type, "IDAT");
            EXPECT_EQ(w, uint32_t(apng.width));
            image_data = data.data;
        } else {
            EXPECT_EQ(data.type, "fdAT");
            EXPECT_EQ(be32(data.data, 0), sequence++);
            // Past the 4-byte sequence number, fdAT holds the same kind of compressed data as
            // IDAT.
            image_data = data.data.substr(4);
        }
        // The header is made anew with the rectangle's size, since the file's own IHDR gives the
        // whole canvas and would not match the data of a smaller frame.
        const Picture frame = decode_png(std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", png_header(int(w), int(h))) +
                                         png_chunk("IDAT", image_data) + png_chunk("IEND", ""));
        // A frame that did not decode to its stated size ends the reading before the loops index
        // it; the caller then finds too few frames shown.
        if (frame.pixels.size() != size_t(w) * h) return apng;
        for (uint32_t row = 0; row < h; ++row)
            for (uint32_t column = 0; column < w; ++column) {
                const uint32_t pixel = frame.pixels[size_t(row) * w + column];
                uint32_t& under = canvas[size_t(y + row) * apng.width + x + column];
                const unsigned alpha = bytes_of(pixel)[3];
                // Replacing copies alpha as well, even a partial one. When laid over, an opaque
                // pixel replaces and a fully transparent one leaves the canvas alone; anything
                // between would need mixing, which the writer is expected to avoid.
                if (apng.blends.back() == 0 || alpha == 255) {
                    under = pixel;
                } else {
                    EXPECT_EQ(alpha, 0u) << "laid over: only see-through or opaque pixels";
                }
            }
        apng.shown.push_back(canvas);
    }
    return apng;
}

TEST(Apng, ChunksInSequenceAndEveryFrameAsShown) {
    TempFolder folder("apng");
    std::vector<Rgba8> frames = sample_frames(6, true);
    // A partly covered pixel appears: that frame replaces its rectangle.
    frames[4].pixels[100] = rgba(0x808080, 100);
    // The upper-case extension must choose the PNG writer too.
    const std::string png = write_animation(folder.path + "/a.PNG", frames, {.frame_ticks = 5, .ticks_per_second = 18}, true);
    const Apng apng = read_apng(png);
    ASSERT_EQ(apng.shown.size(), frames.size());
    EXPECT_EQ(apng.frames_said, frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        // APNG keeps the delay as a fraction, so 5/18 s is stored exactly and needs none of the
        // GIF's rounding.
        EXPECT_EQ(apng.delays[f], std::make_pair(5u, 18u));
        EXPECT_TRUE(apng.shown[f] == frames[f].pixels) << "frame " << f;
    }
    // Frame 4 has to be 0: its pixel of alpha 100 can be stored only by replacement. Frame 5 can
    // be laid over again, as that pixel becomes opaque.
    EXPECT_EQ(apng.blends, (std::vector<uint8_t>{0, 1, 1, 1, 0, 1}));
    // The file read as a plain PNG is the first frame.
    EXPECT_TRUE(decode_png(png).pixels == frames[0].pixels);
}

// The same frames make the same file whichever thread adds which, in any
// order, and a frame that repeats the one before takes a pixel's room.
TEST(Animation, ThreadsMakeTheSameFileAsOne) {
    TempFolder folder("threads");
    const std::vector<Rgba8> frames = sample_frames(12, true);
    for (const char* name : {"/a.gif", "/a.png"}) {
        SCOPED_TRACE(name);
        // The bytes are held in memory, so the threaded rounds can write to the same path, each
        // replacing the file before it.
        const std::string alone = write_animation(folder.path + name, frames, {.frame_ticks = 1, .ticks_per_second = 18}, false);
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(write_animation(folder.path + name, frames, {.frame_ticks = 1, .ticks_per_second = 18}, true), alone);
    }
    const std::string gif = write_animation(folder.path + "/a.gif", frames, {.frame_ticks = 1, .ticks_per_second = 18}, false);
    // An image descriptor: the separator, left 0, top 0, width 1 and height 1, low byte first,
    // then a zero flags byte. The length of 10 is given because the text contains zeros.
    EXPECT_NE(gif.find(std::string("\x2c\0\0\0\0\x01\0\x01\0\0", 10)), std::string::npos) << "frame 3, a 1 x 1 frame";
}

TEST(Animation, WrongNamesFramesAndTimingsAreRefusedAndLeaveNothing) {
    TempFolder folder("refused");
    const std::vector<Rgba8> frames = sample_frames(3, false);
    const std::string gif = folder.path + "/a.gif";
    EXPECT_TRUE(throws_error([&] { AnimationFile(folder.path + "/a.jpg", 4, 4, 1, {}); }, "a.jpg: write an animation as .gif or .png"));
    EXPECT_TRUE(throws_error([&] { AnimationFile(gif, 4, 4, 0, {}); }, "a.gif: an animation needs a frame"));
    EXPECT_TRUE(throws_error([&] { AnimationFile(gif, 0, 4, 1, {}); }, "0x4 is no size for an animation"));
    // 70000/18 s is about 388889 hundredths of a second, more than the 16 bits of a GIF delay can
    // hold.
    EXPECT_TRUE(throws_error([&] { AnimationFile(gif, 4, 4, 1, {.frame_ticks = 70000, .ticks_per_second = 18}); },
                             "frames of 70000/18 s cannot be written"));
    {
        AnimationFile file(gif, 61, 37, 3, {});
        // A refused frame must not spoil the file: frame 0 is still accepted afterwards, and
        // finish() names frame 1 as the first one lacking.
        EXPECT_TRUE(throws_error([&] { file.add(0, Rgba8{.width = 4, .height = 4, .pixels = std::vector<uint32_t>(16)}); },
                                 "frame 0 of 4x4 does not fit an animation of 3 frames of 61x37"));
        EXPECT_TRUE(throws_error([&] { file.add(3, frames[0]); }, "frame 3 of 61x37 does not fit"));
        file.add(0, frames[0]);
        EXPECT_TRUE(throws_error([&] { file.finish(); }, "a.gif: frame 1 of 3 never came"));
    }
    {
        // Frame 1 never comes: frame 2, waiting for it, gives up.
        AnimationFile file(gif, 61, 37, 3, {});
        file.add(0, frames[0]);
        // The thread may reach add() before or after abandon(), and in both cases add() must
        // return, or join() would hang. It must also return without throwing, as an exception
        // leaving a thread's function ends the program.
        std::thread waiting([&] { file.add(2, frames[2]); });
        file.abandon();
        waiting.join();
        EXPECT_TRUE(throws_error([&] { file.finish(); }, "a.gif: the animation was not finished"));
    }
    // Checked after both blocks have closed, so the destructors have had their turn to remove what
    // was begun.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path)) << "no file, no temporary file";
}

// ---- the work queue --------------------------------------------------------

TEST(WorkQueue, RunsEveryJobWithAtMostTheWindowUnfinished) {
    for (const int threads : {0, 1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkQueue queue(threads, 3);
        std::atomic<int> unfinished{0}, most{0}, done{0};
        std::atomic<bool> elsewhere{true};
        const std::thread::id caller = std::this_thread::get_id();
        for (int i = 0; i < 40; ++i) {
            const int now = ++unfinished;  // counted when handed out, until its job ends
            // Raises `most` to `now` if it is larger. A failed exchange reloads `seen`, so the
            // loop tries again, or stops if the stored value is already high enough.
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            queue.submit([&] {
                elsewhere = elsewhere && std::this_thread::get_id() != caller;
                // Keeps each job busy long enough for the caller to get ahead and fill the window.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++done;
                // Counted down inside the job, before the queue can see it end and admit another,
                // so the count does not exceed what the queue allows.
                --unfinished;
            });
        }
        // The jobs use the counters by reference, and the counters, declared after the queue, are
        // destroyed before it; every job must have ended by then.
        queue.wait();
        EXPECT_EQ(done, 40);
        EXPECT_EQ(queue.finished(), 40);
        EXPECT_LE(most, threads == 0 ? 1 : 3 + 1) << "the window, and the one being handed out";
        EXPECT_EQ(elsewhere, threads > 0) << "0 threads: on the caller's";
    }
}

TEST(WorkQueue, AFailedJobStopsTheRestAndIsThrown) {
    for (const int threads : {0, 2}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkQueue queue(threads, 2);
        std::atomic<int> ran{0};
        bool thrown = false;
        try {
            for (int i = 0; i < 100; ++i)
                queue.submit([&, i] {
                    ++ran;
                    if (i == 5) throw Error("job 5 failed");
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                });
            // The failure may surface here or already in a submit(), depending on how far the
            // caller has got, so both stand inside the try.
            queue.wait();
        } catch (const Error& e) {
            thrown = true;
            EXPECT_STREQ(e.what(), "job 5 failed");
        }
        EXPECT_TRUE(thrown);
        // Jobs 0 to 5 make six runs; the limit leaves some room for jobs already handed out, far
        // below the 100 asked for.
        EXPECT_LT(ran, 12) << "handed out no further than the window past the failure";
        // The failure stays with the queue: a second wait() throws again rather than reporting
        // success.
        EXPECT_THROW(queue.wait(), Error);
    }
}

}  // namespace
