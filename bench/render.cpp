/*
 * Turns gauge records into pictures. start_gauge builds the per-element state in chain order and
 * sizes the gauge from its images; update then lets the module's value functions move angles and
 * frames, and draw reads that state without changing it. Pixels stay premultiplied floats on the
 * canvas until write_png divides the alpha out. Element kinds are checked in start_gauge, so the
 * drawing code treats what is neither needle nor icon as a plain image.
 */
#include "bench/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench/needle.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace bench {

// Premultiplied channels are already the colour over black, so alpha plays no part. Rounding is to
// nearest: 0.5 becomes 127.5 and then 128.
uint32_t Image::rgb(int x, int y) const {
    const Pixel& p = at(x, y);
    auto channel = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
}

// A load that throws leaves no entry behind. References handed out stay valid while more pictures
// load, because std::map never moves its nodes.
const Bitmap& Pictures::get(uint32_t id) {
    auto found = bitmaps.find(id);
    if (found == bitmaps.end()) found = bitmaps.emplace(id, load_bitmap(*module, id)).first;
    return found->second;
}

std::string describe(const ElementHeader& element) {
    const char* kind = element.kind == element_needle         ? "needle"
                       : element.kind == element_icon         ? "icon"
                       : element.kind == element_static_image ? "image"
                                                              : "element";
    char text[48];
    std::snprintf(text, sizeof text, "%s 0x%04X", kind, unsigned(element.resource_id));
    return text;
}

// ---- updates ---------------------------------------------------------------

namespace {

NeedleElement& as_needle(ElementHeader* element) { return *reinterpret_cast<NeedleElement*>(element); }
IconElement& as_icon(ElementHeader* element) { return *reinterpret_cast<IconElement*>(element); }

}  // namespace

GaugeRun start_gauge(GaugeHeader* gauge, Pictures& pictures) {
    GaugeRun run{.gauge = gauge, .elements = {}, .width = 1, .height = 1};
    for (ElementHeader* element : chain(gauge)) {
        ElementState state{.element = element, .angle = 0, .target = 0, .frame = 0};
        if (element->kind == element_needle) {
            const auto directions = unwound_directions(as_needle(element));
            // With no calibration rows the needle rests at 90, the direction at which its picture
            // is drawn unturned. Target equals angle, so a fresh run counts as settled.
            state.angle = state.target = directions.empty() ? 90.0 : directions.front();
        } else if (element->kind == element_static_image || element->kind == element_icon) {
            const Bitmap& bitmap = pictures.get(element->resource_id);
            // Only the right and lower edges count: an image at x 10 and 100 wide needs a width of
            // 110. Needles do not widen the area.
            run.width = std::max(run.width, element->position.x + bitmap.width);
            run.height = std::max(run.height, element->position.y + bitmap.height);
        } else {
            throw Error(std::string(gauge->name) + ": element kind " + std::to_string(element->kind) +
                        " is not one the bench draws (0 image, 1 needle, 4 icon)");
        }
        run.elements.push_back(state);
    }
    return run;
}

int icon_frame(const IconElement& icon, double value) {
    if (!(value > 0)) return 0;  // also NaN
    const double last = icon.frame_count > 0 ? icon.frame_count - 1.0 : 0.0;
    // The limit is applied as a double before the cast, so a huge or infinite value cannot
    // overflow int. With 4 frames, 2.9 shows frame 2 and 7 shows frame 3.
    return int(std::min(std::trunc(value), last));
}

void update(GaugeRun& run) {
    for (ElementState& state : run.elements) {
        if (state.element->kind == element_needle) {
            NeedleElement& needle = as_needle(state.element);
            if (needle.source.token) refresh(needle.source);
            if (!needle.value_function) continue;
            state.target = needle_target(needle, call_value_function(needle));
            // NaN is never equal to itself, so a NaN target would keep settled false until
            // settle's limit; the current angle stands in for it.
            if (std::isnan(state.target)) state.target = state.angle;
            state.angle = needle_step(state.angle, state.target, needle.max_travel);
        } else if (state.element->kind == element_icon) {
            IconElement& icon = as_icon(state.element);
            if (icon.source.token) refresh(icon.source);
            if (icon.value_function) state.frame = icon_frame(icon, call_value_function(icon));
        }
    }
}

bool settled(const GaugeRun& run) {
    // Exact comparison works because needle_step returns the target itself on the last step.
    return std::all_of(run.elements.begin(), run.elements.end(),
                       [](const ElementState& state) { return state.angle == state.target; });
}

int settle(GaugeRun& run, int limit) {
    int updates = 0;
    // At least one update runs, even with a limit of 0. A needle at 0 aiming for 25 with travel 10
    // stands at 10, 20, then 25: three updates.
    do {
        update(run);
        ++updates;
    } while (!settled(run) && updates < limit);
    return updates;
}

// ---- drawing ---------------------------------------------------------------

namespace {

Pixel opaque(uint32_t rgb) {
    return {float(red(rgb)) / 255.0f, float(green(rgb)) / 255.0f, float(blue(rgb)) / 255.0f, 1.0f};
}

void blend(Pixel& under, const Pixel& over) {
    // The new colour is added in full, being premultiplied, and only the old one is scaled, so a
    // half-covered pixel keeps half of what was there.
    const float keep = 1.0f - over.a;
    under.r = over.r + under.r * keep;
    under.g = over.g + under.g * keep;
    under.b = over.b + under.b * keep;
    under.a = over.a + under.a * keep;
}

}  // namespace

void draw_bitmap(Image& canvas, const Bitmap& bitmap, int x, int y) {
    // Clips in bitmap coordinates: on a canvas 100 wide, a bitmap at x 90 is read up to column 9.
    const int x0 = std::max(0, -x), x1 = std::min(bitmap.width, canvas.width - x);
    const int y0 = std::max(0, -y), y1 = std::min(bitmap.height, canvas.height - y);
    for (int by = y0; by < y1; ++by) {
        const uint32_t* row = &bitmap.pixels[size_t(by) * bitmap.width];
        Pixel* out = &canvas.at(x, y + by);
        for (int bx = x0; bx < x1; ++bx)
            if (row[bx]) out[bx] = opaque(row[bx]);
    }
}

// Bilinear sampling in which pure black pixels count as holes: only the
// non-black neighbours contribute, their summed weights are the coverage.
// So a needle's edge blends over the face and no black fringe appears.
void draw_turned(Image& canvas, const Bitmap& bitmap, Point pivot_in_bitmap, double x, double y, double degrees) {
    const double turn = (degrees - 90.0) * std::numbers::pi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    // Pixel centres: the bitmap's pivot pixel centre lands on the gauge's.
    const double pcx = pivot_in_bitmap.x + 0.5, pcy = pivot_in_bitmap.y + 0.5;
    const double gcx = x + 0.5, gcy = y + 0.5;
    // Turns the bitmap's four corners to find the box on the canvas that can be touched; the extra
    // pixel on each side below leaves room for partly covered edges.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (double cx : {0.0, double(bitmap.width)})
        for (double cy : {0.0, double(bitmap.height)}) {
            const double a = cx - pcx, b = cy - pcy;
            const double gx = gcx + a * c - b * s, gy = gcy + a * s + b * c;
            left = std::min(left, gx), right = std::max(right, gx);
            top = std::min(top, gy), bottom = std::max(bottom, gy);
        }
    const int x0 = std::max(0, int(std::floor(left)) - 1), x1 = std::min(canvas.width, int(std::ceil(right)) + 1);
    const int y0 = std::max(0, int(std::floor(top)) - 1), y1 = std::min(canvas.height, int(std::ceil(bottom)) + 1);
    const int w = bitmap.width, h = bitmap.height;
    auto sample = [&](int sx, int sy, float weight, Pixel& sum) {
        if (sx < 0 || sy < 0 || sx >= w || sy >= h || weight <= 0) return;
        const uint32_t rgb = bitmap.pixels[size_t(sy) * w + sx];
        if (!rgb) return;
        sum.r += weight * float(red(rgb)) / 255.0f;
        sum.g += weight * float(green(rgb)) / 255.0f;
        sum.b += weight * float(blue(rgb)) / 255.0f;
        sum.a += weight;
    };
    for (int gy = y0; gy < y1; ++gy) {
        for (int gx = x0; gx < x1; ++gx) {
            // Turn the gauge pixel centre back into the bitmap.
            const double dx = gx + 0.5 - gcx, dy = gy + 0.5 - gcy;
            // The opposite turn: each canvas pixel is looked up in the bitmap, so the turned
            // picture gets no gaps. The final 0.5 goes from pixel-centre coordinates to indices;
            // at the pivot itself dx and dy are 0 and fx is pivot_in_bitmap.x.
            const double fx = pcx + dx * c + dy * s - 0.5;
            const double fy = pcy - dx * s + dy * c - 0.5;
            if (fx <= -1 || fy <= -1 || fx >= w || fy >= h) continue;
            const int sx = int(std::floor(fx)), sy = int(std::floor(fy));
            const float tx = float(fx - sx), ty = float(fy - sy);
            Pixel sum;
            // The four weights sum to 1. With tx 0.25 and ty 0 the left pixel gives 0.75 and the
            // right 0.25; if the right one is black, coverage is 0.75.
            sample(sx, sy, (1 - tx) * (1 - ty), sum);
            sample(sx + 1, sy, tx * (1 - ty), sum);
            sample(sx, sy + 1, (1 - tx) * ty, sum);
            sample(sx + 1, sy + 1, tx * ty, sum);
            if (sum.a > 0) blend(canvas.at(gx, gy), sum);
        }
    }
}

void draw(const GaugeRun& run, Pictures& pictures, Image& canvas, int ox, int oy, const std::vector<bool>& include) {
    for (size_t i = 0; i < run.elements.size(); ++i) {
        // An empty include means every element; otherwise it needs an entry for each, since it is
        // indexed unchecked.
        if (!include.empty() && !include[i]) continue;
        const ElementState& state = run.elements[i];
        const ElementHeader& element = *state.element;
        if (element.kind == element_needle) {
            draw_turned(canvas, pictures.get(element.resource_id), element.pivot_offset, ox + element.position.x,
                        oy + element.position.y, dial_degrees(state.angle));
        } else {
            // Icon frames are consecutive resource ids: frame 2 of 0x1200 is picture 0x1202.
            const uint32_t id = element.resource_id + (element.kind == element_icon ? uint32_t(state.frame) : 0);
            draw_bitmap(canvas, pictures.get(id), ox + element.position.x, oy + element.position.y);
        }
    }
}

Image draw(const GaugeRun& run, Pictures& pictures, const std::vector<bool>& include) {
    Image canvas(run.width, run.height);
    draw(run, pictures, canvas, 0, 0, include);
    return canvas;
}

Image enlarge(const Image& image, int k) {
    Image out(image.width * k, image.height * k);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / k, y / k);
    return out;
}

void write_png(const Image& image, const std::string& path) {
    std::vector<unsigned char> rgba(size_t(image.width) * image.height * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const Pixel& p = image.pixels[i];
        const float a = std::clamp(p.a, 0.0f, 1.0f);
        // PNG holds straight alpha, so the premultiplication is undone: 0.25 at alpha 0.5 is
        // stored as 128. Alpha 0 gives 0 rather than a division by zero.
        auto straight = [&](float v) { return (unsigned char)(a > 0 ? std::lround(std::clamp(v / a, 0.0f, 1.0f) * 255) : 0); };
        rgba[i * 4 + 0] = straight(p.r);
        rgba[i * 4 + 1] = straight(p.g);
        rgba[i * 4 + 2] = straight(p.b);
        rgba[i * 4 + 3] = (unsigned char)std::lround(a * 255);
    }
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, rgba.data(), image.width * 4))
        throw Error(path + ": could not encode the PNG");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw Error(path + ": cannot create the file; check that its folder exists and is writable");
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose comes first in the test so that the file is closed even after a short write, and its
    // result catches data that failed to flush.
    if (std::fclose(file) != 0 || !written) throw Error(path + ": could not write the whole PNG");
}

}  // namespace bench
