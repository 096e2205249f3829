// Drawing kit of the artwork program: everything a picture function needs.
//
// Adding a picture:
//   1. Give it an id in resources/resource_ids.h and a row {id, name, size,
//      bits} in the registry, gauges/pictures.h, with the size from the gauge's
//      geometry header; a picture that repeats another names it as `same_as`
//      and needs no drawing.
//   2. In art/<gauge>.cpp (one file per geometry header gauges/<gauge>.h,
//      listed in art/CMakeLists.txt) write a function `Image NAME()` and add
//      {ID, NAME} to the file's <gauge>_draw_functions() list (art/drawings.h).
//      Take sizes, pivots and calibration rows from gauges/<gauge>.h; never
//      retype them. Make a `Canvas canvas(size);`, draw on `canvas.cr` with
//      cairo and the helpers below, and `return canvas.finish();`. Whatever you
//      leave untouched is the pure black, transparent surround.
//   3. `cmake --build build/native --target art` rewrites resources/bitmaps/
//      (the bitmaps and pictures.rc, their BITMAP lines for the module) and
//      build/native/contact-sheet.png (4x, for review); look at it and commit
//      resources/bitmaps/. The test art_bitmaps_match_program fails while
//      committed bitmaps and program disagree; the module's picture tests
//      check the built module against the registry.
//
// Coordinates are cairo's: pixel (x, y) covers [x, x+1) x [y, y+1), so the centre
// of pixel (x, y) is (x + 0.5, y + 0.5); use centre(Point) for pivots.
// Directions are dial directions (degrees clockwise from 12 o'clock, model/dial.h).
//
// Transparency: Canvas::finish() turns every pixel less than half covered into
// the surround (0, 0, 0) and un-premultiplies the others, so a shape's edge pixels
// keep the shape's own colour instead of fading towards black. No shape pixel
// ever becomes pure black (it is lifted to (1, 1, 1)), and the 8-bit quantiser
// never maps a shape pixel to the surround's palette entry.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <numbers>
#include <span>
#include <string_view>
#include <vector>

#include "model/dial.h"
#include "model/records.h"

namespace art {

// ---- pictures ----------------------------------------------------------------

// A finished picture: 0xRRGGBB per pixel, top row first; 0 is the surround.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// A transparent cairo image surface of the picture's size with its context.
struct Canvas {
    explicit Canvas(Point size);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Applies the surround rule above and returns the picture.
    Image finish();

    int width;
    int height;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// ---- colours -----------------------------------------------------------------

// Channels 0-255; alpha 0-1.
struct Colour {
    double r;
    double g;
    double b;
    double a = 1.0;
};

constexpr Colour grey(double level) { return {level, level, level}; }
constexpr Colour rgb(double r, double g, double b) { return {r, g, b}; }
// Linear mix: t = 0 gives a, t = 1 gives b.
Colour mix(Colour a, Colour b, double t);

void set_colour(cairo_t* cr, Colour colour);

// A per-pixel colour function used as a cairo source: shading, gradients along
// a ring, speckle. Each pixel is the average of samples x samples points.
// A Colour with a = 0 leaves the point uncovered.
using ColourField = std::function<Colour(double x, double y)>;
void set_field(cairo_t* cr, int width, int height, const ColourField& field, int samples = 4);

// Deterministic noise in [0, 1) from a pixel and a seed: the same picture every run.
double noise(int x, int y, uint32_t seed);

// ---- geometry ----------------------------------------------------------------

// Continuous coordinates of a pixel's centre.
constexpr DialPoint centre(Point p) { return {p.x + 0.5, p.y + 0.5}; }

// An area in continuous coordinates, where pixel x covers [x, x + 1); pixel_box
// is the area the pixels of a rectangle cover.
struct Box {
    double left;
    double top;
    double right;
    double bottom;
};
constexpr Box pixel_box(PixelRect r) {
    return {.left = double(r.left), .top = double(r.top), .right = r.right + 1.0, .bottom = r.bottom + 1.0};
}

// Angles in radians for cairo and the maths library, and back.
constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
constexpr double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

DialPoint dial_point(DialPoint pivot, double degrees, double radius);

// Distance along the ray from `from` in direction `degrees` to the circle
// (centre, radius) that contains `from`.
double ray_to_circle(DialPoint from, double degrees, DialPoint centre, double radius);

// The direction the needle points at for `value`, in [0, 360): the needle
// model of model/dial.h, which the bench also turns needles by.
double scale_direction(std::span<const NonlinearityPoint> rows, Point pivot, double value);

// ---- paths (each starts a new sub-path; fill or stroke them yourself) -------

void circle(cairo_t* cr, DialPoint c, double radius);
void ellipse(cairo_t* cr, Box box);
// Ring between two radii; fill it with the even-odd rule (ring_fill does both).
void ring(cairo_t* cr, DialPoint c, double inner, double outer);
void ring_fill(cairo_t* cr, DialPoint c, double inner, double outer);
void rectangle(cairo_t* cr, Box box);
// Radial line along a dial direction, from r_in to r_out about the pivot.
void radial_line(cairo_t* cr, DialPoint pivot, double degrees, double r_in, double r_out);
// Arc clockwise from dial direction `from` to `to` (to > from; add 360 to pass 12 o'clock).
void dial_arc(cairo_t* cr, DialPoint pivot, double radius, double from, double to);

// Clockwise from dial direction `from` to `to`: `to`, or `to` + 360 past 12 o'clock.
double unwrapped(double from, double to);

// A round dial inside a bezel ring whose shading is lit from the upper left,
// dull at the lower right and brightest midway across the ring.
struct BezelledDial {
    DialPoint centre;
    double dial_radius;  // the bezel's inner edge
    double bezel_outer;
    Colour dial;
    Colour bezel_dark;
    Colour bezel_light;
};
void draw_bezelled_dial(Canvas& canvas, const BezelledDial& style);

// Strokes radial ticks of the given width and colour, one per direction.
void radial_ticks(cairo_t* cr, DialPoint pivot, std::span<const double> directions, double r_in, double r_out,
                  double width, Colour colour);

// ---- needles -------------------------------------------------------------------

// Needle pictures are drawn as smooth shapes over the colour of the dial they
// always lie over, never over black (the surround): every pixel is sampled
// 8 x 8 times; a pixel less than half covered stays the surround, any other
// takes the parts' colour blended towards `dial` by its uncovered share. The
// outline is mirrored exactly about the pivot row (the lower half is the upper
// half's outline), so the needle's centre line is the row it turns about;
// colours may differ between the halves.
struct NeedlePart {
    std::function<void(cairo_t*)> path;  // appends the part's outline, picture coordinates
    ColourField colour;                  // its colour at a point inside
};

// Parts are painted in order, later ones over earlier ones.
Image draw_needle(Point size, Point pivot, Colour dial, std::span<const NeedlePart> parts);

// A part of one colour.
NeedlePart solid(std::function<void(cairo_t*)> path, Colour colour);

// Outline of a blade lying along the row `axis` (continuous y of the pivot
// row's middle): straight edges through the given (x, half height) points, left
// to right, closed by vertical ends.
std::function<void(cairo_t*)> blade_path(double axis, std::vector<DialPoint> half_heights);

// ---- text --------------------------------------------------------------------

// DejaVu faces from fonts-dejavu-core, loaded from their files (no font lookup),
// unhinted, grey antialiasing: the same pixels on every machine.
enum class Font { sans, sans_bold, mono, mono_bold, serif, serif_bold };

// Selects the face and size for cairo's own text calls (labels and the like).
void set_font(cairo_t* cr, Font font, double size);

// Ink extents of `text` set at `size` px with its origin at (0, 0).
Box text_ink(Font font, double size, std::string_view text);

// Appends the text outline, stretched so that its ink fills `box` exactly.
void text_in_box_path(cairo_t* cr, Font font, std::string_view text, Box box);
// Fills the text, ink stretched to fill `box` (the box's aspect sets the width).
void text_in_box(cairo_t* cr, Font font, std::string_view text, Box box, Colour colour);
// Fills the text scaled evenly (no stretching) to the largest size that fits
// `box`, its ink centred in the box.
void text_fitted(cairo_t* cr, Font font, std::string_view text, Box box, Colour colour);
// Fills the text at `size` px with its ink centred on (cx, cy).
void text_centred(cairo_t* cr, Font font, double size, std::string_view text, double cx, double cy,
                  Colour colour);

// Where a radial mark may start so that it keeps clear of texts: the smallest r
// from r_in on such that a stroke `width` wide from r to r_out stays `gap` px
// away from the ink of every text (filled in its box as text_in_box does).
// For ticks whose numerals stand inside them.
double clear_start(std::span<const DialText> texts, Font font, DialPoint pivot, double degrees, double r_in,
                   double r_out, double width, double gap);

}  // namespace art
