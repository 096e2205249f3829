// Pictures written to files: PNG or a 24-bit BMP, enlarged on the way.
#pragma once

#include <string>

#include "bench/core/canvas.h"

namespace bench {

// Writes an image as PNG. Throws Error naming the file if it cannot.
void write_png(const Image& image, const std::string& path);
// Writes an image enlarged K times (each pixel a K x K block, made on the way,
// so any K fits in memory) as PNG or, for a .bmp name, a 24-bit BMP over
// black; any other name is refused. The picture is written whole or not at
// all (AtomicFile): a failed or killed write leaves the old file as it was.
void write_picture(const Image& image, const std::string& path, int scale = 1);

}  // namespace bench
