// The place command: one gauge line's numbers set, every other byte of the
// file kept, the old file kept as .bak, what changed and what the lint finds
// on the line printed; wrong arguments named.
#include "tests/kit.h"
#include "tests/panel_files.h"
#include "tests/test_module.h"

namespace {

using PlaceCommand = ModuleTest;

// Binary mode keeps the carriage returns; in text mode Windows would drop them and a changed line
// ending would pass unseen. A file that cannot be opened reads as an empty string.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each step runs on the file the one before it left, so their order is part of the test: after is
// the whole file at that point, and the .bak holds the file of one step earlier.
TEST_F(PlaceCommand, SetsOneLinesNumbersKeepingEverythingElseAndTheOldFile) {
    const TempFolder folder("place");
    const std::string cfg = folder.path + "/panel.cfg";
    const std::string before =
        "\xEF\xBB\xBF// a panel\r\n[Window00]\r\nsize_mm=400,300\r\n"
        "GAUGE00=Brenik!fuel0,\t10, 20 , 120   // left\r\ngauge01=Brenik!oiltemp, 200, 20\r\n"
        "[VCockpit01]\r\nsize_mm=256,128\r\ngauge00=Brenik!fuel0, 0, 0\r\n";
    write_file(cfg, before);
    const std::string module = module_path();
    struct Step {
        std::vector<std::string> args;
        std::string after;  // the whole file
        std::string said;
    };
    const std::string head = "\xEF\xBB\xBF// a panel\r\n[Window00]\r\nsize_mm=400,300\r\n";
    const std::string vcockpit = "[VCockpit01]\r\nsize_mm=256,128\r\n";
    // Two numbers leave a line's width alone, so 30,40 keeps the 120. After the second step
    // gauge00 covers 30 to 150 by 40 to 160 and gauge01 100 to 220 by 20 to 140, which share 50 x
    // 100.
    const Step steps[] = {
        {{"place", module, "--cfg", cfg, "gauge00", "30,40"},
         head + "GAUGE00=Brenik!fuel0,\t30, 40 , 120   // left\r\ngauge01=Brenik!oiltemp, 200, 20\r\n" + vcockpit +
             "gauge00=Brenik!fuel0, 0, 0\r\n",
         cfg + ":4: GAUGE00 (Brenik!fuel0): 10, 20, 120 -> 30, 40, 120\n" + cfg + ".bak: the file as it was\n" + cfg +
             ":4: no finding\n"},
        // A size added where the line has none; the lint's word on it.
        {{"place", module, "--cfg", cfg, "Gauge01", "100,20,120,120"},
         head + "GAUGE00=Brenik!fuel0,\t30, 40 , 120   // left\r\ngauge01=Brenik!oiltemp, 100, 20, 120, 120\r\n" + vcockpit +
             "gauge00=Brenik!fuel0, 0, 0\r\n",
         cfg + ":5: gauge01 (Brenik!oiltemp): 200, 20 -> 100, 20, 120, 120\n" + cfg + ".bak: the file as it was\n" + cfg +
             ":5: warning: gauge01 (oiltemp) overlaps GAUGE00 (fuel0) of line 4 by 50 x 100\n"},
        // Another window's line of the same key.
        {{"place", module, "--cfg", cfg, "--window", "VCockpit01", "gauge00", "5,6"},
         head + "GAUGE00=Brenik!fuel0,\t30, 40 , 120   // left\r\ngauge01=Brenik!oiltemp, 100, 20, 120, 120\r\n" + vcockpit +
             "gauge00=Brenik!fuel0, 5, 6\r\n",
         cfg + ":8: gauge00 (Brenik!fuel0): 0, 0 -> 5, 6\n"},
    };
    std::string last = before;
    for (const Step& step : steps) {
        // The sixth argument is the new position in the first two steps and the window in the
        // third; a step with fewer arguments would read past the end.
        SCOPED_TRACE(step.args[5]);
        std::string out, err;
        EXPECT_EQ(run_gaugebench(step.args, &out, &err), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_TRUE(out.starts_with(step.said)) << out;
        EXPECT_EQ(read_bytes(cfg), step.after);
        EXPECT_EQ(read_bytes(cfg + ".bak"), last) << "the file as it was before this step";
        last = step.after;
    }
    // The same numbers again: nothing written.
    std::string out;
    EXPECT_EQ(run_gaugebench({"place", module, "--cfg", cfg, "gauge00", "30,40"}, &out), 0);
    EXPECT_TRUE(contains(out, "already at 30, 40, 120; the file is left as it is")) << out;
    // A write here would have replaced the .bak with the file after the third step; it must still
    // hold the one after the second.
    EXPECT_EQ(read_bytes(cfg + ".bak"), steps[1].after);
}

TEST_F(PlaceCommand, NamesWhatIsWrongAndChangesNothing) {
    const TempFolder folder("place-wrong");
    const std::string cfg = folder.path + "/panel.cfg";
    const std::string bytes = "[Window00]\nsize_mm=400,300\ngauge00=Brenik!fuel0, 10, 20\n";
    write_file(cfg, bytes);
    const std::string module = module_path();
    // Code 2 is for arguments that are malformed or lacking, 1 for well-formed ones that cannot be
    // carried out: "1" is no position, while "1,2,0" reads well and fails on its width of 0.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string said;
    } cases[] = {
        {{"place", module, "--cfg", cfg, "gauge03", "1,2"}, 1,
         "[Window00] has no gauge line \"gauge03\"; its gauge lines are gauge00 (fuel0)"},
        {{"place", module, "--cfg", cfg, "gauge00", "1"}, 2, "\"1\": write X,Y or X,Y,W or X,Y,W,H"},
        {{"place", module, "--cfg", cfg, "gauge00", "1,2,0"}, 1, "panel.cfg:3: a width or height must be more than 0"},
        {{"place", module, "--cfg", cfg, "gauge00", "1,2", "--window", "Window05"}, 1, "has no window \"Window05\""},
        {{"place", module, "gauge00", "1,2"}, 2, "--cfg is required"},
        {{"place", folder.path + "/none.gau", "--cfg", cfg, "gauge00", "1,2"}, 1, "none.gau"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::string err;
        EXPECT_EQ(run_gaugebench(c.args, nullptr, &err), c.code) << err;
        EXPECT_TRUE(contains(err, c.said)) << err;
        EXPECT_EQ(read_bytes(cfg), bytes);
        // With no .bak either, the refusal has to come before the old file is set aside, not
        // after.
        EXPECT_FALSE(std::filesystem::exists(cfg + ".bak"));
    }
}

}  // namespace
