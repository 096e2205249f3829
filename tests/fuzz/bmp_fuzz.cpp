// A .bmp background: decoded within its stated size, or one error naming the
// file; never read beyond the bytes given.
#include <cstdint>

#include "bench/core/bmp_file.h"
#include "bench/core/error.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bench::Bitmap bitmap;
    try {
        bitmap = bench::decode_bmp(fuzz::text(data, size), "fuzz.bmp");
    } catch (const bench::Error& error) {
        fuzz::check_message(error.what(), "fuzz.bmp:");
        return 0;
    }
    fuzz::expect(bitmap.width >= 1 && bitmap.height >= 1 && bitmap.width <= bench::bmp_max_side &&
                     bitmap.height <= bench::bmp_max_side,
                 "a picture of a size refused");
    fuzz::expect(bitmap.pixels.size() == size_t(bitmap.width) * size_t(bitmap.height), "pixels not the picture's size");
    for (uint32_t rgb : bitmap.pixels) fuzz::expect(rgb <= 0xffffff, "a pixel beyond 0xRRGGBB");
    return 0;
}
