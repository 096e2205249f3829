// Pictures written to files: PNG or a 24-bit BMP, enlarged on the way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/canvas.h"
#include "bench/core/files.h"

namespace bench {

// Writes an image as PNG. Throws Error naming the file if it cannot.
// `stale`: as AtomicFile's (bench/core/files.h).
void write_png(const Image& image, const std::string& path, StaleParts stale = StaleParts::remove);
// Writes an image enlarged K times (each pixel a K x K block, made on the way,
// so any K fits in memory) as PNG or, for a .bmp name, a 24-bit BMP over
// black; any other name is refused. The picture is written whole or not at
// all (AtomicFile): a failed or killed write leaves the old file as it was.
void write_picture(const Image& image, const std::string& path, int scale = 1);

// ---- The PNG encoder's parts, for the animated writers (animation.h) -------

// A picture as files hold it: 8-bit straight (not premultiplied) RGBA, each
// pixel its bytes R, G, B, A in memory order, row by row.
struct Rgba8 {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Rgba8 rgba8(const Image& image);
// The bytes of one pixel, R, G, B, A.
inline const unsigned char* bytes_of(const uint32_t& pixel) { return reinterpret_cast<const unsigned char*>(&pixel); }

// A rectangle of a picture.
struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One PNG chunk: length, type, data and CRC.
std::string png_chunk(std::string_view type, std::string_view data);
// The 13 bytes of an 8-bit RGBA PNG's IHDR.
std::string png_header(int width, int height);
// The image data (the zlib stream of the filtered rows) of a region of a
// picture, as a PNG of that region's size holds it.
std::string png_image_data(const Rgba8& picture, Region region);

}  // namespace bench
