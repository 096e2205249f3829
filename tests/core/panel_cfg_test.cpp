// Reading panel.cfg files as designers write them: each row one quirk of the
// format, the file read back as a one-line summary of its windows, gauge lines
// and findings.
#include "bench/core/panel_cfg.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/core/errors_and_folders.h"

namespace {

// "Window00 "Title" bg=panel.bmp mm=100,80 px=512,512 rgb=0A0B0C; gauge00@3 M!G 1,2,3,4 |param|"
// for each window, then "!" and each finding as LINE:W or LINE:E.
std::string summary(const bench::PanelCfg& cfg) {
    // The rows compare this text exactly, so a field shows up only when the parser set it. An
    // optional value that is missing prints nothing at all, which lets a row prove that a bad size
    // or colour was dropped and not replaced by a default.
    std::ostringstream text;
    // Empty before the first window and " / " from then on, so a file with two windows reads
    // "Window00 / Window01" with no separator at either end.
    const char* between = "";
    for (const bench::WindowSection& window : cfg.windows) {
        text << between << window.section;
        between = " / ";
        if (!window.title.empty()) text << " \"" << window.title << "\"";
        // background() gives a pointer that is null when the section names no usable picture. The
        // parser's choice among several keys shows here: with file=panel.bmp on an earlier line
        // than file_1024=panel_1024.bmp, the value printed is panel_1024.bmp.
        if (const bench::KeyValue* background = window.background()) text << " bg=" << background->value;
        // size_mm may hold a width alone: size_mm=640 prints " mm=640", while size_mm=640,480
        // prints " mm=640,480".
        if (window.size_mm) {
            text << " mm=" << window.size_mm->width;
            if (window.size_mm->height) text << "," << *window.size_mm->height;
        }
        if (window.pixel_size) text << " px=" << window.pixel_size->width << "," << *window.pixel_size->height;
        if (window.background_colour) {
            // " rgb=" and six hex digits take 11 characters and the closing NUL a twelfth, so 16
            // are enough. The %06X keeps leading zeros: Background_color=1,2,3 is held as 0x010203
            // and prints as 010203.
            char rgb[16];
            std::snprintf(rgb, sizeof rgb, " rgb=%06X", *window.background_colour);
            text << rgb;
        }
        for (const bench::GaugeLine& g : window.gauges) {
            // The number after @ is the gauge's line in the file, counted from 1 with blank and
            // comment lines included, so each expected summary also checks that the parser keeps
            // its line count through skipped lines and CRLF ends.
            text << "; " << g.key << "@" << g.line << " " << g.module_path << "!" << g.gauge << " " << g.x << "," << g.y;
            // Width, height and free text are independent of each other. "0, 0, ./Sound/cfg.ini,
            // loud" has no width or height, and everything from the third field on, its comma
            // included, comes out as |./Sound/cfg.ini, loud|. "-4, 10.5, 78" prints a width and no
            // height.
            if (g.width) text << "," << *g.width;
            if (g.height) text << "," << *g.height;
            if (!g.param.empty()) text << " |" << g.param << "|";
        }
    }
    // Printed only when there is something to report, so a row whose summary has no "!" also
    // asserts that the parser found nothing to complain about.
    if (!cfg.findings.empty()) text << " !";
    // Findings are printed in the order the parser holds them, so a row fixes their order as well
    // as their lines and severities. Whatever is not an error counts as a warning here.
    for (const bench::Finding& f : cfg.findings)
        text << " " << f.line << (f.severity == bench::Severity::error ? ":E" : ":W");
    return text.str();
}

// An aggregate filled by position: a new row gives its quirk, the file's text and the exact
// summary, in that order.
struct Row {
    const char* quirk;
    const char* text;
    const char* summary;
    // The default lets a row stop after three values when its summary already says everything.
    // Rows with findings use it to pin down the wording too.
    const char* said = "";  // in the findings' text
};

const Row rows[] = {
    {"a plain window", "[Window00]\nsize_mm=640,480\ngauge00=Brenik!Airspeed, 10, 20, 156, 156\n",
     "Window00 mm=640,480; gauge00@3 Brenik!Airspeed 10,20,156,156"},
    {"names in any case", "[WINDOW00]\nSIZE_MM=640\nGAUGE00=Brenik!Airspeed,1,2\n[window titles]\nwindow00=Main\n",
     "WINDOW00 \"Main\" mm=640; GAUGE00@3 Brenik!Airspeed 1,2"},
    {"comment lines, // and ;", "[Window00]\n//gauge00=Brenik!fuel0, 1, 2\n; gauge00=Brenik!fuel1, 1, 2\ngauge00=Brenik!fuel2, 3, 4\n",
     "Window00; gauge00@4 Brenik!fuel2 3,4"},
    {"comments after the value", "[Window00] // main\ngauge00=Brenik!brake, 5, 6 // left side\ngauge01=Brenik!oiltemp, 7, 8 ; right\n",
     "Window00; gauge00@2 Brenik!brake 5,6; gauge01@3 Brenik!oiltemp 7,8"},
    {"blank lines, tabs and spaces around = and ,",
     "\n  [ Window00 ]  \n\n\t gauge00 \t=\t Brenik!Radtemp ,\t1 ,  2\t,3 , 4   \n\n",
     "Window00; gauge00@4 Brenik!Radtemp 1,2,3,4"},
    {"CRLF line ends", "[Window00]\r\nsize_mm=100,50\r\n\r\ngauge00=Brenik!fuel0,1,2\r\n",
     "Window00 mm=100,50; gauge00@4 Brenik!fuel0 1,2"},
    {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[Window00]\ngauge00=Brenik!fuel0,1,2\n", "Window00; gauge00@2 Brenik!fuel0 1,2"},
    {"Latin-1 bytes in comments and titles",
     "; \xDC" "bersicht der Instrumente\n[Window Titles]\nWindow00=Tableau g\xE9n\xE9ral\n[Window00]\ngauge00=Brenik!fuel0,1,2 // f\xFCr\n",
     "Window00 \"Tableau g\xE9n\xE9ral\"; gauge00@5 Brenik!fuel0 1,2"},
    {"a module with a relative path", "[Window00]\ngauge00=../../Some Aircraft/Panel/DLLs/Navis!Nav1, 5, 6\n",
     "Window00; gauge00@2 ../../Some Aircraft/Panel/DLLs/Navis!Nav1 5,6"},
    {"a gauge name with spaces", "[Window00]\ngauge00=Twinmax!Throttle Quadrant, 3, 4, 50, 60\n",
     "Window00; gauge00@2 Twinmax!Throttle Quadrant 3,4,50,60"},
    {"free text after the numbers", "[Window00]\ngauge00=Sounder!Sound, 0,0,1,1,./Sound/ENG/Sound.ini\ngauge01=Other!Radio, 1,2,3,4,2\n",
     "Window00; gauge00@2 Sounder!Sound 0,0,1,1 |./Sound/ENG/Sound.ini|; gauge01@3 Other!Radio 1,2,3,4 |2|"},
    {"free text right after the position", "[Window00]\ngauge00=Sounder!Sound, 0, 0, ./Sound/cfg.ini, loud\n",
     "Window00; gauge00@2 Sounder!Sound 0,0 |./Sound/cfg.ini, loud|"},
    {"padded numbers and a width alone", "[Window00]\ngauge00=Brenik!fuel0, 349,  497 ,32,32\ngauge01=Brenik!fuel1, -4, 10.5, 78\n",
     "Window00; gauge00@2 Brenik!fuel0 349,497,32,32; gauge01@3 Brenik!fuel1 -4,10.5,78"},
    {"keys the bench does not read", "[Window00]\nwindowsize_ratio=1.0\nposition=7\nvisible=0\nident=MAIN_PANEL\nzorder=3\n"
     "window_size=0.5,0.3\nwindow_pos=0,0\ngauge00=Brenik!fuel0,1,2\n",
     "Window00; gauge00@9 Brenik!fuel0 1,2"},
    {"backgrounds: file_1024 before file, _night ignored",
     "[Window00]\nfile=panel.bmp\nfile_1024_night=night.bmp\nfile_1024=panel_1024.bmp\nfile_night=n.bmp\n[Window01]\nfile_night=n.bmp\nfile=Other.BMP\n",
     "Window00 bg=panel_1024.bmp / Window01 bg=Other.BMP"},
    {"a virtual-cockpit texture", "[Vcockpit01]\npixel_size=512,256\ntexture=$Panel\nBackground_color=1,2,3\ngauge00=Brenik!fuel0,1,2\n",
     "Vcockpit01 px=512,256 rgb=010203; gauge00@5 Brenik!fuel0 1,2"},
    {"sections and lines the bench does not read",
     "title=no section\n[Views]\ngauge00=Brenik!fuel0,1,2\n[Window00]\ngauge00=Brenik!fuel1,1,2\n[Window0A]\ngauge01=Brenik!fuel2,1,2\n",
     "Window00; gauge00@5 Brenik!fuel1 1,2 ! 1:W", "title= comes before any [section]; the simulator ignores it"},
    {"control characters in comments", "[Window00] ; \x01\x02\ngauge00=Brenik!fuel0,1,2 // \x07 bell\n",
     "Window00; gauge00@2 Brenik!fuel0 1,2"},
    // What the reader reports; a line it cannot read is left out, the rest read.
    {"a gauge key given twice", "[Window00]\ngauge00=Brenik!fuel0,1,2\ngauge00=Brenik!fuel1,3,4\n",
     "Window00; gauge00@2 Brenik!fuel0 1,2 ! 3:W", "only the first, line 2"},
    {"a gap in the gauge numbers", "[Window00]\ngauge00=Brenik!fuel0,1,2\ngauge02=Brenik!fuel1,3,4\ngauge03=Brenik!fuel2,3,4\n",
     "Window00; gauge00@2 Brenik!fuel0 1,2; gauge02@3 Brenik!fuel1 3,4; gauge03@4 Brenik!fuel2 3,4 ! 3:W", "gauge01 is missing"},
    {"numbering that starts late", "[Window00]\ngauge01=Brenik!fuel0,1,2\n", "Window00; gauge01@2 Brenik!fuel0 1,2 ! 2:W",
     "gauge00 is missing"},
    {"a gap in [Window Titles]", "[Window Titles]\nWindow00=Main\nWindow02=GPS\n[Window00]\n[Window02]\n",
     "Window00 \"Main\" / Window02 \"GPS\" ! 3:W", "Window01 is missing"},
    {"a title without its window", "[Window Titles]\nWindow00=Main\nWindow01=Radio\n[Window00]\n",
     "Window00 \"Main\" ! 3:W", "no [Window01] section"},
    {"a gauge key with one digit", "[Window00]\ngauge0=Brenik!fuel0,1,2\n", "Window00 ! 2:W",
     "gauge0 is never read: the simulator looks for gauge00; the line is left out"},
    {"gauge keys the simulator never looks up",
     "[Window00]\ngauge00001=Brenik!fuel0,1,2\ngauge01=Brenik!fuel1,1,2\ngauge_extra=Brenik!fuel2,1,2\n"
     "gauge123456=Brenik!fuel2,1,2\ngauge100=Brenik!fuel2,1,2\n",
     "Window00; gauge01@3 Brenik!fuel1 1,2; gauge100@6 Brenik!fuel2 1,2 ! 2:W 3:W 4:W 5:W 6:W",
     "gauge00001 is never read: the simulator looks for gauge01; the line is left out\n"
     "Some Aircraft/panel/panel.cfg:3: warning: [Window00]: gauge00 is missing"},
    {"a gauge key far beyond any other", "[Window00]\ngauge123456=Brenik!fuel2,1,2\n", "Window00 ! 2:W",
     "gauge123456 is never read: the simulator looks for gauge00, gauge01, ...; the line is left out"},
    {"where and whether the window opens", "[Window00]\nposition=9\nvisible=yes\n[Window01]\nposition=8\nvisible=0\n",
     "Window00 / Window01 ! 2:W 3:W",
     "position=9 cannot be read; write position=0 to 8, where the window opens on the screen (0 top left, 4 the "
     "centre, 8 bottom right)\nSome Aircraft/panel/panel.cfg:3: warning: visible=yes cannot be read; write visible=1"},
    {"a control character in a line", "[Window00]\ngauge00=Brenik!fuel0,\x01 1,2\ngauge01=Brenik!fuel1,1,2\n",
     "Window00; gauge01@3 Brenik!fuel1 1,2 ! 2:E 3:W",
     "panel.cfg:2:22: error: control character 0x01 is not text; remove it (is this a text file?); the line is left out"},
    // Found by fuzzing: a carriage return inside a line broke the finding in two.
    {"a carriage return inside a line", "[Window00\rgauge00=Brenik!fuel0,1,2\n[Window01]\n", "Window01 ! 1:E",
     "panel.cfg:1:10: error: control character 0x0D is not text"},
    {"a window named twice", "[Window00]\ngauge00=Brenik!fuel0,1,2\n[window00]\ngauge01=Brenik!fuel1,1,2\n",
     "Window00; gauge00@2 Brenik!fuel0 1,2 ! 3:W", "reads the first, line 1"},
    {"a key given twice", "[Window00]\nsize_mm=100,100\nSize_mm=200,200\n", "Window00 mm=100,100 ! 3:W", "the first, line 2"},
    {"a line without =", "[Window00]\nsize_mm 100\ngauge00=Brenik!fuel0,1,2\n", "Window00; gauge00@3 Brenik!fuel0 1,2 ! 2:W",
     "not KEY=VALUE"},
    {"too few fields", "[Window00]\ngauge00=Brenik!fuel0, 10\ngauge01=Brenik!fuel1\n", "Window00 ! 2:E 3:E",
     "needs a position X, Y"},
    {"a position that is not a number", "[Window00]\ngauge00=Brenik!fuel0, ten, 20\ngauge01=Brenik!fuel1, 10, , 5\n",
     "Window00 ! 2:E 3:E", "the X \"ten\" is not a number"},
    {"a mistyped size", "[Window00]\ngauge00=Brenik!fuel0, 1, 2, 3O, 30\ngauge01=Brenik!fuel1, 1, 2, 30, 0\n",
     "Window00 ! 2:E 3:E", "the width W \"3O\" is not a number"},
    {"numbers out of all reason", "[Window00]\ngauge00=Brenik!fuel0, 10000000000, 2\ngauge01=Brenik!fuel1, 1, 2, 3, 2000000\n",
     "Window00 ! 2:E 3:E", "the X \"10000000000\" is not a number within +-1000000"},
    {"no module or gauge name", "[Window00]\ngauge00=fuel0, 1, 2\ngauge01=Brenik!, 1, 2\ngauge02=!fuel0, 1, 2\n",
     "Window00 ! 2:E 3:E 4:E", "is not MODULE!GAUGE"},
    {"a section header without ]", "[Window00\ngauge00=Brenik!fuel0,1,2\n[Window01]\n", "Window01 ! 1:E",
     "\"[Window00\" opens a section but has no closing ]; write [Window00] (the simulator skips the line"},
    {"window sizes and colours that cannot be read",
     "[Window00]\nsize_mm=wide\npixel_size=512\nBackground_color=300,0,0\n[Window01]\nsize_mm=0,10\nBackground_color=1,2\n",
     "Window00 / Window01 ! 2:E 3:E 4:E 6:E 7:E", "write size_mm=W,H"},
};

TEST(PanelCfg, ReadsEachQuirkOfTheFormat) {
    for (const Row& row : rows) {
        // Every row goes through the same assertions, so without the quirk's name in the trace a
        // failure would not say which row broke.
        SCOPED_TRACE(row.quirk);
        // The test writes no file at this path. It serves as the name the findings are reported
        // under and as the source of cfg.folder.
        const bench::PanelCfg cfg = bench::parse_panel_cfg(row.text, "Some Aircraft/panel/panel.cfg");
        EXPECT_EQ(summary(cfg), row.summary);
        std::string said;
        // All findings are joined with line breaks before the search, so one row can check two
        // neighbours at once. The gauge00001 row does so: its text runs from the end of the first
        // finding into the "gauge00 is missing" warning, and fails if another finding comes
        // between them.
        for (const bench::Finding& f : cfg.findings) said += bench::format(f, cfg.path) + "\n";
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        // The folder is the path without its file name, with the final slash kept, so a picture's
        // name can be appended to it directly.
        EXPECT_EQ(cfg.folder, "Some Aircraft/panel/");
    }
}

TEST(PanelCfg, FindingsNameTheFileAndLine) {
    const bench::PanelCfg cfg = bench::parse_panel_cfg("[Window00]\n\ngauge00=Brenik!fuel0, x, 1\n", "dir/panel.cfg");
    // A fatal check, since the lines below index findings[0], which must not happen on an empty
    // list.
    ASSERT_EQ(cfg.findings.size(), 1u);
    EXPECT_EQ(bench::format(cfg.findings[0], cfg.path),
              "dir/panel.cfg:3: error: gauge00: the X \"x\" is not a number within +-1000000; write gauge00=MODULE!GAUGE, X, Y[, W[, H]]");
    EXPECT_TRUE(cfg.has_errors());
}

TEST(PanelCfg, PicksAWindowByNameNumberOrTitle) {
    const bench::PanelCfg cfg = bench::parse_panel_cfg(
        "[Window Titles]\nWindow00=Main Panel\nWindow01=Radio\n[VCockpit01]\n[Window00]\n[Window01]\n", "panel.cfg");
    const struct {
        const char* name;
        const char* section;
    } picks[] = {{"", "Window00"},        {"window01", "Window01"}, {"1", "Window01"},
                 {"VCOCKPIT01", "VCockpit01"}, {"main panel", "Window00"}, {"00", "Window00"}};
    // Names and titles match in any case, and the section comes back as the file spells it:
    // "VCOCKPIT01" gives VCockpit01. A bare number means a Window section, so "1" picks Window01
    // although VCockpit01 stands earlier in the file.
    for (const auto& pick : picks) EXPECT_EQ(bench::pick_window(cfg, pick.name).section, pick.section) << pick.name;
    try {
        bench::pick_window(cfg, "Window05");
        ADD_FAILURE() << "Window05 picked";
    } catch (const bench::Error& error) {
        // The whole message is compared, where throws_error would only look for a part of it. That
        // fixes the list of choices: file order, with a title in brackets only for windows that
        // have one.
        EXPECT_STREQ(error.what(),
                     "panel.cfg: has no window \"Window05\"; it has VCockpit01, Window00 (Main Panel), Window01 (Radio)");
    }
}

TEST(PanelCfg, FilesThatAreNoPanelCfgAreRefusedWithWhatToGive) {
    const TempFolder folder("cfg-files");
    const std::string missing = folder.path + "/none.cfg";
    // The length 10 has to be given because the literal contains NUL bytes: without it the string
    // would end before the first one, after three bytes.
    write_file(folder.path + "/binary.cfg", std::string("MZ\x90\0\3\0\0\0\4\0", 10) + std::string(64, '\x01'));
    write_file(folder.path + "/empty.cfg", "; nothing here\n[Views]\neye=1\n");
    std::string utf16 = "\xFF\xFE";
    // The braces matter: they build a string of two characters, the letter and a zero byte, which
    // is how UTF-16 little-endian stores ASCII. With parentheses the same arguments would mean a
    // count and a fill character.
    for (char c : std::string("[Window00]\r\ngauge00=Brenik!fuel0,1,2\r\n")) utf16 += std::string{c, '\0'};
    write_file(folder.path + "/utf16.cfg", utf16);
    // The same text without its two-byte mark, so the encoding has to be recognised from the bytes
    // themselves.
    write_file(folder.path + "/utf16-unmarked.cfg", utf16.substr(2));
    // In the rows above, an unclosed header is a finding and the next window is still read. Here
    // no other window is left, so the same fault becomes the reason for refusing the file.
    write_file(folder.path + "/unclosed.cfg", "// the only window\n[Window00\ngauge00=Brenik!fuel0,1,2\n");
    const struct {
        std::string path;
        const char* said;
    } cases[] = {
        {missing, "none.cfg: no such file"},
        {folder.path, ": is a folder; give the panel.cfg inside it"},
        {folder.path + "/binary.cfg", "binary.cfg: is not a text file"},
        {folder.path + "/empty.cfg", "empty.cfg: declares no window"},
        {folder.path + "/utf16.cfg", "utf16.cfg: is saved as UTF-16; save it as ANSI or UTF-8"},
        {folder.path + "/utf16-unmarked.cfg", "utf16-unmarked.cfg: is saved as UTF-16; save it as ANSI or UTF-8"},
        {folder.path + "/unclosed.cfg",
         "unclosed.cfg:2: \"[Window00\" opens a section but has no closing ]; write [Window00] (the simulator skips "
         "the line, and the keys after it belong to no section it reads); so the file declares no window"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(throws_error([&] { bench::read_panel_cfg(c.path); }, c.said)) << c.path;
    }
}

// A NUL byte in a line leaves that line out, with where it is; the file is
// still a panel.cfg.
TEST(PanelCfg, ANulByteIsAFindingOfItsLine) {
    const bench::PanelCfg cfg = bench::panel_cfg_from_bytes(
        std::string("[Window00]\ngauge00=Brenik!fuel0,1\0,2\ngauge01=Brenik!fuel1,1,2 ; \0\n", 63), "p.cfg");
    ASSERT_EQ(cfg.windows.size(), 1u);
    ASSERT_EQ(cfg.windows[0].gauges.size(), 1u);
    EXPECT_EQ(cfg.windows[0].gauges[0].key, "gauge01");
    // The number of findings is left open: dropping the gauge00 line also leaves a gap in the
    // numbering, which is a finding of its own. Only the first one is checked below.
    ASSERT_FALSE(cfg.findings.empty());
    // The column counts from 1: "gauge00=" is 8 bytes, "Brenik!fuel0" 12 and ",1" 2, so the NUL
    // after these 22 is at column 23.
    EXPECT_EQ(bench::format(cfg.findings[0], cfg.path),
              "p.cfg:2:23: error: a NUL byte (0x00) is not text; remove it (is this a text file?); the line is left out");
}

// Read in time linear in its size: the duplicate checks look names up, never
// going through every line before.
TEST(PanelCfg, TwentyThousandGaugeLinesAreReadAtOnce) {
    std::string text = "[Window00]\nsize_mm=1000,1000\n";
    // The keys run from gauge100 to gauge20099, all different, so a duplicate check that went
    // through the earlier lines would make about 200 million comparisons.
    for (int n = 0; n < 20000; ++n) text += "gauge" + std::to_string(100 + n) + "=Brenik!fuel0, " + std::to_string(n % 900) + ", 5\n";
    text += "gauge150=Brenik!fuel1, 1, 2\n";
    // The clock starts after the text is built, so only the parsing is timed. A steady clock is
    // not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    const bench::PanelCfg cfg = bench::parse_panel_cfg(text, "p.cfg");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(cfg.windows.at(0).gauges.size(), 20000u);
    EXPECT_LT(seconds, 1.0) << "a line at a time, not the lines before it too";
    // The hundred missing numbers before gauge100 make one finding, not a hundred. It comes first,
    // which is why the duplicate is looked for at index 1.
    ASSERT_EQ(cfg.findings.size(), 2u) << "the gap before gauge100 and the second gauge150";
    EXPECT_TRUE(contains(cfg.findings[1].text, "gauge150 is given twice")) << cfg.findings[1].text;
}

}  // namespace
