// Pictures stretched to any size: draw_stretched and stretched of canvas.h.
#include "bench/core/canvas.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {

// The image pixels a canvas column (or row) covers, with their weights.
struct Span {
    // Stays inside the image, so the drawing loop can add an index into weights to it without a
    // bounds check.
    int first = 0;
    std::vector<double> weights;  // of image pixels first, first + 1, ...
};

// Gives one Span per canvas pixel from canvas_from up to, but not including, canvas_to. A weight
// is the share of the canvas pixel that one image pixel fills, so the weights sum to 1 inside the
// picture and to less at its edges. With at 0.5, k 1 and size 2, canvas pixel 0 gets {0.5}, pixel
// 1 gets {0.5, 0.5} and pixel 2 gets {0.5}.
std::vector<Span> spans(int canvas_from, int canvas_to, double at, double k, int size) {
    std::vector<Span> out;
    for (int c = canvas_from; c < canvas_to; ++c) {
        const double from = (c - at) / k, to = (c + 1 - at) / k;  // image coordinates
        Span span{.first = std::max(0, to_pixel(std::floor(from))), .weights = {}};
        const int last = std::min(size, to_pixel(std::ceil(to)));
        for (int i = span.first; i < last; ++i)
            span.weights.push_back((std::min(to, i + 1.0) - std::max(from, double(i))) / (to - from));
        out.push_back(std::move(span));
    }
    return out;
}

}  // namespace

void draw_stretched(Image& canvas, const Image& image, double x, double y, double kx, double ky) {
    if (kx <= 0 || ky <= 0 || image.width <= 0 || image.height <= 0) return;
    // Rounding outward keeps the canvas pixels covered only in part: x 0.5 and a drawn width of 2
    // reach columns 0 to 2.
    const int x0 = std::max(0, to_pixel(std::floor(x))), x1 = std::min(canvas.width, to_pixel(std::ceil(x + image.width * kx)));
    const int y0 = std::max(0, to_pixel(std::floor(y))), y1 = std::min(canvas.height, to_pixel(std::ceil(y + image.height * ky)));
    if (x0 >= x1 || y0 >= y1) return;
    const std::vector<Span> columns = spans(x0, x1, x, kx, image.width);
    const std::vector<Span> rows = spans(y0, y1, y, ky, image.height);
    for (int cy = y0; cy < y1; ++cy) {
        const Span& row = rows[size_t(cy - y0)];
        for (int cx = x0; cx < x1; ++cx) {
            const Span& column = columns[size_t(cx - x0)];
            Pixel sum;
            for (size_t j = 0; j < row.weights.size(); ++j)
                for (size_t i = 0; i < column.weights.size(); ++i) {
                    const float w = float(row.weights[j] * column.weights[i]);
                    const Pixel& p = image.at(column.first + int(i), row.first + int(j));
                    sum.r += w * p.r, sum.g += w * p.g, sum.b += w * p.b, sum.a += w * p.a;
                }
            if (sum.a <= 0) continue;
            if (sum.a > 0.9999f) {  // whole coverage, but for the weights' rounding
                sum.r /= sum.a, sum.g /= sum.a, sum.b /= sum.a;
                sum.a = 1;
            }
            blend(canvas.at(cx, cy), sum);
        }
    }
}

Image stretched(const Image& image, double kx, double ky) {
    if (kx == 1 && ky == 1) return image;
    // Rounding up can leave the last column covered in part: 3 pixels at kx 0.5 make 2 columns,
    // the second with weight 0.5.
    Image out(std::max(1, int(std::ceil(image.width * kx))), std::max(1, int(std::ceil(image.height * ky))));
    draw_stretched(out, image, 0, 0, kx, ky);
    return out;
}

}  // namespace bench
