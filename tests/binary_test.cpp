// The binary contract, read from the loaded image itself rather than from the
// project's declarations: calling convention, writable records, imports, exports.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "tests/stdcall_thunk.h"
#include "tests/test_module.h"

namespace {

using BinaryContract = ModuleTest;

// Parses the PE headers of the module already mapped in memory and checks four promises: routines
// pop their own arguments, records are writable, imports stay within a short list, and exports are
// exactly two names. Because the image is mapped, every relative address in its headers becomes a
// pointer by adding the load base returned here. The first two tests walk from the module's
// linkage to its gauges, elements and mouse rows; the last two start from the optional header's
// data directories.
const char* image_base() { return reinterpret_cast<const char*>(module_under_test().handle); }

const IMAGE_NT_HEADERS32* nt_headers() {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image_base());
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(image_base() + dos->e_lfanew);
}

// An absent directory has VirtualAddress 0, so callers must assert it nonzero first; otherwise the
// image's own DOS header would be read as the table.
const IMAGE_DATA_DIRECTORY& directory(int index) { return nt_headers()->OptionalHeader.DataDirectory[index]; }

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Characteristics of the section holding an address, 0 if none does.
DWORD section_flags(const void* address) {
    // An address below the image, null included, wraps to a large unsigned offset that normally
    // lies past every section, so the result is 0.
    const auto rva = DWORD(static_cast<const char*>(address) - image_base());
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt_headers());
    for (int i = 0; i < nt_headers()->FileHeader.NumberOfSections; ++i, ++section) {
        // Either size can be the larger: zero-filled data exists only in memory, while raw data is
        // padded to the file alignment. With VirtualSize 0x1200 and SizeOfRawData 0x400, an offset
        // of 0x1000 into the section is found only through the former.
        const DWORD size = std::max(section->Misc.VirtualSize, section->SizeOfRawData);
        if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size) return section->Characteristics;
    }
    return 0;
}

// One call to make: args holds the 32-bit stack words in order, and returns_float marks a result
// that comes back in a floating-point register.
struct Routine {
    std::string what;
    const void* address;
    std::vector<uint32_t> args;
    bool returns_float;
};

// Everything the simulator may call, found by walking Linkage and the records.
std::vector<Routine> reachable_routines() {
    // Static because its address is stored in args as a plain integer and used only after this
    // function has returned.
    static MousePoint point{1, 1};
    const ModuleLinkage* linkage = module_under_test().linkage;
    std::vector<Routine> routines = {
        {"module_init", reinterpret_cast<const void*>(linkage->init), {}, false},
        {"module_deinit", reinterpret_cast<const void*>(linkage->deinit), {}, false},
    };
    for (GaugeHeader* gauge : bench::gauges(module_under_test())) {
        const std::string name = gauge->name;
        // Generic because the routines have different pointer types. Null pointers are listed too,
        // so that the test reports them by name.
        auto add = [&](const char* what, auto routine, std::vector<uint32_t> args, bool returns_float) {
            routines.push_back({name + " " + what, reinterpret_cast<const void*>(routine), args, returns_float});
        };
        add("query", gauge->query, {}, false);
        add("install", gauge->install, {7}, false);
        add("initialize", gauge->initialize, {}, false);
        add("update", gauge->update, {}, false);
        add("generate", gauge->generate, {7}, false);
        add("draw", gauge->draw, {}, false);
        add("kill", gauge->kill, {}, false);
        for (ElementHeader* element : bench::chain(gauge)) {
            const auto self = uint32_t(reinterpret_cast<uintptr_t>(element));
            if (element->kind == element_needle)
                add("needle value function", reinterpret_cast<NeedleElement*>(element)->value_function, {self}, true);
            if (element->kind == element_icon)
                add("icon value function", reinterpret_cast<IconElement*>(element)->value_function, {self}, true);
        }
        // The list ends at its mouse_end row. A row without a handler is legal and skipped, unlike
        // a missing gauge routine.
        for (MouseRect* row = gauge->mouse_rects; row && row->kind != mouse_end; ++row)
            if (row->handler)
                add("mouse handler", row->handler, {uint32_t(reinterpret_cast<uintptr_t>(&point)), 0x20000000}, false);
    }
    return routines;
}

TEST_F(BinaryContract, EveryReachableRoutineRemovesItsOwnArguments) {
    for (const Routine& routine : reachable_routines()) {
        // Stops the whole test, since the next step would call through the null pointer.
        ASSERT_NE(routine.address, nullptr) << routine.what;
        EXPECT_EQ(stdcall_stack_change(routine.address, routine.args.data(), uint32_t(routine.args.size()),
                                       routine.returns_float),
                  0)
            << routine.what << " does not clean its " << routine.args.size() << " argument(s) off the stack";
    }
}

TEST_F(BinaryContract, RecordsLieInWritableData) {
    std::vector<std::pair<std::string, const void*>> records = {
        {"Linkage", module_under_test().linkage},
        {"ImportTable", module_under_test().import_table},
    };
    for (GaugeHeader* gauge : bench::gauges(module_under_test())) {
        const std::string name = gauge->name;
        records.push_back({name + " header", gauge});
        records.push_back({name + " top list", gauge->elements});
        records.push_back({name + " mouse list", gauge->mouse_rects});
        for (ElementHeader* element : bench::chain(gauge)) {
            records.push_back({name + " element", element});
            // Null child and failure lists are left out as optional; a null top list or mouse list
            // is still recorded and fails, having no section.
            if (element->children) records.push_back({name + " child list", element->children});
            if (element->failures) records.push_back({name + " failure list", element->failures});
            if (element->kind == element_needle)
                records.push_back({name + " calibration", reinterpret_cast<NeedleElement*>(element)->calibration});
        }
    }
    for (const auto& [what, address] : records) {
        const DWORD flags = section_flags(address);
        EXPECT_TRUE(flags & IMAGE_SCN_MEM_WRITE) << what << " is not in a writable section";
    }
}

TEST_F(BinaryContract, ImportsOnlySystemLibraries) {
    const std::set<std::string> allowed = {"kernel32.dll", "msvcrt.dll"};
    const IMAGE_DATA_DIRECTORY& imports = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(imports.VirtualAddress, 0u);
    std::set<std::string> seen;
    // The descriptor array has no count; an entry with Name 0 ends it.
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image_base() + imports.VirtualAddress);
         entry->Name; ++entry)
        seen.insert(lower(image_base() + entry->Name));
    for (const std::string& library : seen) EXPECT_TRUE(allowed.count(library)) << "imports " << library;
}

TEST_F(BinaryContract, ExportsExactlyLinkageAndImportTable) {
    const IMAGE_DATA_DIRECTORY& exports = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(exports.VirtualAddress, 0u);
    const auto* table = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image_base() + exports.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(image_base() + table->AddressOfNames);
    std::set<std::string> seen;
    for (DWORD i = 0; i < table->NumberOfNames; ++i) seen.insert(image_base() + names[i]);
    EXPECT_EQ(seen, (std::set<std::string>{"ImportTable", "Linkage"}));
    // The names alone would miss a function exported only by ordinal, which this count includes.
    EXPECT_EQ(table->NumberOfFunctions, 2u);
}

}  // namespace
