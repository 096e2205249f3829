// A panel.cfg: read as leniently as the simulator reads it, every fault a
// finding by line, never an exception; then a window picked by a name.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench/core/error.h"
#include "bench/core/panel_cfg.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::text(data, size);
    const bench::PanelCfg cfg = bench::parse_panel_cfg(text, "fuzz/panel.cfg");
    const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    for (const bench::Finding& finding : cfg.findings) {
        fuzz::expect(finding.line >= 0 && finding.line <= lines, "a finding off the file", finding.text);
        fuzz::check_message(bench::format(finding, cfg.path), "fuzz/panel.cfg:");
    }
    for (const bench::WindowSection& window : cfg.windows)
        for (const bench::GaugeLine& gauge : window.gauges) {
            fuzz::expect(std::isfinite(gauge.x) && std::isfinite(gauge.y), "a gauge at no place", gauge.key);
            fuzz::expect(!gauge.width || *gauge.width > 0, "a gauge of no width", gauge.key);
        }
    try {
        (void)bench::panel_cfg_from_bytes(text, "fuzz/panel.cfg");
    } catch (const bench::Error& error) {
        fuzz::check_message(error.what(), "fuzz/panel.cfg:");
    }
    if (cfg.windows.empty()) return 0;
    // A window by the name the last line gives.
    const size_t newline = text.rfind('\n');
    const std::string name(newline == std::string_view::npos ? text.substr(0, 16) : text.substr(newline + 1, 16));
    try {
        (void)bench::pick_window(cfg, name);
    } catch (const bench::Error& error) {
        fuzz::check_message(error.what(), "fuzz/panel.cfg:");
    }
    return 0;
}
