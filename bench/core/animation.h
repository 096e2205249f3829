// One animated picture file, GIF or animated PNG (APNG), written a frame at a
// time by several threads at once: each frame is stored as what changed since
// the frame before, so each waits for the one before it, and the frames go
// into the file in order.
//
// GIF: the palette of the first frame, at most 255 colours cut from its
// pixels (median cut), for every frame whose changed pixels it shows within a
// few levels; a frame that brings colours it lacks gets a palette of its own,
// cut from the pixels it changes. A transparent index for what stays as it
// was; LZW-coded. Pixels less than half covered are transparent (a pixel that
// becomes so keeps what it showed: the bench's frames are opaque).
// APNG: 8-bit RGBA, each frame the rectangle that changed, laid over the
// frame before with what stayed as it was transparent (or, when a changed
// pixel is not opaque, replacing it). Both loop for ever.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "bench/core/files.h"
#include "bench/core/picture_file.h"

namespace bench {

// How long each frame shows: `frame_ticks` / `ticks_per_second` seconds. GIF
// counts in hundredths of a second: its frames are rounded so that each
// starts at its own time, rounded (frames of 1/6 s last 17, 16, 17, ... 1/100 s).
struct FrameTiming {
    int frame_ticks = 1;
    int ticks_per_second = 1;
};

// Whether a file name is one of an animation these write: .gif or .png, in any case.
bool is_animation_name(const std::string& path);

struct GifPalette;

class AnimationFile {
public:
    // An animation of `frames` frames of width x height pixels, as the name
    // says (.gif, or .png for APNG). Throws Error naming the file for another
    // name, no frames or a timing out of range.
    AnimationFile(const std::string& path, int width, int height, int frames, FrameTiming timing);
    AnimationFile(const AnimationFile&) = delete;
    AnimationFile& operator=(const AnimationFile&) = delete;
    ~AnimationFile();

    // Adds frame `index`, 0 to frames - 1, each once, from any thread. It
    // waits until frame index - 1 has been added (by another thread, when it
    // is not here yet) and returns once its own frame is coded.
    void add(int index, Rgba8 picture);
    // Says that a frame will not come (its thread failed): frames waiting
    // for it stop waiting, and add() and finish() write nothing more.
    void abandon();
    // Writes the end of the file and puts it in place. Throws Error if a
    // frame is missing.
    void finish();

private:
    // A frame coded: the rectangle it covers, its bytes and (APNG) whether
    // it goes over the frame before rather than replacing it.
    struct Coded {
        Region region;
        std::string bytes;
        bool over = false;
    };
    Coded code(int index, const Rgba8& now, const Rgba8* before) const;
    void write_ready();

    std::string path_;
    bool gif_ = false;
    int width_ = 0, height_ = 0, frames_ = 0;
    FrameTiming timing_;
    AtomicFile file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool abandoned_ = false;
    std::unique_ptr<GifPalette> palette_;  // GIF: the first frame's, for all
    // Frames, each kept until the next one has been compared with it.
    std::map<int, std::shared_ptr<const Rgba8>> frames_made_;
    std::map<int, Coded> coded_;  // frames coded, waiting for those before them
    int next_to_write_ = 0;
    uint32_t sequence_ = 0;  // APNG: the next chunk's sequence number
};

// A palette for pixels (0xRRGGBB): at most `most` colours, cut from them
// (median cut over 6 bits a channel, each colour the mean of those it
// stands for), and the index of each pixel's colour.
struct Quantised {
    std::vector<uint32_t> colours;
    std::vector<uint8_t> indices;
};
Quantised quantise(const std::vector<uint32_t>& rgb, size_t most = 255);

// The LZW-coded image data of a GIF (the minimum code size, then sub-blocks)
// of `count` palette indices below 2^min_code_size (2-8).
std::string gif_lzw(const uint8_t* indices, size_t count, int min_code_size = 8);

}  // namespace bench
