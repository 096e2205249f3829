// brenik-art: draws every bitmap of the module and writes them as DIB files,
// checks committed bitmaps against fresh drawings, and writes a contact sheet.
#include <CLI/CLI.hpp>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "art/dib_writer.h"
#include "art/drawing_kit.h"
#include "art/drawings.h"

namespace fs = std::filesystem;

namespace {

// Status 2 marks a wrong command line, apart from status 1 for differences and failed output.
[[noreturn]] void fail_usage(const std::string& message) {
    std::fprintf(stderr, "brenik-art: %s\n(brenik-art --help lists the options)\n", message.c_str());
    std::exit(2);
}

// A picture id or colour in hex, with or without 0x.
uint32_t parse_hex(const std::string& text, const std::string& what) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    // strtoul stops at the first character it cannot use, so a non-zero *end catches "12g". Empty
    // text leaves end at the terminator and needs its own test. The upper limit matters where
    // unsigned long has 64 bits: 100000000 is refused instead of being cut to 0.
    if (text.empty() || *end || v > 0xffffffffUL) fail_usage(what + ": '" + text + "' is not a hex number");
    return uint32_t(v);
}

// Pads to four upper-case digits: 0x20 gives 0020.bmp. The longest name, FFFFFFFF.bmp, takes 13
// bytes with its terminator.
std::string file_name(uint32_t id) {
    char name[16];
    std::snprintf(name, sizeof name, "%04X.bmp", id);
    return name;
}

// A depth other than 24 takes the palette path. as_stored() must choose the same way, or the
// contact sheet would show colours that the file does not have.
std::vector<uint8_t> encode(const art::Picture& picture, const art::Image& image) {
    return picture.bits == 24 ? art::dib24(image) : art::dib8(art::quantise(image));
}

// What the picture looks like in its file: the quantised colours.
art::Image as_stored(const art::Picture& picture, const art::Image& image) {
    return picture.bits == 24 ? image : art::expand(art::quantise(image));
}

// No value means the file could not be opened; an empty file gives an empty vector. The check for
// bitmaps uses this to tell a missing file from a differing one.
std::optional<std::vector<uint8_t>> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Binary mode prevents newline translation, which would make the files differ from the bytes that
// --check compares.
bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The resource script's BITMAP line of every picture, included by resources/brenik.rc.
std::vector<uint8_t> resource_lines() {
    // This heading is part of the byte comparison too, so changing its wording makes a committed
    // pictures.rc count as different.
    std::string text = "// Written by the artwork program from the picture registry, gauges/pictures.h.\n";
    for (const art::Picture& p : art::pictures()) {
        char line[64];
        std::snprintf(line, sizeof line, "0x%04X BITMAP \"bitmaps/%s\"\n", p.id, file_name(p.id).c_str());
        text += line;
    }
    return {text.begin(), text.end()};
}

// The pointer refers to the static table behind art::pictures(), while the image is held here
// until the sheet is drawn.
struct Drawn {
    const art::Picture* picture;
    art::Image stored;
};

// Works in two passes: the first sets the pictures out in rows and so finds the size of the sheet,
// the second paints them at the stored places.
void write_sheet(const std::vector<Drawn>& drawn, const fs::path& path, int scale, uint32_t surround) {
    constexpr int gap = 16, label = 22, max_width = 1800;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = gap, y = gap, row_height = 0, width = 0;
    for (const Drawn& d : drawn) {
        // Room for the 1:1 copy, a gap and the enlarged copy: a picture 10 px wide at scale 4
        // takes 10 + 16 + 40 = 66 px.
        const int w = d.stored.width * (scale + 1) + gap, h = label + d.stored.height * scale;
        // x > gap means the row already holds a picture. One wider than max_width therefore gets a
        // row to itself, without an empty row before it, and the sheet grows beyond max_width.
        if (x > gap && x + w > max_width) x = gap, y += row_height + gap, row_height = 0;
        places.push_back({x, y});
        x += w + gap;
        width = std::max(width, x);
        row_height = std::max(row_height, h);
    }
    const int height = y + row_height + gap;
    // With nothing drawn the width is still 0, and max() makes it 1.
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.38, 0.38, 0.38);
    cairo_paint(cr);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const art::Image& image = drawn[i].stored;
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
        unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        for (int py = 0; py < image.height; ++py)
            for (int px = 0; px < image.width; ++px) {
                const uint32_t rgb = image.at(px, py);
                // Only pure black counts as surround; 0x010101 keeps its colour. The change is
                // made on the sheet's copy, so the bitmaps are not affected.
                reinterpret_cast<uint32_t*>(data + size_t(py) * stride)[px] = rgb == 0 ? surround : rgb;
            }
        // Cairo must be told that the pixels were written directly, or it may use stale contents.
        cairo_surface_mark_dirty(picture);
        const Place p = places[i];
        char text[96];
        std::snprintf(text, sizeof text, "0x%04X  %s  (%dx%d, %d bit)", drawn[i].picture->id, drawn[i].picture->name,
                      image.width, image.height, drawn[i].picture->bits);
        cairo_set_source_rgb(cr, 1, 1, 1);
        art::set_font(cr, art::Font::sans, 13);
        cairo_move_to(cr, p.x, p.y + 14);
        cairo_show_text(cr, text);
        for (int s : {1, scale}) {
            const int ox = s == 1 ? p.x : p.x + image.width + gap;
            cairo_save(cr);
            // Translating before scaling keeps the position in sheet pixels, so that only the
            // picture is enlarged.
            cairo_translate(cr, ox, p.y + label);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, picture, 0, 0);
            // The filter belongs to the pattern that the line above creates, so it has to be set
            // after it. Nearest keeps each enlarged pixel a sharp square.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(picture);
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(sheet, path.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "brenik-art: cannot write contact sheet %s: %s\n", path.c_str(),
                     cairo_status_to_string(status));
        std::exit(1);
    }
}

}  // namespace

// Options are checked and the pictures chosen before anything is written. One loop then draws,
// writes and compares each picture, and the sheet comes last. With both --out and --check, each
// file is written before it is compared.
int main(int argc, char** argv) {
    std::optional<fs::path> out, check, sheet;
    int scale = 4;
    std::string surround_text = "000000";
    std::vector<std::string> only_text;
    bool list = false;
    CLI::App app{"brenik-art: draws every bitmap of the module and writes them as DIB files, checks committed "
                 "bitmaps against fresh drawings, and writes a contact sheet.",
                 "brenik-art"};
    app.add_option("--out", out,
                   "write every picture as DIR/XXXX.bmp (XXXX: resource id in hex) and the resource script's lines "
                   "for them as DIR/pictures.rc")
        ->type_name("DIR");
    app.add_option("--check", check,
                   "compare every picture and pictures.rc byte for byte with DIR; exit 1 if one differs or is "
                   "missing, or DIR holds a .bmp that no picture makes")
        ->type_name("DIR");
    app.add_option("--sheet", sheet, "write a contact sheet: each picture at 1:1 and enlarged")->type_name("FILE.png");
    app.add_option("--scale", scale, "enlargement on the contact sheet")->type_name("N")->check(CLI::Range(1, 16));
    app.add_option("--surround", surround_text, "show the surround in this colour on the sheet")->type_name("RRGGBB");
    app.add_option("--only", only_text, "only the picture with this hex id (e.g. 1000 or 0x1000); repeatable")
        ->type_name("ID")
        ->allow_extra_args(false);
    app.add_flag("--list", list, "list the pictures");
    // CallForHelp is itself a ParseError, so its handler must come first; otherwise --help would
    // end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        fail_usage(error.what());
    }
    const uint32_t surround = parse_hex(surround_text, "--surround");
    // A set, so that 1000 and 0x1000 given together select one picture.
    std::set<uint32_t> only;
    for (const std::string& text : only_text) only.insert(parse_hex(text, "--only"));
    if (!out && !check && !sheet && !list) fail_usage("nothing to do: give --out, --check, --sheet or --list");

    std::vector<const art::Picture*> chosen;
    for (const art::Picture& p : art::pictures())
        if (only.empty() || only.count(p.id)) chosen.push_back(&p);
    for (uint32_t id : only)
        if (std::none_of(chosen.begin(), chosen.end(), [&](auto* p) { return p->id == id; }))
            fail_usage("--only: no picture has id " + file_name(id).substr(0, 4) + " (see --list)");

    if (list) {
        for (const art::Picture* p : chosen) std::printf("%s  %d bit  %s\n", file_name(p->id).c_str(), p->bits, p->name);
        if (!out && !check && !sheet) return 0;
    }
    if (out) {
        std::error_code ec;
        fs::create_directories(*out, ec);
        if (ec) {
            std::fprintf(stderr, "brenik-art: cannot create output folder %s: %s\n", out->c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    // Differences are counted and the run goes on, so that one run names them all; a failed write
    // under --out returns at once.
    int faults = 0;
    // pictures.rc covers the whole registry, so a run narrowed by --only neither writes nor checks
    // it.
    if (only.empty()) {
        const std::vector<uint8_t> lines = resource_lines();
        if (out && !write_file(*out / "pictures.rc", lines)) {
            std::fprintf(stderr, "brenik-art: cannot write %s\n", (*out / "pictures.rc").c_str());
            return 1;
        }
        // An optional without a value is unequal to every vector, so this one comparison covers
        // both a missing and a differing file.
        if (check && read_file(*check / "pictures.rc") != lines) {
            std::fprintf(stderr, "brenik-art: %s is missing or differs from the picture registry; run the art target "
                                 "and commit the result\n", (*check / "pictures.rc").c_str());
            ++faults;
        }
    }
    std::vector<Drawn> drawn;
    for (const art::Picture* p : chosen) {
        const art::Image image = p->draw();
        // A wrong size makes the run end with status 1, but the picture is still written, compared
        // and put on the sheet.
        if (image.width != p->size.x || image.height != p->size.y) {
            std::fprintf(stderr, "brenik-art: %s is drawn %dx%d, but the gauge's geometry makes it %dx%d\n", p->name,
                         image.width, image.height, int(p->size.x), int(p->size.y));
            ++faults;
        }
        const std::vector<uint8_t> bytes = encode(*p, image);
        const std::string name = file_name(p->id);
        if (out && !write_file(*out / name, bytes)) {
            std::fprintf(stderr, "brenik-art: cannot write %s\n", (*out / name).c_str());
            return 1;
        }
        if (check) {
            const auto committed = read_file(*check / name);
            if (!committed) {
                std::fprintf(stderr, "brenik-art: %s (%s) is missing; run the art target and commit it\n",
                             (*check / name).c_str(), p->name);
                ++faults;
            } else if (*committed != bytes) {
                std::fprintf(stderr,
                             "brenik-art: %s (%s) differs from what the artwork program draws; "
                             "run the art target and commit the result\n",
                             (*check / name).c_str(), p->name);
                ++faults;
            }
        }
        if (sheet) drawn.push_back({p, as_stored(*p, image)});
    }
    // With --only, chosen is a subset, and the files of the pictures left out would be reported as
    // strays.
    if (check && only.empty()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(*check, ec)) {
            const std::string name = entry.path().filename().string();
            // Passes over pictures.rc and other extensions. The name comparison below is exact, so
            // abcd.bmp is a stray even when ABCD.bmp is a picture.
            if (entry.path().extension() != ".bmp") continue;
            if (std::none_of(chosen.begin(), chosen.end(), [&](auto* p) { return file_name(p->id) == name; })) {
                std::fprintf(stderr, "brenik-art: %s is no picture of the artwork program; remove it or register it\n",
                             entry.path().c_str());
                ++faults;
            }
        }
        // If the folder cannot be opened the loop above runs zero times, so the error has to be
        // counted here.
        if (ec) {
            std::fprintf(stderr, "brenik-art: cannot read %s: %s\n", check->c_str(), ec.message().c_str());
            ++faults;
        }
    }
    // Comes after the checks but does not depend on them, so the sheet is written even when
    // pictures differ.
    if (sheet) write_sheet(drawn, *sheet, scale, surround);
    if (check && faults == 0) std::printf("brenik-art: %zu pictures match %s\n", chosen.size(), check->c_str());
    return faults ? 1 : 0;
}
