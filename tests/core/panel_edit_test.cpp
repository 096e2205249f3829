// Placing gauges by editing a panel.cfg: each row one way designers write
// their lines, the edit changing the numbers of that line and no other byte;
// what cannot be edited is refused with the line named; saving keeps the old
// file as .bak.
#include "bench/core/panel_edit.h"

#include "tests/core/errors_and_folders.h"

namespace {

using bench::GaugeNumbers;

const std::string head = "[Window00]\nsize_mm=800,600\n";  // the gauge line is line 3

// Both texts are whole files, so one comparison also catches a byte changed outside the edited
// line.
struct Case {
    const char* what;
    std::string before;  // the whole file
    int line;
    // A width or height left out of the initializer means no size is given, and the size on the
    // line stays: the first case gives only x and y and 156, 156 survives.
    GaugeNumbers numbers;
    std::string after;
};

// A size the line lacks goes in right after Y, ahead of any PARAM and in the line's own spacing:
// "10, 20, param" with 60 and 50 becomes "10, 20, 60, 50, param", while "10,20" with 50 and 40
// becomes "10,20,50,40". A number is rewritten only when its value differs, so 010 stays for x =
// 10 while 20.0 gives way to 21.
TEST(PanelEdit, ChangesOnlyTheNumbersOfTheLineEdited) {
    const Case cases[] = {
        {"a plain line", head + "gauge00=Brenik!Airspeed, 10, 20, 156, 156\n", 3, {.x = 30, .y = 40},
         head + "gauge00=Brenik!Airspeed, 30, 40, 156, 156\n"},
        {"CRLF, every line", "[Window00]\r\nsize_mm=800,600\r\ngauge00=Brenik!Airspeed, 10, 20\r\ngauge01=Brenik!fuel0, 1, 2\r\n", 3,
         {.x = 11, .y = 20}, "[Window00]\r\nsize_mm=800,600\r\ngauge00=Brenik!Airspeed, 11, 20\r\ngauge01=Brenik!fuel0, 1, 2\r\n"},
        {"a byte-order mark, the gauge on line 2", "\xEF\xBB\xBF[Window00]\ngauge00=Brenik!Airspeed,10,20\n", 2, {.x = -5, .y = 20},
         "\xEF\xBB\xBF[Window00]\ngauge00=Brenik!Airspeed,-5,20\n"},
        {"a comment after the numbers", head + "gauge00=Brenik!Airspeed,  10,  20   // left ; of the panel, 1, 2\n", 3,
         {.x = 100, .y = 200}, head + "gauge00=Brenik!Airspeed,  100,  200   // left ; of the panel, 1, 2\n"},
        {"a ; comment", head + "gauge00=Brenik!Airspeed, 10, 20 ;x\n", 3, {.x = 10, .y = 21},
         head + "gauge00=Brenik!Airspeed, 10, 21 ;x\n"},
        {"tabs and odd spacing, any case", head + "GAUGE00 =\tBrenik!Airspeed\t,\t10\t,20 , 156,156\n", 3,
         {.x = 12, .y = 22, .width = 78, .height = 78}, head + "GAUGE00 =\tBrenik!Airspeed\t,\t12\t,22 , 78,78\n"},
        {"PARAM after the numbers", head + "gauge00=Brenik!fuel0, 10, 20, 120, 120, some param, 7\n", 3,
         {.x = 10, .y = 20, .width = 60, .height = 60}, head + "gauge00=Brenik!fuel0, 10, 20, 60, 60, some param, 7\n"},
        {"PARAM after Y, a size added before it", head + "gauge00=Brenik!fuel0, 10, 20, param\n", 3,
         {.x = 10, .y = 20, .width = 60, .height = 50}, head + "gauge00=Brenik!fuel0, 10, 20, 60, 50, param\n"},
        {"a line with W only, moved: W stays alone", head + "gauge00=Brenik!fuel0, 10, 20, 120 // w\n", 3, {.x = 15, .y = 25},
         head + "gauge00=Brenik!fuel0, 15, 25, 120 // w\n"},
        {"a line with W only, given H", head + "gauge00=Brenik!fuel0, 10, 20, 120 // w\n", 3,
         {.x = 10, .y = 20, .width = 120, .height = 90}, head + "gauge00=Brenik!fuel0, 10, 20, 120, 90 // w\n"},
        {"no size, given both, no blanks", head + "gauge00=Brenik!fuel0,10,20\n", 3, {.x = 10, .y = 20, .width = 50, .height = 40},
         head + "gauge00=Brenik!fuel0,10,20,50,40\n"},
        {"a number whose value stays keeps its text", head + "gauge00=Brenik!fuel0, 010, 20.0, 120\n", 3,
         {.x = 10, .y = 21, .width = 120}, head + "gauge00=Brenik!fuel0, 010, 21, 120\n"},
        {"fractions, three decimals", head + "gauge00=Brenik!fuel0, 10, 20\n", 3, {.x = 10.5, .y = 1.0 / 3},
         head + "gauge00=Brenik!fuel0, 10.5, 0.333\n"},
        {"a module path and a gauge name with spaces", head + "gauge00=../Other Plane/Timepieces!Big Clock, 1, 2, 3, 4\n", 3,
         {.x = 5, .y = 6, .width = 7, .height = 8}, head + "gauge00=../Other Plane/Timepieces!Big Clock, 5, 6, 7, 8\n"},
        {"Latin-1 bytes, unknown keys, the last line without its end",
         "; Fl\xfcgel\n[Window00]\nident=PANEL\ngauge00=Brenik!fuel0, 1, 2", 4, {.x = 3, .y = 2},
         "; Fl\xfcgel\n[Window00]\nident=PANEL\ngauge00=Brenik!fuel0, 3, 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edits are a list of line and numbers; each case here passes a list of one.
        EXPECT_EQ(bench::edit_gauge_lines(c.before, "panel.cfg", {{c.line, c.numbers}}), c.after);
    }
}

// The edited text is checked in two ways: parsed again, to compare the numbers, and then walked
// line by line beside the old text, to see that the other lines kept their bytes.
TEST(PanelEdit, EditsSeveralLinesAtOnceAndTheShippedExampleReadsBack) {
    const std::string path = BRENIK_SOURCE_DIR "/docs/designer/panel.cfg";
    const std::string before = bench::read_file(path, "panel.cfg");
    const bench::PanelCfg cfg = bench::parse_panel_cfg(before, path);
    std::vector<bench::LineEdit> edits;
    for (const bench::GaugeLine& gauge : cfg.windows.at(0).gauges) {
        // Starting from the parsed numbers carries the size along, so the width and height
        // comparisons below hold although only x and y are changed.
        GaugeNumbers numbers = bench::numbers_of(gauge);
        // The steps differ in size and sign, so X and Y taken for each other would show.
        numbers.x += 1, numbers.y -= 2;
        edits.push_back({gauge.line, numbers});
    }
    const std::string after = bench::edit_gauge_lines(before, path, edits);
    const bench::PanelCfg again = bench::parse_panel_cfg(after, path);
    // An ASSERT, because the loop below indexes the new gauges by the old count and would run past
    // the end if one were lost.
    ASSERT_EQ(again.windows.at(0).gauges.size(), cfg.windows[0].gauges.size());
    for (size_t i = 0; i < cfg.windows[0].gauges.size(); ++i) {
        EXPECT_EQ(again.windows[0].gauges[i].x, cfg.windows[0].gauges[i].x + 1);
        EXPECT_EQ(again.windows[0].gauges[i].y, cfg.windows[0].gauges[i].y - 2);
        EXPECT_EQ(again.windows[0].gauges[i].width, cfg.windows[0].gauges[i].width);
        EXPECT_EQ(again.windows[0].gauges[i].height, cfg.windows[0].gauges[i].height);
    }
    // Same number of findings: the edit gave the parser nothing new to complain of.
    EXPECT_EQ(again.findings.size(), cfg.findings.size());
    // Line by line: only the gauge lines differ, and each by its numbers only.
    size_t a = 0, b = 0;
    // Counted from 1 to match the line numbers the parser gave the edits.
    int line = 1;
    while (a < before.size() && b < after.size()) {
        // On a last line without \n, find gives npos, and substr then takes the rest of the text.
        const size_t ea = before.find('\n', a), eb = after.find('\n', b);
        const std::string old_line = before.substr(a, ea - a), new_line = after.substr(b, eb - b);
        const bool edited = std::any_of(edits.begin(), edits.end(), [&](const bench::LineEdit& e) { return e.line == line; });
        if (edited) {
            // Compares what stands before the first comma, the key with the module and gauge name.
            // What follows may differ, and its values were checked above by parsing again.
            EXPECT_EQ(new_line.substr(0, new_line.find(',')), old_line.substr(0, old_line.find(','))) << line;
        } else {
            EXPECT_EQ(new_line, old_line) << "line " << line;
        }
        // This has to come before the step to the next line: npos + 1 wraps to 0, and the walk
        // would start over from the top.
        if (ea == std::string::npos || eb == std::string::npos) break;
        a = ea + 1, b = eb + 1, ++line;
    }
}

// Each refusal is a thrown error, checked against its text. The first four rows expect the file
// name and line in front of the reason, the others give just the reason.
TEST(PanelEdit, RefusesWhatItCannotEditNamingTheLine) {
    struct Refused {
        std::string file;
        int line;
        GaugeNumbers numbers;
        std::string said;
    };
    const Refused cases[] = {
        {head + "gauge00=Brenik!fuel0, 1, 2\n", 2, {.x = 1, .y = 2}, "panel.cfg:2: is not a gauge line"},
        {head + "//gauge00=Brenik!fuel0, 1, 2\n", 3, {.x = 1, .y = 2}, "panel.cfg:3: is not a gauge line"},
        {head + "gauge00=Brenik!fuel0, 1, 2\ngauge00=Brenik!fuel1, 1, 2\n", 4, {.x = 1, .y = 2}, "panel.cfg:4: is not a gauge line"},
        {head + "gauge00=Brenik!fuel0, 1, 2\n", 9, {.x = 1, .y = 2}, "panel.cfg:9: is not a gauge line"},
        {head + "gauge00=Brenik!fuel0, 1, 2\n", 3, {.x = 1, .y = 2, .width = 0, .height = 5}, "must be more than 0"},
        {head + "gauge00=Brenik!fuel0, 1, 2\n", 3, {.x = 2e6, .y = 2}, "2000000 is out of range"},
        {head + "gauge00=Brenik!fuel0, 1, 2\n", 3, {.x = 1, .y = 2, .width = {}, .height = 5}, "give W before H"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.said);
        // The edit is wrapped in a lambda so that it runs inside throws_error, which can then see
        // the exception.
        EXPECT_TRUE(throws_error([&] { bench::edit_gauge_lines(c.file, "panel.cfg", {{c.line, c.numbers}}); }, c.said));
    }
}

TEST(PanelEdit, ReadsTheNumbersThePlaceCommandTakes) {
    EXPECT_EQ(bench::read_numbers("10,20"), (GaugeNumbers{.x = 10, .y = 20}));
    // Blanks around a number, a minus sign and a fraction are accepted, and three numbers set the
    // width but leave the height empty.
    EXPECT_EQ(bench::read_numbers(" 10 , -20.5, 30 "), (GaugeNumbers{.x = 10, .y = -20.5, .width = 30}));
    EXPECT_EQ(bench::read_numbers("1,2,3,4"), (GaugeNumbers{.x = 1, .y = 2, .width = 3, .height = 4}));
    // One number is too few and five are too many; a word, a hex number, an empty field and an
    // empty text are refused with the same sentence, which shows the forms that work.
    for (const char* wrong : {"10", "1,2,3,4,5", "1,x", "0x10,2", "1,,2", ""})
        EXPECT_TRUE(throws_error([&] { bench::read_numbers(wrong); }, "write X,Y or X,Y,W or X,Y,W,H")) << wrong;
}

TEST(PanelEdit, SavingKeepsTheOldFileAsBak) {
    // A folder of its own makes the exact count of entries at the end possible.
    const TempFolder folder("panel-edit");
    const std::string path = folder.path + "/panel.cfg";
    // The first two lines end in \n and the gauge line in \r\n, so the saved file also shows that
    // mixed line ends come through.
    const std::string old_bytes = head + "gauge00=Brenik!fuel0, 1, 2\r\n";
    write_file(path, old_bytes);
    // Y is already 2, so the only change is 1 to 5.
    const std::string new_bytes = bench::edit_gauge_lines(old_bytes, path, {{3, {.x = 5, .y = 2}}});
    bench::replace_keeping_backup(path, old_bytes, new_bytes);
    EXPECT_EQ(bench::read_file(path, "panel.cfg"), head + "gauge00=Brenik!fuel0, 5, 2\r\n");
    EXPECT_EQ(bench::read_file(path + ".bak", "backup"), old_bytes);
    // The two entries are panel.cfg and panel.cfg.bak; a default directory_iterator is the end of
    // the walk.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator()), 2)
        << "no temporary file is left";
}

}  // namespace
