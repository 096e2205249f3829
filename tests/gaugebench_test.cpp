// gaugebench's clicks and errors, with made-up modules built beside the real one
// (tests/fixture_module.cpp): the "switch" gauge has one active area, the
// "rogue" gauge's routines call service entries no gauge may use, the "faulty"
// gauge's routines fault.
#include <windows.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "bench/front/cli.h"
#include "bench/front/window_keys.h"
#include "bench/sim/run.h"
#include "tests/kit.h"
#include "tests/test_module.h"

namespace {

using Gaugebench = ModuleTest;


// The function-local static loads the module on the first call and keeps it for the rest of the
// process, so the tests that call this share one set of gauges. A change made through a pointer
// from find_gauge is still there in the next test.
const bench::Module& fixture() {
    static bench::Module module = bench::load_module(beside_module("fixture_gauge.dll"));
    return module;
}

// This calls bench::click directly and compares two records of the same click: the result it
// returns and the global service log. The cases take points at the box's corners and one pixel
// outside each edge, so a bound that is off by one fails here.
TEST_F(Gaugebench, ClickCallsTheHandlerOfTheAreaHitWithThePointAndTheFlags) {
    GaugeHeader* gauge = bench::find_gauge(fixture(), "switch");
    struct Case {
        Point point;
        // Without a value, click passes the area's own flags. An explicit 0 is a value like any
        // other and has to reach the handler as 0, which the third case tries.
        std::optional<uint32_t> flags;
        bool hit;
    };
    // The area's box is (10, 20) 30 x 40: it covers x 10-39 and y 20-59.
    const Case cases[] = {
        {{10, 20}, std::nullopt, true}, {{39, 59}, 0x1u, true},        {{25, 40}, 0u, true},
        {{9, 20}, std::nullopt, false}, {{40, 20}, std::nullopt, false}, {{10, 19}, std::nullopt, false},
        {{10, 60}, std::nullopt, false}, {{-5, -5}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        // The log is global and keeps growing, so without this the events of an earlier hit would
        // be counted in the next case's sizes, and a miss would not find it empty.
        bench::service_log().clear();
        const bench::ClickResult result = bench::click(gauge, c.point, c.flags);
        const auto& events = bench::service_log().events;
        // A miss gives a null area and no event at all, so the handler was not called. The checks
        // further down read the hit, hence the continue.
        if (!c.hit) {
            EXPECT_EQ(result.area, nullptr);
            EXPECT_TRUE(events.empty());
            continue;
        }
        // ASSERT leaves the whole test at once, so the cases after a failing one are not run. The
        // one on the event count is needed because the lines after it index events 0 and 1.
        ASSERT_NE(result.area, nullptr);
        EXPECT_EQ(result.row, 2);
        const uint32_t flags = c.flags ? *c.flags : 0x20000000u;  // by default the area's own flags
        ASSERT_EQ(result.events.size(), 2u);
        EXPECT_EQ(result.events[0].event_id, 0x4242u);
        // The fixture's handler packs the point into one number, x * 1000 + y, so (39, 59) must
        // arrive as 39059 and swapped or shifted coordinates show up.
        EXPECT_EQ(result.events[0].value, uint32_t(c.point.x * 1000 + c.point.y)) << "the handler got the point";
        EXPECT_EQ(result.events[1].event_id, 0x4243u);
        EXPECT_EQ(result.events[1].value, flags);
        // The log holds the same two events and no more, so the result has left none out.
        EXPECT_EQ(events.size(), 2u);
    }
}

TEST_F(Gaugebench, ClickCommandPrintsEachKeyEventOrSaysNothingWasHit) {
    const std::string path = beside_module("fixture_gauge.dll");
    std::string out;
    // The point (12, 34) comes back packed as 12 * 1000 + 34 = 12034, and 0x5 is printed in
    // decimal. Ids are printed both ways: 0x4242 is 16962.
    EXPECT_EQ(run_gaugebench({"click", path, "switch", "12", "34", "--flags", "0x5"}, &out), 0);
    EXPECT_TRUE(contains(out, "key event 16962 (0x4242) value 12034")) << out;
    EXPECT_TRUE(contains(out, "key event 16963 (0x4243) value 5")) << out;
    // A click that hits nothing is an answer, not an error, so the exit code stays 0. The last
    // check needs out to hold this run's text alone, as the run before it did print key events.
    EXPECT_EQ(run_gaugebench({"click", path, "switch", "50", "34"}, &out), 0);
    EXPECT_TRUE(contains(out, "(50, 34) is outside every active mouse area")) << out;
    EXPECT_FALSE(contains(out, "key event")) << out;
}

// The rogue gauge's routines push arguments to entries that take none and
// would unbalance the stack on return; the bench comes back to its own frame.
TEST_F(Gaugebench, RoutineCallingAnUnexpectedServiceIsReportedNotFollowed) {
    // The needle is the second element of the gauge's chain. The cast is not checked, so the
    // fixture's chain must keep its needle at index 1.
    GaugeHeader* rogue = bench::find_gauge(fixture(), "rogue");
    auto* needle = reinterpret_cast<NeedleElement*>(bench::chain(rogue)[1]);
    // Three calls in a row, since a stack pointer or saved state left wrong by the first failure
    // may show only when the next call is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_TRUE(throws_error([&] { (void)bench::call_value_function(*needle); },
                                 "rogue: value function of needle 0x1100 called service entry 30"));
    }
    EXPECT_THROW(bench::click(rogue, {5, 5}), bench::Error);
    // The whole list is compared in order: 30 from each of the three needle calls, then 33 from
    // the mouse handler. An entry left in the log from before would fail it too.
    EXPECT_EQ(bench::service_log().unexpected, (std::vector<uint32_t>{30, 30, 30, 33}));
    // The bench carries on: a module routine called afterwards works as before.
    NeedleElement* airspeed = element_at<NeedleElement>("Airspeed", 1);
    // The value is put straight into the element's source, with no simulator variable in between.
    // 100 knots is 115.0779 mph, which the value function must return.
    airspeed->source.value = 100;
    EXPECT_DOUBLE_EQ(bench::call_value_function(*airspeed), 115.0779);

    const std::string path = beside_module("fixture_gauge.dll");
    std::string err;
    // The same failures through the command line: the error ends the command with code 1 and its
    // text goes to the error stream, where the direct calls above threw.
    EXPECT_EQ(run_gaugebench({"render", path, "rogue", "-o", beside_module("rogue.png")}, nullptr, &err), 1);
    EXPECT_TRUE(contains(err, "called service entry 30")) << err;
    EXPECT_EQ(run_gaugebench({"click", path, "rogue", "5", "5"}, nullptr, &err), 1);
    EXPECT_TRUE(contains(err, "mouse handler called service entry 33")) << err;
    // list goes on to the end and fails afterwards.
    std::string out;
    // For list the failure is part of the needle's own line on the normal output, and only the
    // exit code 1 marks the run as failed.
    EXPECT_EQ(run_gaugebench({"list", path}, &out), 1);
    EXPECT_TRUE(contains(out, "reads token 61 (airspeed, knots); FAILED: rogue: value function of needle 0x1100 called service entry 30"))
        << out;
    EXPECT_TRUE(contains(out, "mouse area   row 2: (0, 0) 156x156")) << out;
    // The log outlives the test, so the unexpected entries gathered here are removed before
    // another test can read them.
    bench::service_log().clear();
}

// A fault inside a module routine must become a bench::Error naming the gauge and the routine. Two
// kinds are tried, an access violation in the value function and a division by zero in the mouse
// handler.
TEST_F(Gaugebench, RoutineThatFaultsIsStoppedAndReported) {
    GaugeHeader* faulty = bench::find_gauge(fixture(), "faulty");
    auto* needle = reinterpret_cast<NeedleElement*>(bench::chain(faulty)[1]);
    // The second attempt shows that catching one fault leaves the bench able to catch the next.
    // The expected text stops at "0x" because the address depends on where things are loaded.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(throws_error([&] { (void)bench::call_value_function(*needle); },
                                 "faulty: value function of needle 0x1100 raised an access violation at 0x"));
    }
    EXPECT_TRUE(throws_error([&] { bench::click(faulty, {5, 5}); },
                             "faulty: mouse handler raised an integer division by zero"));
    NeedleElement* airspeed = element_at<NeedleElement>("Airspeed", 1);
    // A sound routine is called after the faults, as any damage to the bench's own state would
    // most likely show in the next ordinary call.
    airspeed->source.value = 100;
    EXPECT_DOUBLE_EQ(bench::call_value_function(*airspeed), 115.0779) << "the bench carries on";
    std::string err;
    std::string out;
    // check is expected to give 0 for rogue although render and click of the same gauge end with
    // 1, so a passing check does not show that a gauge's routines can be run.
    EXPECT_EQ(run_gaugebench({"check", beside_module("fixture_gauge.dll"), "rogue"}, &out), 0) << out;
    // A gauge with nothing to check is no pass.
    EXPECT_EQ(run_gaugebench({"check", beside_module("fixture_gauge.dll"), "switch"}, &out), 1);
    EXPECT_TRUE(contains(out, "switch: no needles or icons  MISS: nothing to check")) << out;
    EXPECT_TRUE(contains(out, "MISS: nothing to check: the gauges checked have no needles and no icons")) << out;
    EXPECT_EQ(run_gaugebench({"render", beside_module("fixture_gauge.dll"), "faulty", "-o", beside_module("faulty.png")}, nullptr, &err), 1);
    EXPECT_TRUE(contains(err, "raised an access violation")) << err;
}

// Each file here fails at a different stage of loading: not there, not a DLL, a program, the wrong
// machine, a missing export, or an export with the wrong contents. The message must tell them
// apart.
TEST_F(Gaugebench, ModulesThatCannotBeLoadedAreNamedWithTheFault) {
    // A text file, and a 64-bit DLL: a copy of the fixture marked for x86-64.
    const std::string text = beside_module("not_a_module.txt");
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before anything tries to load it.
    std::ofstream(text) << "not a module\n";
    const std::string wide = beside_module("fixture_x64.dll");
    {
        // Binary mode matters on Windows: in text mode line ends would be translated and a 0x1A
        // byte could end the reading early, giving a damaged copy.
        std::ifstream in(beside_module("fixture_gauge.dll"), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 0x100u);
        uint32_t pe = 0;
        // Offset 0x3c of a DLL's DOS header holds the offset of its PE header. The four bytes
        // there are the signature, and the two-byte machine field follows at pe + 4, low byte
        // first, so 0x64 then 0x86 reads as 0x8664.
        memcpy(&pe, bytes.data() + 0x3c, 4);
        bytes[pe + 4] = char(0x64);
        bytes[pe + 5] = char(0x86);
        std::ofstream(wide, std::ios::binary) << bytes;
    }
    char program[MAX_PATH];
    // The running test program is itself at hand as a file that is an executable but not a DLL.
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    struct Case {
        std::string path;
        std::string fault;
    };
    const Case cases[] = {
        {beside_module("no_such_module.gau"), "give the path of a built gauge module (.gau)"},
        {text, "not a Windows DLL"},
        {program, "a program, not a DLL"},
        {wide, "not a 32-bit x86 DLL (machine 0x8664)"},
        {beside_module("fixture_no_linkage.dll"), "does not export Linkage"},
        {beside_module("fixture_no_import.dll"), "does not export ImportTable"},
        {beside_module("fixture_bad_import.dll"), "ImportTable rows are not the panel-services row"},
        {beside_module("fixture_bad_linkage.dll"), "Linkage has module id 0x12, expected 0x13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // list and check must refuse a module alike, with code 1 and a message that gives the path
        // first and then the fault.
        for (const char* command : {"list", "check"}) {
            std::string err;
            EXPECT_EQ(run_gaugebench({command, c.path}, nullptr, &err), 1);
            EXPECT_TRUE(contains(err, c.path + ": ")) << err;
            EXPECT_TRUE(contains(err, c.fault)) << err;
        }
    }
}

// Leading zeros are decimal, not octal: 061 is 61, 08 is 8, 0130 is 130.
TEST_F(Gaugebench, IntegersAreDecimalOrHexWhateverTheirLeadingZeros) {
    const std::string png = beside_module("decimal_test.png");
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // Each case would come out differently if read as octal: 061 would be 49, 010 would be 8, 0130
    // would be 88, and 08 would not be a number. The needle cases must all end at the same angle,
    // since 115.08 mph is 100 knots; 0x82 is 130, so both clicks land on one point.
    const Case cases[] = {
        {{"render", module_path(), "Airspeed", "--set", "061=100", "-o", png}, "needle 0x1100 points at 267.3 deg"},
        {{"render", module_path(), "Airspeed", "--set", "0x3D=100", "-o", png}, "needle 0x1100 points at 267.3 deg"},
        // Blanks around the token and the value, as a values file takes them.
        {{"render", module_path(), "Airspeed", "--set", " 61 = 100 ", "-o", png}, "needle 0x1100 points at 267.3 deg"},
        {{"render", module_path(), "Airspeed", "--set", "61=\t115.08 mph", "-o", png}, "needle 0x1100 points at 267.3 deg"},
        {{"render", module_path(), "Airspeed", "--set", "08=1", "--updates", "010", "-o", png}, "after 10 updates"},
        {{"click", module_path(), "fuel_selector", "0130", "0040"}, "(130, 40) is in mouse area row 2"},
        {{"click", module_path(), "fuel_selector", "0x82", "+40"}, "(130, 40) is in mouse area row 2"},
    };
    for (const Case& c : cases) {
        // Every case must have at least five arguments, because indexes 3 and 4 are read without a
        // check.
        SCOPED_TRACE(c.args[3] + " " + c.args[4]);
        std::string out, err;
        EXPECT_EQ(run_gaugebench(c.args, &out, &err), 0) << err;
        EXPECT_TRUE(contains(out, c.said)) << out;
    }
    bench::service_log().clear();
}

// A wrong argument's line ends "(see gaugebench [COMMAND] --help)": that of
// the command the line names when there is one, and a help that exists.
void expect_help_pointer(const std::string& err, const std::vector<std::string>& args) {
    // The search runs from the end because the message may quote an argument that contains the
    // same text, while the pointer closes the line.
    const size_t at = err.rfind("(see ");
    // In a helper, ASSERT returns only from the helper, and the calling test goes on to its next
    // case.
    ASSERT_NE(at, std::string::npos) << err;
    // The 5 is the length of "(see ", so the pointer is the text between it and the closing
    // bracket.
    const std::string pointer = err.substr(at + 5, err.find(')', at) - at - 5);
    const std::string expected = !args.empty() && bench::is_command(args[0]) ? "gaugebench " + args[0] + " --help"
                                                                               : "gaugebench --help";
    EXPECT_EQ(pointer, expected) << err;
    // The loop below starts at 11, the length of "gaugebench ", so the prefix has to be there
    // before it is skipped.
    ASSERT_TRUE(pointer.starts_with("gaugebench ")) << err;
    std::vector<std::string> help;
    for (size_t from = 11; from < pointer.size();) {
        // After the last word find gives npos, which min turns into the end of the text. For
        // "gaugebench list --help" the words start at 11 and 16; then from passes the size and the
        // loop ends.
        const size_t space = std::min(pointer.find(' ', from), pointer.size());
        help.push_back(pointer.substr(from, space - from));
        from = space + 1;
    }
    std::string out;
    // The pointer is run as a command line, so the help it names has to exist and not just look
    // right.
    EXPECT_EQ(run_gaugebench(help, &out), 0) << pointer;
    EXPECT_TRUE(contains(out, "Usage: gaugebench")) << pointer;
}

// Each case gives an exit code and a piece of the message. The message must be a single line that
// repeats what the user wrote, so that the wrong argument can be found in a long command.
TEST_F(Gaugebench, WrongArgumentsAreNamedAndRefused) {
    struct Case {
        std::vector<std::string> args;
        // 2 is for a command line that is wrong in itself, 1 for a module, gauge or file that
        // fails when used. Arguments come first: replay without -o gives 2 even though its flight
        // file does not exist either.
        int code;
        std::string message;
    };
    const std::string path = module_path();
    const std::string png = beside_module("argument_test.png");
    // Several numbers are picked to look valid if cut to 32 bits or wrapped. 4294967436 is 2^32 +
    // 140 and would become x 140, 1099511627776 is 2^40 and would become flags 0, and
    // 18446744073709551616 is 2^64. -2147483649 is one below the smallest 32-bit integer.
    const Case cases[] = {
        {{"render", path, "Airspeeed", "-o", png}, 1, "no gauge named \"Airspeeed\"; its gauges are Airspeed"},
        {{"click", path, "nothing", "1", "1"}, 1, "no gauge named \"nothing\""},
        {{"render", path, "Airspeed", "--set", "61", "-o", png}, 2, "--set 61: write TOKEN=VALUE"},
        {{"render", path, "Airspeed", "--set", "speed=5", "-o", png}, 2, "--set speed=5: token \"speed\" is not an integer"},
        {{"render", path, "Airspeed", "--set", "61=fast", "-o", png}, 2, "--set 61=fast: value \"fast\" is not a number"},
        {{"render", path, "Airspeed", "--set", "61=", "-o", png}, 2, "--set 61=: value \"\" is not a number"},
        {{"render", path, "Airspeed", "--set", "0=5", "-o", png}, 2, "--set 0=5: token 0 is out of range"},
        {{"render", path, "Airspeed", "--scale", "0", "-o", png}, 2, "--scale 0"},
        {{"render", path, "Airspeed", "--updates", "many", "-o", png}, 2, "--updates \"many\" is not an integer"},
        {{"render", path, "Airspeed"}, 2, "-o FILE.png"},
        {{"render", path, "Airspeed", "--click", "5", "-o", png}, 2, "--click 5: write X,Y"},
        {{"click", path, "Airspeed", "x", "1"}, 2, "X \"x\" is not an integer"},
        {{"list", path, "--flags", "1"}, 2, "option --flags is not one list takes"},
        {{"list", path, "extra"}, 2, "unexpected argument \"extra\""},
        {{"click", path, "Airspeed", "1", "1", "--flags", "0x100000000"}, 2, "--flags 0x100000000 is out of range"},
        {{"view", path, "--set", "0x1_=5"}, 2, "--set 0x1_=5: token \"0x1_\" is not an integer"},
        {{"view", path, "--set", "0x100000000=5"}, 2, "--set 0x100000000=5: token 0x100000000 is out of range"},
        {{"view", path, "--zoom", "5"}, 2, "--zoom 5 is out of range: give 1 to 4"},
        {{"view", path, "--updates", "5"}, 2, "option --updates is not one view takes"},
        {{}, 2, "give a command"},
        {{"frobnicate", path}, 2, "unknown command \"frobnicate\""},
        {{"render", path, "Airspeed", "-o", beside_module("no_such_folder/x.png")}, 1, "cannot create the file"},
        {{"render", path, "oiltemp", "--set", "416=75 X", "-o", png}, 2,
         "--set 416=75 X: value \"75 X\": unit \"X\" is not one oil temperature (416) takes: R, C, F, K"},
        {{"panel", path, "--values", beside_module("no_such.values"), "-o", png}, 1, "no_such.values: cannot read"},
        {{"replay", path, "-o", png}, 2, "FLIGHT is required"},
        {{"replay", path, beside_module("no_such.csv"), "-o", png}, 1, "no_such.csv: cannot read this flight file"},
        {{"replay", path, beside_module("no_such.csv")}, 2, "give the folder for the frames with -o DIR"},
        {{"replay", path, beside_module("no_such.csv"), "-o", png, "--every", "0"}, 2, "--every 0 is out of range"},
        {{"render", path, "Airspeed", "--zero", "-o", png}, 2, "option --zero is not one render takes"},
        // Integers: decimal or 0x-hex only, range-checked, never wrapped.
        {{"render", path, "Airspeed", "--set", "18446744073709551616=5", "-o", png}, 2,
         "--set 18446744073709551616=5: token 18446744073709551616 is out of range: give 1 to 4294967295"},
        {{"render", path, "Airspeed", "--set", "0x=5", "-o", png}, 2, "token \"0x\" is not an integer"},
        {{"render", path, "Airspeed", "--set", "0o17=5", "-o", png}, 2, "token \"0o17\" is not an integer"},
        {{"render", path, "Airspeed", "--click", "4294967436,40", "-o", png}, 2,
         "--click 4294967436,40: x 4294967436 is out of range"},
        {{"click", path, "Airspeed", "1", "1", "--flags", "1099511627776"}, 2, "--flags 1099511627776 is out of range"},
        {{"click", path, "Airspeed", "-2147483649", "1"}, 2, "X -2147483649 is out of range"},
        {{"render", path, "Airspeed", "--updates", "10001", "-o", png}, 2, "--updates 10001 is out of range: give 0 to 10000"},
        // Single-valued options once; -o takes a file name, not the next option.
        {{"render", path, "Airspeed", "-o", png, "-o", beside_module("other.png")}, 2, "-o is given more than once"},
        {{"render", path, "Airspeed", "--scale", "2", "--scale", "3", "-o", png}, 2, "--scale is given more than once"},
        {{"click", path, "Airspeed", "1", "1", "--flags", "1", "--flags", "2"}, 2, "--flags is given more than once"},
        {{"render", path, "Airspeed", "-o", "--set", "61=100"}, 2, "-o --set: give the file to write after -o"},
        {{"render", path, "Airspeed", "--time-limit", "0", "-o", png}, 2, "--time-limit 0 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string err;
        EXPECT_EQ(run_gaugebench(c.args, nullptr, &err), c.code);
        EXPECT_TRUE(contains(err, c.message)) << err;
        // Exactly one newline: the message ends its line, and is neither wrapped nor followed by a
        // usage text.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        // Only the wrong-argument errors are held to the help pointer; a missing file would not be
        // cured by reading the help.
        if (c.code == 2) expect_help_pointer(err, c.args);
    }
}

// The help test walks this list twice, for each command's own text and for its row in the overall
// help. A command is covered there only when it is named here.
const std::vector<std::string> commands = {"list",  "render", "panel", "click", "check",
                                           "bench", "notes",  "replay", "view", "place"};

// The words of a command line as a shell splits them: "416=75 C" is one.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // any tells an empty quoted word from no word at all: "" gives one empty word, while a run of
    // blanks gives none.
    bool quoted = false, any = false;
    for (const char c : line) {
        // A quote only switches the state and is dropped, so blanks inside it stay in the word. A
        // quote in the middle of a word does not split it, and an unclosed one takes the rest of
        // the line.
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    // The last word has no blank after it to push it.
    if (any) words.push_back(word);
    return words;
}

// Every way of asking gives the same help: the overall one, or the command's
// the line names, before or after its arguments.
TEST_F(Gaugebench, EveryFormOfAskingGivesTheHelp) {
    // The two texts must differ, or the cases below could not tell which one was printed.
    const std::string overall = bench::help_text(), render = bench::help_text("render");
    EXPECT_NE(overall, render);
    struct Case {
        std::vector<std::string> args;
        // A reference to one of the two strings above, which outlive the cases; a temporary here
        // would be left dangling.
        const std::string& help;
    };
    const Case cases[] = {
        {{"--help"}, overall},
        {{"-h"}, overall},
        {{"-?"}, overall},
        {{"/?"}, overall},
        {{"help"}, overall},
        {{"help", "--help"}, overall},
        {{"render", "--help"}, render},
        {{"render", "-h"}, render},
        {{"render", "-?"}, render},
        {{"render", "/?"}, render},
        {{"help", "render"}, render},
        {{"--help", "render"}, render},
        {{"/?", "render"}, render},
        {{"render", module_path(), "Airspeed", "--set", "61=5", "--help"}, render},
        {{"render", module_path(), "--scale", "0", "-h"}, render},  // help before any check of the values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string out, err;
        EXPECT_EQ(run_gaugebench(c.args, &out, &err), 0);
        // The whole text must be equal, and on the normal output, so asking for help can be piped
        // and is not treated as an error.
        EXPECT_EQ(out, c.help);
        EXPECT_EQ(err, "");
    }
}

// Every help text fits an 80-column console without its own wrap; the
// overall one gives each command one line and the options of every command
// once, each command's its options, examples that parse and the exit status.
TEST_F(Gaugebench, HelpIsInTheUsualForm) {
    std::vector<std::string> names = commands;
    // The empty name stands for the overall help, which goes through the same checks as the
    // commands' own.
    names.push_back("");
    for (const std::string& name : names) {
        SCOPED_TRACE("help " + name);
        const std::string help = bench::help_text(name);
        std::istringstream lines(help);
        int row = 0;
        for (std::string line; std::getline(lines, line); ++row) EXPECT_LT(line.size(), 80u) << "line " << row << ": " << line;
        EXPECT_TRUE(help.starts_with("Usage: gaugebench " + name)) << help;
        for (const char* part : {"\nOptions of every command:\n  --time-limit S ", "\n  -h, --help, -?, /? ",
                                 "\n  -V, --version ", "\nExamples:\n  gaugebench ", "\nExit status:\n  0  done\n",
                                 "\n  1  the module or a file could not be loaded or run, or a check failed\n",
                                 "\n  2  wrong arguments\n"})
            EXPECT_TRUE(contains(help, part)) << part;
        // Words that must not appear, among them the two test-only options of view.
        for (const char* part : {"Print this help message", "--updates-per-key", "--state", "for tests"})
            EXPECT_FALSE(contains(help, part)) << part;
        size_t first = help.find("--time-limit");
        // The search goes on one character after the first find, so npos means there is no second.
        // That there is a first was checked above.
        EXPECT_EQ(help.find("--time-limit", first + 1), std::string::npos) << "--time-limit is listed once";
        // The examples are command lines the bench takes.
        const size_t examples = help.find("\nExamples:\n");
        // The 11 is the length of the heading with its two newlines. The block runs from there to
        // the next blank line, which find locates from the heading onwards.
        std::istringstream example_lines(help.substr(examples + 11, help.find("\n\n", examples) - examples - 11));
        int count = 0;
        for (std::string line; std::getline(example_lines, line); ++count) {
            // In a command's own help each example must use that command; in the overall help,
            // with an empty name, any command will do.
            ASSERT_TRUE(line.starts_with("  gaugebench " + name)) << line;
            std::vector<std::string> args = words_of(line);
            // parse_options takes the words after the program's name, so that first word is
            // removed. The examples are only parsed, not run, and their files need not exist.
            args.erase(args.begin());
            EXPECT_NO_THROW(bench::parse_options(args)) << line;
        }
        // Without an example the loop above would have nothing to check and would pass.
        EXPECT_GE(count, 1);
    }
    const std::string overall = bench::help_text();
    std::vector<std::string> listed = commands;
    listed.push_back("help");
    for (const std::string& name : listed) {
        // The newline, the indent and the blank after the name tie the match to the start of a
        // row, so the name inside a sentence or a longer word is not taken for it.
        const size_t at = overall.find("\n  " + name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        const size_t next = overall.find('\n', at + 1);
        // A summary that ran on would leave a deeply indented line below the command's row.
        EXPECT_FALSE(overall.substr(next + 1).starts_with("          ")) << name << "'s summary takes one line";
    }
    // Each command's own options, and only those, under Options.
    struct Command {
        std::string name;
        // Both lists are matched as the start of a help row with a blank after it. A bare "--set"
        // in not_taken is therefore enough to catch a row reading "--set TOKEN=VALUE".
        std::vector<std::string> takes, not_taken;
    };
    const Command takes[] = {
        {"list", {"MODULE"}, {"--set", "-o"}},
        {"render", {"GAUGE", "--set TOKEN=VALUE", "--click X,Y", "--updates N", "--scale K", "-o FILE.png",
                    "--values FILE", "--size W,H", "--backdrop"}, {"--zoom", "--zero"}},
        {"panel", {"--zero", "--cfg PANEL.CFG", "--window NAME", "--all-windows"}, {"--click"}},
        {"click", {"GAUGE", "X", "Y", "--flags F"}, {"--values"}},
        {"check", {"GAUGE", "--cfg PANEL.CFG"}, {"--set", "--window"}},
        {"replay", {"FLIGHT", "-o DIR", "--gauges GAUGE", "--every N", "--zero"}, {"--set"}},
        {"view", {"--zoom K", "--replay FLIGHT.csv", "--save FILE", "--window NAME", "Escape"},
         {"--updates N", "--every"}},
        {"place", {"KEY", "PLACE", "--cfg PANEL.CFG", "--window NAME"}, {"--set", "--zoom"}},
    };
    for (const Command& command : takes) {
        const std::string help = bench::help_text(command.name);
        for (const std::string& part : command.takes) EXPECT_TRUE(contains(help, "\n  " + part + " ")) << command.name << ": " << part;
        for (const std::string& part : command.not_taken)
            EXPECT_FALSE(contains(help, "\n  " + part + " ")) << command.name << ": " << part;
    }
    // The view command lists every key of the window, as F1 shows them.
    const std::string view_help = bench::help_text("view");
    EXPECT_TRUE(contains(view_help, "\nKeys of the window:\n  F1, ? "));
    // The rows are compared with the window's own table of keys, so a key added there must turn up
    // in the help as well.
    for (const bench::KeyHelp& key : bench::window_keys())
        EXPECT_TRUE(contains(view_help, "\n  " + std::string(key.keys) + " ")) << key.keys;
    std::string flat;  // the overall help's words, whatever the lines they fell on
    for (const char c : overall) {
        // Each run of blanks and newlines becomes one blank, so the phrase is found even when the
        // text wraps in the middle of it.
        if (c != ' ' && c != '\n') flat += c;
        else if (!flat.ends_with(' ')) flat += ' ';
    }
    EXPECT_TRUE(contains(flat, "load only modules you trust"));
}

// The request wins wherever it stands: before a command, after one, behind its arguments or
// together with help, and nothing else is printed.
TEST_F(Gaugebench, VersionIsAskedForAnywhere) {
    const std::vector<std::vector<std::string>> lines = {
        {"--version"}, {"-V"}, {"render", "-V"}, {"-V", "render"}, {"list", module_path(), "--version"}, {"help", "-V"},
    };
    for (const std::vector<std::string>& args : lines) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::string out, err;
        EXPECT_EQ(run_gaugebench(args, &out, &err), 0);
        // The macro is joined to the literals at compile time, so the tests must be built with the
        // same version text as the bench.
        EXPECT_EQ(out, "gaugebench " BRENIK_VERSION "\n");
        EXPECT_EQ(err, "");
    }
}

// A misspelt command or option gets the nearest real one, in any case, when
// one is near; a command the list of them; never a hidden option.
TEST_F(Gaugebench, MisspeltWordsGetTheNearestRealOne) {
    const std::string path = module_path();
    struct Case {
        std::vector<std::string> args;
        std::string said, nearest;  // nearest "": no suggestion
    };
    // Case is ignored when looking for a suggestion but not when accepting a word: PANEL is
    // refused and panel offered. "--stat" is one letter from the hidden --state yet must lead to
    // --set, and "--updates-per" must get no suggestion. An unknown command is reported even when
    // --help follows it.
    const Case cases[] = {
        {{"pannel", path}, "unknown command \"pannel\"", "panel"},
        {{"PANEL", path}, "unknown command \"PANEL\"", "panel"},
        {{"Render", path}, "unknown command \"Render\"", "render"},
        {{"chek", path}, "unknown command \"chek\"", "check"},
        {{"replya"}, "unknown command \"replya\"", "replay"},
        {{"hepl"}, "unknown command \"hepl\"", "help"},
        {{"lint", path}, "unknown command \"lint\"", "list"},
        {{"lint", "--help"}, "unknown command \"lint\"", "list"},
        {{"help", "pannel"}, "unknown command \"pannel\"", "panel"},
        {{"preview", path}, "unknown command \"preview\"", ""},
        {{"frobnicate"}, "unknown command \"frobnicate\"", ""},
        {{beside_module("no_such.gau")}, "no module (.gau, .dll) or panel.cfg of that name", ""},
        {{"-v"}, "option -v is not one gaugebench takes", "-V"},
        {{"-x"}, "option -x is not one gaugebench takes", ""},
        {{"--zoom", "2", "view", path}, "write it after one, e.g. gaugebench view MODULE --zoom K", ""},
        {{"list", path, "--tme-limit", "3"}, "option --tme-limit is not one list takes", "--time-limit"},
        {{"render", path, "Airspeed", "--Scale", "2"}, "option --Scale is not one render takes", "--scale"},
        {{"view", path, "--stat", "x"}, "option --stat is not one view takes", "--set"},
        {{"view", path, "--updates-per", "1"}, "option --updates-per is not one view takes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string err;
        EXPECT_EQ(run_gaugebench(c.args, nullptr, &err), 2);
        EXPECT_TRUE(contains(err, c.said)) << err;
        // Comparing the two truth values checks both ways: a suggestion where one is expected, and
        // none where nothing is near.
        EXPECT_EQ(contains(err, "did you mean"), !c.nearest.empty()) << err;
        if (!c.nearest.empty()) {
            EXPECT_TRUE(contains(err, "did you mean " + c.nearest + "?")) << err;
        }
        // The list of commands is looked for without its first letter, so it matches whether the
        // word begins with a capital or not.
        if (contains(c.said, "unknown command")) {
            EXPECT_TRUE(contains(err, "ommands are list, render, panel, click, check, bench, notes, replay, view, diff, place and help"))
                << err;
        }
        EXPECT_FALSE(contains(err, "--state") || contains(err, "--updates-per-key")) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        // A misspelt command is not a command, so its line must point to the overall help, while a
        // wrong option after a real command points to that command's.
        expect_help_pointer(err, c.args);
    }
}

// The options that exist for the tests are taken, checked, and never shown.
TEST_F(Gaugebench, TestOnlyOptionsAreTakenButHidden) {
    // Only the parsing is tried, so no window opens and state.txt is not needed.
    const auto parsed = bench::parse_options({"view", module_path(), "--updates-per-key", "3", "--state", "state.txt"});
    // The parser returns a variant, and std::get throws if it holds another alternative, so this
    // must stop the test first.
    ASSERT_TRUE(std::holds_alternative<bench::Options>(parsed));
    const bench::Options& options = std::get<bench::Options>(parsed);
    EXPECT_EQ(options.updates_per_key, 3);
    EXPECT_EQ(options.state, "state.txt");
    std::string err;
    // Being hidden does not exempt an option from the range check, and the error may name it,
    // since the user has already typed it.
    EXPECT_EQ(run_gaugebench({"view", module_path(), "--updates-per-key", "0"}, nullptr, &err), 2);
    EXPECT_TRUE(contains(err, "--updates-per-key 0 is out of range")) << err;
    const std::string help = bench::help_text("view");
    EXPECT_FALSE(contains(help, "--updates-per-key")) << help;
    EXPECT_FALSE(contains(help, "--state")) << help;
}

// Names and units: --set takes a value in either unit, tokens no gauge reads
// are warned about, click and list name the fuel cock's areas by label, and
// list gives the drawn size beside the background's.
TEST_F(Gaugebench, SpeaksInNamesAndUnits) {
    const std::string path = module_path();
    const std::string png = beside_module("units_test.png");
    std::string celsius, rankine, err;
    EXPECT_EQ(run_gaugebench({"render", path, "oiltemp", "--set", "416=75 C", "-o", png}, &celsius, &err), 0);
    EXPECT_EQ(err, "");
    // 626.67 is the same temperature in Rankine, the unit taken when none is written: 491.67 + 75
    // * 1.8. Both runs write the same file, so the two outputs can be compared whole.
    EXPECT_EQ(run_gaugebench({"render", path, "oiltemp", "--set", "416=626.67", "-o", png}, &rankine), 0);
    EXPECT_EQ(celsius, rankine);
    // One option may be repeated, for one token too, and nan and inf are numbers here. None of
    // that draws a warning.
    EXPECT_EQ(run_gaugebench({"render", path, "Airspeed", "--set", "61=0x10", "--set", "999=nan", "--set", "61=inf", "-o", png},
                  nullptr, &err),
              0);
    // The text is compared whole, so token 999 gets the one warning and the three uses of --set
    // with good tokens or values add nothing.
    EXPECT_EQ(err, "warning: --set 999: no gauge of Brenik.gau reads token 999 (not in the catalogue); it reads 61, 77, "
                   "290, 292, 298, 303, 304, 305, 320, 321, 322, 384, 385, 387, 416, 417\n");

    std::string out;
    // The area covers x 130-174 and y 27-56, so (154, 41) is well inside NOSE RIGHT.
    EXPECT_EQ(run_gaugebench({"click", path, "fuel_selector", "154", "41"}, &out), 0);
    EXPECT_TRUE(contains(out, "row 2 NOSE RIGHT (130, 27) 45x30")) << out;
    EXPECT_TRUE(contains(out, "key event 65960 (0x101A8) value 0: fuel selector to NOSE RIGHT")) << out;
    EXPECT_EQ(run_gaugebench({"click", path, "fuel_selector", "80", "10"}, &out), 0);  // the lever back at ALL, as loaded
    EXPECT_TRUE(contains(out, "row 7 ALL (66, 5) 40x30")) << out;
    EXPECT_EQ(run_gaugebench({"list", path}, &out), 0);
    // A background 156 wide placed at x 9 reaches 165, the drawn width given for fuel1. The
    // newline straight after Airspeed's size shows that no drawn size is added when there is
    // nothing to tell.
    for (const char* part : {"fuel1  156x156 background, 165x156 drawn (background at (9, 0))\n", "Airspeed  156x156\n",
                             "reads token 61 (airspeed, knots)", "its value function reads tokens 387 (fuel quantity",
                             "mouse area   row 7: (66, 5) 40x30, ALL, cursor 5"})
        EXPECT_TRUE(contains(out, part)) << part;
    bench::service_log().clear();
}

// panel and view start from the shipped moment in flight, --zero from zeros,
// --values from a file; --set comes on top.
TEST_F(Gaugebench, StartingValuesComeFromTheFlightAFileOrZero) {
    const std::string path = module_path();
    const std::string png = beside_module("start_test.png");
    const std::string values = beside_module("start_test.values");
    // 61 is a token the gauges read and 999 one they do not, so one file tries both the value and
    // the warning.
    std::ofstream(values) << "# a test set\n61=99\n999=1\n";
    struct Case {
        std::vector<std::string> options;
        double airspeed, oil;
        std::string warning;
    };
    // The flight's oil temperature is 75 C, in Rankine 491.67 + 135 = 626.67, and 20 C is 491.67 +
    // 36 = 527.67. With --values the oil is 0 because the file does not name token 416: the file
    // takes the place of the flight and is not laid over it.
    const Case cases[] = {
        {{}, 130, 491.67 + 75 * 1.8, ""},
        {{"--zero"}, 0, 0, ""},
        {{"--zero", "--set", "416=20 C"}, 0, 527.67, ""},
        {{"--values", values}, 99, 0, "warning: " + values + ": no gauge of Brenik.gau reads token 999"},
        {{"--values", values, "--set", "61=5"}, 5, 0, "token 999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> args{"panel", path, "-o", png};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::string err;
        EXPECT_EQ(run_gaugebench(args, nullptr, &err), 0) << err;
        // The variables are global and keep what the command put there, so they can be read after
        // it returns. Each run must also clear what the last one set, or the 130 knots of the
        // first case would show under --zero.
        EXPECT_NEAR(bench::sim_vars()[61], c.airspeed, 1e-9);
        EXPECT_NEAR(bench::sim_vars()[416], c.oil, 1e-9);
        if (c.warning.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_TRUE(contains(err, c.warning)) << err;
        }
    }
    std::ofstream(values) << "61=99\n\n416 = warm\n";
    std::string err;
    // The fault lies in a file and not in the command line, so the code is 1, where the same
    // mistake in --set gives 2.
    EXPECT_EQ(run_gaugebench({"panel", path, "-o", png, "--values", values}, nullptr, &err), 1);
    EXPECT_EQ(err, "gaugebench panel: " + values + ":3:7: value \"warm\" is not a number (write e.g. 130, -3.5, 0x10, "
                   "nan, inf)\n");
    // Both globals outlive the test, and a later one would otherwise begin with these values and
    // events.
    bench::sim_vars().clear();
    bench::service_log().clear();
}

}  // namespace
