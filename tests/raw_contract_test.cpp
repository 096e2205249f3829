// The binary contract with the simulator, read without the project's own
// declarations: the shipped records as raw bytes at the offsets and widths the
// gauge interface fixes (natural 32-bit MSVC layout), and the service table as
// a plain array whose entries are called by number. Changing a field's type or
// an entry number in the record header therefore shows here, even where every
// size and offset the header checks still holds.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/module_argument.h"
#include "tests/stdcall_thunk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

HMODULE module = nullptr;

template <typename T>
T read(const void* record, uint32_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

const void* pointer(const void* record, uint32_t offset) { return read<const void*>(record, offset); }
uint32_t word(const void* record, uint32_t offset) { return read<uint32_t>(record, offset); }
uint32_t address(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

template <typename T>
void write(void* record, uint32_t offset, T value) {
    std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

const void* linkage() { return reinterpret_cast<const void*>(GetProcAddress(module, "Linkage")); }
void* import_table() { return reinterpret_cast<void*>(GetProcAddress(module, "ImportTable")); }

// Linkage: module id, start, stop, three words, then the gauge list at 24.
const void* gauge(int position) { return pointer(linkage(), 24 + 4 * position); }

// The element at `step` of a gauge's chain: the first of its top list (header
// offset 8), then each first child (element offset 40).
const void* element(int position, int step) {
    const void* at = pointer(pointer(gauge(position), 8), 0);
    for (int i = 0; i < step && at; ++i) at = pointer(pointer(at, 40), 0);
    return at;
}

TEST(RawContract, ImportTableAndLinkage) {
    const void* imports = import_table();
    ASSERT_NE(imports, nullptr) << "ImportTable is not exported";
    EXPECT_EQ(word(imports, 0), 0x0000000Fu);
    EXPECT_EQ(word(imports, 4), 0u) << "the simulator fills the reference in";
    EXPECT_EQ(word(imports, 8), 0u);
    EXPECT_EQ(word(imports, 12), 0u);
    ASSERT_NE(linkage(), nullptr) << "Linkage is not exported";
    EXPECT_EQ(word(linkage(), 0), 0x00000013u);
    EXPECT_NE(pointer(linkage(), 4), nullptr) << "start routine";
    EXPECT_NE(pointer(linkage(), 8), nullptr) << "stop routine";
    for (uint32_t offset : {12u, 16u, 20u}) EXPECT_EQ(word(linkage(), offset), 0u) << "Linkage word at " << offset;
    const char* names[] = {"Airspeed", "fuel0", "fuel1", "fuel2", "oiltemp", "Radtemp", "brake", "fuel_selector",
                           "vaskfuel"};
    for (int i = 0; i < 9; ++i) {
        const void* header = gauge(i);
        ASSERT_NE(header, nullptr) << "gauge list ends at " << i;
        EXPECT_STREQ(static_cast<const char*>(pointer(header, 4)), names[i]) << "gauge " << i;
        EXPECT_EQ(word(header, 0), 700u) << names[i] << " header version";
        EXPECT_EQ(word(header, 40), 0u) << names[i] << " reserved";
        EXPECT_EQ(word(header, 44), 100u) << names[i] << " default size";
        for (uint32_t offset = 12; offset <= 36; offset += 4)
            EXPECT_EQ(pointer(header, offset), pointer(gauge(0), offset)) << names[i] << " routine at " << offset;
    }
    EXPECT_EQ(gauge(9), nullptr) << "the gauge list does not end after nine";
}

// The library's entry point (PE header field 16 of the optional header) is the
// system's stdcall routine of three arguments itself: it removes them.
TEST(RawContract, EntryPointRemovesItsThreeArguments) {
    const char* base = reinterpret_cast<const char*>(module);
    const uint32_t entry = word(base, word(base, 0x3C) + 24 + 16);
    ASSERT_NE(entry, 0u);
    const uint32_t args[] = {address(module), 2 /* thread attach */, 0};
    EXPECT_EQ(stdcall_stack_change(base + entry, args, 3, 0), 0);
}

enum Width { u32, i32, f64 };

// One field of one element: gauge position, step in its chain, byte offset
// in the element (or, with row >= 0, in that calibration row), width, value.
struct Field {
    const char* what;
    int gauge, step;
    int row;  // calibration row, counted from 0; -1 for the element itself
    uint32_t offset;
    Width width;
    double value;
};

// Elements: kind 0, resource id 4, position 8/12, pivot offset 24/28, image
// flags 48. Needles: source token 64, source value 80 (the variable's value
// after token, two words and 4 bytes of padding), calibration 120, rows 124,
// travel 128. Icons: switch mode 100, frame count 120. Rows of 24 bytes:
// x 0, y 4, value 8, degrees 16.
const Field fields[] = {
    {"Airspeed face kind", 0, 0, -1, 0, u32, 0},
    {"Airspeed face bitmap", 0, 0, -1, 4, u32, 0x1000},
    {"Airspeed face flags", 0, 0, -1, 48, u32, 0x1},
    {"Airspeed needle kind", 0, 1, -1, 0, u32, 1},
    {"Airspeed needle bitmap", 0, 1, -1, 4, u32, 0x1100},
    {"Airspeed pivot x", 0, 1, -1, 8, i32, 79},
    {"Airspeed pivot y", 0, 1, -1, 12, i32, 77},
    {"Airspeed needle flags", 0, 1, -1, 48, u32, 0x3},
    {"Airspeed token", 0, 1, -1, 64, u32, 61},
    {"Airspeed source value", 0, 1, -1, 80, f64, 0},
    {"Airspeed rows", 0, 1, -1, 124, u32, 12},
    {"Airspeed travel", 0, 1, -1, 128, i32, 6},
    {"Airspeed row 1 x", 0, 1, 0, 0, i32, 79},
    {"Airspeed row 1 y", 0, 1, 0, 4, i32, 141},
    {"Airspeed row 2 value", 0, 1, 1, 8, f64, 50},
    {"Airspeed row 3 x", 0, 1, 2, 0, i32, 18},
    {"Airspeed row 3 value", 0, 1, 2, 8, f64, 100},
    {"Airspeed row 12 value", 0, 1, 11, 8, f64, 550},
    {"Airspeed row 12 degrees", 0, 1, 11, 16, f64, 0},
    {"fuel0 token", 1, 1, -1, 64, u32, 305},
    {"fuel1 face x", 2, 0, -1, 8, i32, 9},
    {"fuel1 NOSE token", 2, 1, -1, 64, u32, 385},
    {"fuel1 LEFT token", 2, 2, -1, 64, u32, 304},
    {"fuel2 token", 3, 1, -1, 64, u32, 303},
    {"fuel2 travel", 3, 1, -1, 128, i32, 36},
    {"oiltemp token", 4, 1, -1, 64, u32, 416},
    {"Radtemp token", 5, 1, -1, 64, u32, 417},
    {"Radtemp row 1 value", 5, 1, 0, 8, f64, 20},
    {"brake large token", 6, 1, -1, 64, u32, 322},
    {"brake large row 2 value", 6, 1, 1, 8, f64, 60},
    {"brake port token", 6, 2, -1, 64, u32, 320},
    {"brake starboard token", 6, 3, -1, 64, u32, 321},
    {"brake starboard travel", 6, 3, -1, 128, i32, 1},
    {"brake starboard row 1 value", 6, 3, 0, 8, f64, 12},
    {"fuel_selector plate flags", 7, 0, -1, 48, u32, 0x11},
    {"fuel_selector lever kind", 7, 1, -1, 0, u32, 4},
    {"fuel_selector lever bitmap", 7, 1, -1, 4, u32, 0x2700},
    {"fuel_selector lever token", 7, 1, -1, 64, u32, 0},
    {"fuel_selector switch mode", 7, 1, -1, 100, u32, 3},
    {"fuel_selector frame count", 7, 1, -1, 120, u32, 6},
    {"vaskfuel token", 8, 1, -1, 64, u32, 0},
    {"vaskfuel rows", 8, 1, -1, 124, u32, 2},
    {"vaskfuel row 2 value", 8, 1, 1, 8, f64, 50},
    {"vaskfuel cover bitmap", 8, 2, -1, 4, u32, 0x2900},
};

TEST(RawContract, RecordFieldsAtTheirOffsets) {
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        const void* record = element(f.gauge, f.step);
        ASSERT_NE(record, nullptr) << "no element " << f.step;
        if (f.row >= 0) record = static_cast<const char*>(pointer(record, 120)) + 24 * f.row;
        switch (f.width) {
            case u32: EXPECT_EQ(read<uint32_t>(record, f.offset), uint32_t(f.value)); break;
            case i32: EXPECT_EQ(read<int32_t>(record, f.offset), int32_t(f.value)); break;
            case f64: EXPECT_EQ(read<double>(record, f.offset), f.value); break;
        }
    }
}

// Failure rows of 12 bytes (key, action, reserved) at element offset 44; mouse
// rows of 44 bytes: kind 0, box 4-19, cursor 20, help id 24, flags 28, event
// 32, handler 36, data 40; the list at header offset 80.
TEST(RawContract, FailureAndMouseRows) {
    const void* failures = pointer(element(0, 1), 44);
    ASSERT_NE(failures, nullptr);
    EXPECT_EQ(failures, pointer(element(0, 0), 44)) << "Airspeed face and needle share one list";
    EXPECT_EQ(word(failures, 0), 21u);
    EXPECT_EQ(word(failures, 4), 2u);
    EXPECT_EQ(word(failures, 8), 0u);
    EXPECT_EQ(word(failures, 12), 0u) << "the list ends with key 0";
    EXPECT_EQ(pointer(element(7, 0), 44), nullptr) << "fuel_selector plate has no failure list";

    const void* tooltip = pointer(gauge(0), 80);
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(word(tooltip, 0), 1u);
    EXPECT_EQ(word(tooltip, 24), 0xAB02u);
    EXPECT_EQ(read<int32_t>(tooltip, 20), -1);
    EXPECT_EQ(word(tooltip, 44), 3u);
    EXPECT_EQ(word(tooltip, 88), 0u);

    const char* rows = static_cast<const char*>(pointer(gauge(7), 80));
    ASSERT_NE(rows, nullptr);
    const void* off = rows + 3 * 44;  // the "OFF" label
    EXPECT_EQ(word(off, 0), 2u);
    EXPECT_EQ(read<int32_t>(off, 4), 66);
    EXPECT_EQ(read<int32_t>(off, 8), 138);
    EXPECT_EQ(read<int32_t>(off, 12), 40);
    EXPECT_EQ(read<int32_t>(off, 16), 30);
    EXPECT_EQ(read<int32_t>(off, 20), 5);
    EXPECT_EQ(word(off, 28), 0x20000000u);
    EXPECT_NE(pointer(off, 36), nullptr);
    EXPECT_EQ(pointer(off, 40), nullptr);
    EXPECT_EQ(word(rows + 7 * 44, 0), 3u);
    EXPECT_EQ(word(rows + 8 * 44, 0), 0u);
}

// ---- the service table, entry by entry --------------------------------------

struct ServiceCall {
    int entry;
    uint32_t first, second;
};
std::vector<ServiceCall> calls;

// What the simulator's variables read: the value a read of each token leaves.
double quantity = 37.3, attitude = -3.7, capacity = 91.7;

template <int N>
void __stdcall one_argument(uint32_t first) {
    calls.push_back({N, first, 0});
}

template <int N>
void __stdcall two_arguments(uint32_t first, uint32_t second) {
    calls.push_back({N, first, second});
}

// Entry 40 refreshes the value at offset 16 of the variable, whose token is at
// 0; the previous value at 24 holds something no function may use.
void __stdcall read_variable(uint32_t var) {
    calls.push_back({40, var, 0});
    void* record = reinterpret_cast<void*>(uintptr_t(var));
    const uint32_t token = word(record, 0);
    write(record, 16, token == 387 ? quantity : token == 77 ? attitude : token == 290 ? capacity : 0.0);
    write(record, 24, 12345.678);
}

template <int N>
void __stdcall no_such_entry() {
    std::fprintf(stderr, "the module called service entry %d, which it has no business calling\n", N);
    std::fflush(stderr);
    ExitProcess(1);
}

using Entry = void (*)();

template <int... N>
std::vector<Entry> unused_entries(std::integer_sequence<int, N...>) {
    return {reinterpret_cast<Entry>(&no_such_entry<N>)...};
}

// 64 entries, each of the used ones a recorder of its own number.
std::vector<Entry> service_table() {
    std::vector<Entry> table = unused_entries(std::make_integer_sequence<int, 64>());
    table[24] = reinterpret_cast<Entry>(&one_argument<24>);
    table[25] = reinterpret_cast<Entry>(&two_arguments<25>);
    table[26] = reinterpret_cast<Entry>(&one_argument<26>);
    table[27] = reinterpret_cast<Entry>(&one_argument<27>);
    table[28] = reinterpret_cast<Entry>(&two_arguments<28>);
    table[29] = reinterpret_cast<Entry>(&one_argument<29>);
    table[31] = reinterpret_cast<Entry>(&one_argument<31>);
    table[36] = reinterpret_cast<Entry>(&two_arguments<36>);
    table[40] = reinterpret_cast<Entry>(&read_variable);
    return table;
}

std::vector<Entry> table = service_table();

class RawServices : public testing::Test {
protected:
    void SetUp() override {
        write(import_table(), 4, table.data());
        calls.clear();
    }
    void TearDown() override { write(import_table(), 4, static_cast<const void*>(nullptr)); }
};

// Every gauge's seven routines (header offsets 12-36) pass the first element
// of the Airspeed gauge's top list to entries 24-29 and 31; install and
// generate pass their word on.
TEST_F(RawServices, LifecycleRoutinesCallEntries24To31) {
    const uint32_t first = address(element(0, 0));
    for (int g = 0; g < 9; ++g) {
        SCOPED_TRACE(testing::Message() << "gauge " << g);
        calls.clear();
        const void* header = gauge(g);
        reinterpret_cast<void(__stdcall*)()>(pointer(header, 12))();
        reinterpret_cast<void(__stdcall*)(uint32_t)>(pointer(header, 16))(0xC0FFEE);
        reinterpret_cast<void(__stdcall*)()>(pointer(header, 20))();
        reinterpret_cast<void(__stdcall*)()>(pointer(header, 24))();
        reinterpret_cast<void(__stdcall*)(uint32_t)>(pointer(header, 28))(77);
        reinterpret_cast<void(__stdcall*)()>(pointer(header, 32))();
        reinterpret_cast<void(__stdcall*)()>(pointer(header, 36))();
        ASSERT_EQ(calls.size(), 7u);
        const ServiceCall expected[] = {{24, first, 0},  {25, first, 0xC0FFEE}, {26, first, 0}, {27, first, 0},
                                        {28, first, 77}, {29, first, 0},        {31, first, 0}};
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(calls[i].entry, expected[i].entry) << "routine " << i;
            EXPECT_EQ(calls[i].first, expected[i].first) << "routine " << i;
            EXPECT_EQ(calls[i].second, expected[i].second) << "routine " << i;
        }
    }
}

using ValueFunction = double(__stdcall*)(const void* element);

// Value functions sit at offset 232 of a needle and 140 of an icon; those that
// read variables themselves call entry 40 with each variable, then read the
// value at its offset 16.
TEST_F(RawServices, ValueFunctionsReadVariablesThroughEntry40) {
    const void* contents = element(8, 1);
    const double needle = reinterpret_cast<ValueFunction>(pointer(contents, 232))(contents);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].entry, 40);
    EXPECT_EQ(calls[1].entry, 40);
    EXPECT_EQ(word(reinterpret_cast<void*>(uintptr_t(calls[0].first)), 0), 387u) << "quantity first";
    EXPECT_EQ(word(reinterpret_cast<void*>(uintptr_t(calls[1].first)), 0), 77u) << "then attitude";
    const double gallons = quantity * 0.83;
    const double weight = -(attitude / 12.5);
    EXPECT_DOUBLE_EQ(needle, (1 - weight) * gallons + weight * (gallons * 36 / 50 + 7));

    calls.clear();
    void* main = const_cast<void*>(element(1, 1));
    write(main, 80, 37.3);  // the source variable's value
    write(main, 88, 99.0);  // and its previous value, which the function must not use
    const double percent = reinterpret_cast<ValueFunction>(pointer(main, 232))(main);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, 40);
    EXPECT_EQ(word(reinterpret_cast<void*>(uintptr_t(calls[0].first)), 0), 290u);
    EXPECT_DOUBLE_EQ(percent, 37.3 / capacity * 100);
}

// The "OFF" label's handler (row 4 of the fuel cock's mouse list, offset 36)
// sends event 65955 with value 0 through entry 36; the lever's value function
// then gives position 3.
TEST_F(RawServices, MouseHandlerSendsItsEventThroughEntry36) {
    const char* rows = static_cast<const char*>(pointer(gauge(7), 80));
    int32_t point[2] = {80, 150};
    const auto handler = reinterpret_cast<int32_t(__stdcall*)(int32_t*, uint32_t)>(pointer(rows + 3 * 44, 36));
    EXPECT_EQ(handler(point, 0x20000000), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, 36);
    EXPECT_EQ(calls[0].first, 65955u);
    EXPECT_EQ(calls[0].second, 0u);
    const void* lever = element(7, 1);
    EXPECT_EQ(reinterpret_cast<ValueFunction>(pointer(lever, 140))(lever), 3.0);
}

}  // namespace

int main(int argc, char** argv) {
    const char* argument = module_argument(argc, argv);
    if (!argument) return 2;
    module = LoadLibraryA(argument);
    if (!module) {
        std::fprintf(stderr, "%s: cannot load (error %lu)\n", argument, GetLastError());
        return 2;
    }
    return RUN_ALL_TESTS();
}
