// The boundary with the simulator: the exported rows, the gauge list, the
// shared lifecycle routines and the library entry point.
#include <windows.h>

#include <set>

#include "tests/test_module.h"

namespace {

using ModuleFrame = ModuleTest;

// The indices count from 0 and the message from 1, so rows[0] is its "row 1". The services pointer
// is compared by address, which holds only once the bench has put its own table there.
TEST_F(ModuleFrame, ImportTableHasServicesRowThenEndRow) {
    const ImportRow* rows = module_under_test().import_table;
    EXPECT_EQ(rows[0].service_id, 0x0000000Fu);
    EXPECT_EQ(rows[0].services, bench::service_table()) << "the bench installs its table in row 1";
    EXPECT_EQ(rows[1].service_id, 0u);
    EXPECT_EQ(rows[1].services, nullptr);
}

TEST_F(ModuleFrame, LinkageIdentifiesModuleAndEndsGaugeList) {
    const ModuleLinkage* linkage = module_under_test().linkage;
    EXPECT_EQ(linkage->module_id, 0x13u);
    EXPECT_NE(linkage->init, nullptr);
    EXPECT_NE(linkage->deinit, nullptr);
    for (uint32_t word : linkage->reserved) EXPECT_EQ(word, 0u);
    const auto gauges = bench::gauges(module_under_test());
    // Strictly less, so that a slot is left for the null that ends the list. With every slot
    // taken, the next line would read past the array, hence ASSERT.
    ASSERT_LT(gauges.size(), size_t(linkage_gauge_slots));
    EXPECT_EQ(linkage->gauges[gauges.size()], nullptr);
}

TEST_F(ModuleFrame, GaugesAreListedInOrderAndEachNameOnce) {
    const char* order[] = {"Airspeed", "fuel0", "fuel1", "fuel2", "oiltemp", "Radtemp", "brake", "fuel_selector",
                           "vaskfuel"};
    const auto gauges = bench::gauges(module_under_test());
    // Stops on a wrong count, since the loop below indexes order by gauge position.
    ASSERT_EQ(gauges.size(), std::size(order)) << "Linkage lists exactly the nine gauges";
    EXPECT_EQ(module_under_test().linkage->gauges[std::size(order)], nullptr);
    std::set<std::string> names;
    for (size_t position = 0; position < gauges.size(); ++position) {
        EXPECT_EQ(std::string(gauges[position]->name), order[position]) << "at position " << position;
        EXPECT_TRUE(names.insert(gauges[position]->name).second) << gauges[position]->name << " is listed twice";
    }
    // Looking each name up finds the gauge at its position.
    for (size_t position = 0; position < std::size(order); ++position)
        EXPECT_EQ(bench::find_gauge(module_under_test(), order[position]), gauges[position]) << order[position];
}

TEST_F(ModuleFrame, EveryGaugeHeaderHasTheSharedValues) {
    const GaugeHeader* first = bench::gauges(module_under_test()).front();
    for (const GaugeHeader* gauge : bench::gauges(module_under_test())) {
        SCOPED_TRACE(gauge->name);
        EXPECT_EQ(gauge->version, 700u);
        EXPECT_EQ(gauge->default_size, 100u);
        EXPECT_EQ(gauge->reserved, 0u);
        for (uint32_t word : gauge->sim_words_a) EXPECT_EQ(word, 0u);
        for (uint32_t word : gauge->sim_words_b) EXPECT_EQ(word, 0u);
        // From here the seven routines are compared by address: the gauges must share the same
        // functions, not just similar ones.
        EXPECT_EQ(gauge->query, first->query);
        EXPECT_EQ(gauge->install, first->install);
        EXPECT_EQ(gauge->initialize, first->initialize);
        EXPECT_EQ(gauge->update, first->update);
        EXPECT_EQ(gauge->generate, first->generate);
        EXPECT_EQ(gauge->draw, first->draw);
        EXPECT_EQ(gauge->kill, first->kill);
        // Each ASSERT guards the read after it: first the list pointer, then the entry before the
        // terminating null.
        ASSERT_NE(gauge->elements, nullptr);
        ASSERT_NE(gauge->elements[0], nullptr);
        EXPECT_EQ(gauge->elements[1], nullptr) << "the top list holds one element";
    }
}

// The expected element stays airspeed_face whichever gauge's header the routines are called
// through, fuel2's as much as Airspeed's own. Only install and generate take an argument; their
// two values differ, so a dropped or swapped one shows in the log, and the other five calls must
// log 0.
TEST_F(ModuleFrame, EveryLifecycleRoutineActsOnTheAirspeedFace) {
    ElementHeader* airspeed_face = bench::find_gauge(module_under_test(), "Airspeed")->elements[0];
    for (const GaugeHeader* gauge : bench::gauges(module_under_test())) {
        SCOPED_TRACE(gauge->name);
        // Without this the seven calls made for the previous gauge would still be counted.
        bench::service_log().clear();
        gauge->query();
        gauge->install(0x12345678);
        gauge->initialize();
        gauge->update();
        gauge->generate(0xCAFEF00D);
        gauge->draw();
        gauge->kill();
        const std::vector<bench::ListCall> expected = {
            {service_list_query, airspeed_face, 0},      {service_list_install, airspeed_face, 0x12345678},
            {service_list_initialize, airspeed_face, 0}, {service_list_update, airspeed_face, 0},
            {service_list_generate, airspeed_face, 0xCAFEF00D}, {service_list_draw, airspeed_face, 0},
            {service_list_kill, airspeed_face, 0},
        };
        const auto& calls = bench::service_log().list_calls;
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].service, expected[i].service) << "call " << i;
            EXPECT_EQ(calls[i].element, expected[i].element) << "call " << i;
            EXPECT_EQ(calls[i].word, expected[i].word) << "call " << i;
        }
        EXPECT_TRUE(bench::service_log().events.empty());
        EXPECT_TRUE(bench::service_log().reads.empty());
    }
}

// Nothing clears the log here, so the test also needs it empty on entry.
TEST_F(ModuleFrame, InitAndDeinitDoNothing) {
    module_under_test().linkage->init();
    module_under_test().linkage->deinit();
    EXPECT_TRUE(bench::service_log().list_calls.empty());
    EXPECT_TRUE(bench::service_log().events.empty());
    EXPECT_TRUE(bench::service_log().reads.empty());
}

// The entry point answers success for every reason. A private copy of the
// module is used, so that its process detach leaves the shared copy alone.
TEST_F(ModuleFrame, EntryPointSucceedsForEveryReason) {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string copy = std::string(temp) + "brenik-entry-test.gau";
    // FALSE lets the copy replace a file left under the same fixed name.
    ASSERT_TRUE(CopyFileA(module_path().c_str(), copy.c_str(), FALSE));
    // Loading already runs the entry point once with DLL_PROCESS_ATTACH; the direct calls below
    // come on top of that.
    HMODULE handle = LoadLibraryA(copy.c_str());
    ASSERT_NE(handle, nullptr);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(handle);
    // The handle is the address the image is mapped at, and both header fields are offsets from
    // it: base 0x10000000 and entry offset 0x1400 would give 0x10001400.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const char*>(handle) + dos->e_lfanew);
    using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<const char*>(handle) + nt->OptionalHeader.AddressOfEntryPoint);
    // The order matters: the thread reasons come while the module is attached, and attach follows
    // detach so that it is attached again when FreeLibrary sends its own detach.
    EXPECT_TRUE(entry(handle, DLL_THREAD_ATTACH, nullptr));
    EXPECT_TRUE(entry(handle, DLL_THREAD_DETACH, nullptr));
    EXPECT_TRUE(entry(handle, DLL_PROCESS_DETACH, nullptr));
    EXPECT_TRUE(entry(handle, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_TRUE(FreeLibrary(handle));
    // This has to follow FreeLibrary, as Windows refuses to delete a file still mapped as a loaded
    // module.
    DeleteFileA(copy.c_str());
}

}  // namespace
