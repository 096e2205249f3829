// A panel.cfg window drawn: its background (a picture, a colour, a virtual-
// cockpit texture), this module's gauges at their own size, stretched and at
// a width alone, another module's gauges as placeholders, and clicks on a
// scaled fuel cock reaching the label under the pointer.
#include "bench/designer/panel_window.h"

#include "bench/core/canvas.h"
#include "gauges/fuel_selector.h"
#include "tests/panel_files.h"
#include "tests/test_module.h"

namespace {

using PanelWindow = ModuleTest;

struct Drawn {
    bench::PanelCfg cfg;
    bench::PanelModules modules;  // the module under test loaded again, and the others the lines name
    bench::WindowLayout layout;
    bench::Image image;
};

// Reads the text as folder/panel.cfg, lays out its first window and draws it.
std::unique_ptr<Drawn> draw(const TempFolder& folder, const std::string& text, const std::string& window = "") {
    write_file(folder.path + "/panel.cfg", text);
    auto drawn = std::make_unique<Drawn>();
    drawn->cfg = bench::read_panel_cfg(folder.path + "/panel.cfg");
    drawn->modules = bench::load_panel_modules(drawn->cfg, {.given = module_path(), .gauges_folder = {}, .program_folder = {}});
    drawn->layout = bench::lay_out(drawn->cfg, bench::pick_window(drawn->cfg, window), drawn->modules);
    for (bench::GaugeRun& run : drawn->layout.runs) bench::settle(run);
    drawn->image = bench::draw_window(drawn->layout);
    return drawn;
}

// The gauge drawn alone at its own size, settled.
bench::Image native(const char* name, bench::Pictures& pictures) {
    bench::GaugeRun run = bench::start_gauge(gauge_named(name), pictures);
    bench::settle(run);
    return bench::draw(run, pictures);
}

// A native pixel seen over an opaque backdrop, 0xRRGGBB.
uint32_t over(const bench::Pixel& p, uint32_t backdrop) {
    auto channel = [&](float v, int back) { return uint32_t(std::lround(std::clamp(v * 255 + back * (1 - p.a), 0.0f, 255.0f))); };
    return channel(p.r, bench::red(backdrop)) << 16 | channel(p.g, bench::green(backdrop)) << 8 |
           channel(p.b, bench::blue(backdrop));
}

// Pixel (x, y) of the image at half its size: the average of a 2 x 2 block.
bench::Pixel halved(const bench::Image& image, int x, int y) {
    bench::Pixel sum;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const bench::Pixel& p = image.at(2 * x + i, 2 * y + j);
            sum.r += p.r / 4, sum.g += p.g / 4, sum.b += p.b / 4, sum.a += p.a / 4;
        }
    return sum;
}

int distance(uint32_t a, uint32_t b) {
    return std::max({std::abs(bench::red(a) - bench::red(b)), std::abs(bench::green(a) - bench::green(b)),
                     std::abs(bench::blue(a) - bench::blue(b))});
}

TEST_F(PanelWindow, ABackgroundPictureFillsTheWindowUnderItsGauges) {
    const TempFolder folder("window-bitmap");
    // 200 x 100 pixels: the left half red, the right half blue; the window's
    // units are twice as fine, so every gauge is drawn at half its size.
    std::vector<uint32_t> pixels(200 * 100);
    for (int i = 0; i < 200 * 100; ++i) pixels[size_t(i)] = i % 200 < 100 ? 0xc02020 : 0x2020c0;
    write_file(folder.path + "/Panel Art.BMP", bmp_bytes(200, 100, pixels));
    auto drawn = draw(folder, "[Window00]\nfile=panel art.bmp\nsize_mm=400\ngauge00=brenik.GAU!Radtemp, 200, 0\n");
    ASSERT_TRUE(drawn->layout.findings.empty()) << drawn->layout.findings.front().text;
    EXPECT_EQ(drawn->image.width, 200);
    EXPECT_EQ(drawn->image.height, 100);
    EXPECT_EQ(drawn->layout.units_height, 200) << "the height follows the picture's aspect";
    EXPECT_EQ(drawn->image.rgb(10, 50), 0xc02020u);
    EXPECT_EQ(drawn->image.rgb(190, 90), 0x2020c0u);
    // Radtemp's 156 x 156 at (200, 0) in units: pixels 100-177, rows 0-77,
    // each the average of a 2 x 2 block of its own pixels over the blue.
    const bench::Image own = native("Radtemp", drawn->modules.given()->pictures);
    int differ = 0;
    for (int y = 0; y < 78; ++y)
        for (int x = 0; x < 78; ++x) {
            differ += distance(drawn->image.rgb(100 + x, y), over(halved(own, x, y), 0x2020c0)) > 2;
        }
    EXPECT_EQ(differ, 0);
}

TEST_F(PanelWindow, GaugesAtTheirOwnSizeStretchedAndAtAWidthAlone) {
    const TempFolder folder("window-sizes");
    // A window in pixels (no background: size_mm gives the picture's size).
    auto drawn = draw(folder,
                      "[Window00]\nsize_mm=800,400\nBackground_color=10,20,30\n"
                      "gauge00=Brenik!oiltemp, 0, 0\n"            // its own 156 x 156
                      "gauge01=Brenik!oiltemp, 200, 0, 312, 156\n"  // twice as wide
                      "gauge02=Brenik!oiltemp, 600, 0, 78\n");      // half, the height following
    ASSERT_EQ(drawn->layout.gauges.size(), 3u);
    const bench::Image own = native("oiltemp", drawn->modules.given()->pictures);
    const uint32_t back = 0x0a141e;
    EXPECT_EQ(drawn->image.rgb(400, 300), back);
    int differ[3] = {0, 0, 0};
    for (int y = 0; y < 156; ++y)
        for (int x = 0; x < 156; ++x) {
            const uint32_t expected = over(own.at(x, y), back);
            differ[0] += distance(drawn->image.rgb(x, y), expected) > 1;
            // Each pixel of its own covers two side by side.
            differ[1] += distance(drawn->image.rgb(200 + 2 * x, y), expected) > 1;
            differ[1] += distance(drawn->image.rgb(201 + 2 * x, y), expected) > 1;
        }
    for (int y = 0; y < 78; ++y)
        for (int x = 0; x < 78; ++x) {
            differ[2] += distance(drawn->image.rgb(600 + x, y), over(halved(own, x, y), back)) > 2;
        }
    EXPECT_EQ(differ[0], 0) << "at its own size";
    EXPECT_EQ(differ[1], 0) << "stretched to twice its width";
    EXPECT_EQ(differ[2], 0) << "at half its width, the height following";
    EXPECT_EQ(drawn->image.rgb(600 + 40, 79), back) << "nothing drawn below the halved gauge";
}

TEST_F(PanelWindow, AVirtualCockpitTextureTakesItsPixelSize) {
    const TempFolder folder("window-vc");
    auto drawn = draw(folder,
                      "[Window00]\nsize_mm=10,10\n[VCockpit01]\npixel_size=256,128\nsize_mm=512,256\ntexture=$Panel\n"
                      "gauge00=Brenik!fuel0, 256, 0\n",
                      "VCockpit01");
    EXPECT_EQ(drawn->image.width, 256);
    EXPECT_EQ(drawn->image.height, 128);
    const bench::Placement at = drawn->layout.placement(drawn->layout.gauges[0]);
    EXPECT_DOUBLE_EQ(at.x, 128);
    EXPECT_DOUBLE_EQ(at.kx, 0.5);
    EXPECT_DOUBLE_EQ(at.ky, 0.5);
    EXPECT_NE(drawn->image.rgb(128 + 39, 39), drawn->image.rgb(10, 10)) << "the tank gauge's face is drawn there";
}

TEST_F(PanelWindow, OtherModulesGaugesArePlaceholdersWithTheirNames) {
    const TempFolder folder("window-foreign");
    auto drawn = draw(folder,
                      "[Window00]\nsize_mm=300,200\n"
                      "gauge00=../../Other Plane/panel/Radios!Comm Stack, 20, 30, 120, 40\n"
                      "gauge01=Radios!Clock, 200, 150\n"
                      "gauge02=Brenik!Airspeeds, 20, 100, 60, 60\n");
    const uint32_t back = drawn->image.rgb(299, 0);
    const bench::Image& image = drawn->image;
    // The box's edge, its fill over the backdrop, and the label inside it.
    EXPECT_EQ(image.rgb(20, 30), 0xf0c040u);
    EXPECT_EQ(image.rgb(139, 69), 0xf0c040u);
    EXPECT_NE(image.rgb(100, 60), back);
    EXPECT_EQ(image.rgb(141, 60), back);
    int label = 0;
    for (int y = 32; y < 45; ++y)
        for (int x = 22; x < 139; ++x) label += image.rgb(x, y) == 0xf0c040u;
    EXPECT_GT(label, 40) << "\"Radios!Comm Stack\" written in the box";
    // No size: a marker at its point.
    EXPECT_EQ(image.rgb(200, 150), 0xf0c040u);
    EXPECT_EQ(image.rgb(204, 150), 0xf0c040u);
    EXPECT_EQ(image.rgb(200, 146), 0xf0c040u);
    // A box far larger than the window is drawn as far as the window goes.
    auto huge = draw(folder, "[Window00]\nsize_mm=30,20\ngauge00=Radios!Sky, -500000, -500000, 1000000, 1000000\n");
    EXPECT_NE(huge->image.rgb(15, 10), back);
    EXPECT_EQ(huge->image.rgb(15, 10), huge->image.rgb(0, 0));
    // A name this module does not have is a placeholder too, in red.
    EXPECT_EQ(image.rgb(20, 100), 0xff5050u);
    EXPECT_EQ(drawn->layout.runs.size(), 0u);
}

TEST_F(PanelWindow, ClicksOnAScaledFuelCockReachTheLabelUnderThePointer) {
    const TempFolder folder("window-click");
    // The fuel cock at (20, 10), 180 x 184 of its own, at three sizes.
    const struct {
        const char* size;
        double kx, ky;
    } sizes[] = {{"90", 0.5, 0.5}, {"360, 92", 2, 0.5}, {"270, 276", 1.5, 1.5}};
    // Label centres of its own: OFF, ALL, NOSE LEFT; and between labels.
    const struct {
        double x, y;
        uint32_t event;  // 0: none
    } points[] = {{86, 153, fuel_selector::settings[fuel_selector::off].event},
                  {86, 20, fuel_selector::settings[fuel_selector::all].event},
                  {25, 44, fuel_selector::settings[fuel_selector::nose_left].event},
                  {115, 20, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.size);
        auto drawn = draw(folder, std::string("[Window00]\nsize_mm=800,600\ngauge00=Brenik!fuel_selector, 20, 10, ") +
                                      size.size + "\n");
        for (const auto& point : points) {
            const int px = int(20 + point.x * size.kx), py = int(10 + point.y * size.ky);
            SCOPED_TRACE(testing::Message() << "window pixel (" << px << ", " << py << ")");
            const auto hit = bench::gauge_at(drawn->layout, px, py);
            ASSERT_TRUE(hit);
            EXPECT_LE(std::abs(hit->point.x - point.x), 1 / size.kx + 1);
            EXPECT_LE(std::abs(hit->point.y - point.y), 1 / size.ky + 1);
            bench::service_log().clear();
            const bench::ClickResult result = bench::click(drawn->layout.gauges[hit->gauge].gauge, hit->point);
            if (!point.event) {
                EXPECT_TRUE(result.events.empty());
                continue;
            }
            ASSERT_EQ(result.events.size(), 1u);
            EXPECT_EQ(result.events[0].event_id, point.event);
        }
        EXPECT_FALSE(bench::gauge_at(drawn->layout, 19, 10)) << "left of the gauge";
        EXPECT_FALSE(bench::gauge_at(drawn->layout, int(20 + 180 * size.kx), 10)) << "right of the gauge";
    }
}

}  // namespace
