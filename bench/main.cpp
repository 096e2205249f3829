// gaugebench: a stand-in for the simulator that loads a gauge module and shows
// what the simulator would read from it.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/core.h"

namespace {

const char* usage =
    "usage: gaugebench list MODULE\n"
    "  list MODULE   each gauge: name, background size, elements in drawing order,\n"
    "                the tokens its needles read and its mouse areas\n";

const char* kind_name(uint32_t kind) {
    switch (kind) {
        case element_static_image: return "static image";
        case element_needle: return "needle";
        case element_icon: return "icon";
        default: return "unknown kind";
    }
}

void list(const bench::Module& module) {
    for (const GaugeHeader* gauge : bench::gauges(module)) {
        const auto elements = bench::chain(gauge);
        const bench::Bitmap background = bench::load_bitmap(module, elements.front()->resource_id);
        std::printf("%s  %dx%d\n", gauge->name, background.width, background.height);
        for (const ElementHeader* element : elements) {
            std::printf("  %-12s 0x%04X at (%d, %d)", kind_name(element->kind), unsigned(element->resource_id),
                        int(element->position.x), int(element->position.y));
            if (element->kind == element_needle) {
                const auto* needle = reinterpret_cast<const NeedleElement*>(element);
                std::printf(" reads token %u, %u calibration rows, %d deg per update", unsigned(needle->source.token),
                            unsigned(needle->calibration_rows), int(needle->max_travel));
            }
            std::printf("\n");
        }
        for (const MouseRect* row = gauge->mouse_rects; row && row->kind != mouse_end; ++row) {
            if (row->kind == mouse_open) std::printf("  tooltip      help id 0x%04X\n", unsigned(row->help_id));
            if (row->kind == mouse_area)
                std::printf("  mouse area   (%d, %d) %dx%d, cursor %d\n", int(row->box.x), int(row->box.y),
                            int(row->box.width), int(row->box.height), int(row->cursor));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    try {
        if (command == "list" && argc == 3) {
            bench::Module module = bench::load_module(argv[2]);
            list(module);
            return 0;
        }
        std::fprintf(stderr, "gaugebench: unknown command or wrong arguments: %s\n%s", command.c_str(), usage);
        return 2;
    } catch (const bench::Error& error) {
        std::fprintf(stderr, "gaugebench: %s\n", error.what());
        return 1;
    }
}
