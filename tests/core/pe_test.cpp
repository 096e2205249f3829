// The PE reader over the built module read as a file, and over copies of it
// with bytes changed where a module being built may hold anything.
#include "bench/core/pe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "bench/core/dib.h"
#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/records_check.h"
#include "bench/core/refusal.h"
#include "tests/core/records_cases.h"

namespace {

using namespace bench;
using records_cases::bytes_of;

// The slash is joined to the macro as adjacent string literals, so the build must define the macro
// as a quoted string.
const std::string build = BRENIK_WIN32_BUILD "/";

// Read once, at first use, and shared by the tests. It is const, so a test that wants changed
// bytes makes its own copy.
const std::string& module_bytes() {
    static const std::string bytes = read_file(build + "Brenik.gau", "module");
    return bytes;
}

// Mapped once and kept until the program ends, so views taken from it, and the pointers into their
// bytes, stay valid in every test that uses them.
const MappedImage& module_image() {
    static const MappedImage image = map_image(bytes_of(module_bytes()), "Brenik.gau");
    return image;
}

// The result points into headers.sections, so it is good only as long as that vector lives
// unchanged. It is null if no section has the name, which callers check before use.
const Section* section_named(const PeHeaders& headers, const std::string& name) {
    for (const Section& section : headers.sections)
        if (section.name == name) return &section;
    return nullptr;
}

TEST(PeFile, TheModuleIsA32BitDllWhoseSectionsHoldWhatTheirNamesSay) {
    EXPECT_NO_THROW(check_file(bytes_of(module_bytes()), "Brenik.gau"));
    const std::optional<PeHeaders> headers = read_headers(bytes_of(module_bytes()));
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->machine, machine_i386);
    // Tests a single bit, so other characteristics may be set beside it.
    EXPECT_TRUE(headers->characteristics & file_is_dll);
    std::vector<std::string> names;
    for (const Section& section : headers->sections) names.push_back(section.name);
    // Compares the order as well as the names; the .data case in the malformed files below counts
    // on .data being the fourth section.
    EXPECT_EQ(names, (std::vector<std::string>{".text", ".rdata", ".edata", ".data", ".rsrc", ".reloc"}));
    struct Kind {
        const char* name;
        bool code, data, writable;
    };
    for (const Kind& kind : {Kind{".text", true, false, false}, Kind{".rdata", false, true, false},
                             Kind{".edata", false, true, false}, Kind{".data", false, true, true}}) {
        SCOPED_TRACE(kind.name);
        const Section* section = section_named(*headers, kind.name);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->code(), kind.code);
        EXPECT_EQ(section->data(), kind.data);
        EXPECT_EQ(section->writable(), kind.writable);
        // Added in 64 bits, since a 32-bit sum could wrap and pass: 0xFFFFF000 + 0x2000 would come
        // out as 0x1000.
        EXPECT_LE(uint64_t(section->rva) + section->size, headers->size_of_image);
    }
}

// The mapped image holds each section's file bytes at its RVA, and
// file_offset leads from an RVA back to the same byte.
TEST(PeFile, MappingLaysEverySectionAtItsAddress) {
    const MappedImage& image = module_image();
    const ImageView view = image.view();
    EXPECT_EQ(view.base, image.headers.image_base);
    EXPECT_EQ(view.bytes.size(), image.headers.size_of_image);
    for (const Section& section : view.headers.sections) {
        SCOPED_TRACE(section.name);
        // With a raw size of 0 the last-byte address below would be computed from 0 - 1, which
        // wraps.
        ASSERT_GT(section.raw_size, 0u);
        // The first and last byte that are both in the file and in the section. The file part may
        // be padded beyond the section, or the section may run on past it, hence the smaller of
        // the two sizes. With rva 0x1000, size 0x234 and raw size 0x400 the addresses are 0x1000
        // and 0x1233.
        for (uint32_t rva : {section.rva, section.rva + std::min(section.raw_size, section.size) - 1}) {
            const std::optional<uint32_t> at = file_offset(image.headers, rva);
            ASSERT_TRUE(at);
            EXPECT_EQ(*at, section.raw_offset + (rva - section.rva));
            EXPECT_EQ(view.bytes[rva], static_cast<unsigned char>(module_bytes()[*at]));
        }
        // Compares pointers, which works because both sides point into the sections of this same
        // view.
        EXPECT_EQ(view.section_of(view.start_of(section)), &section);
        // The end is one past the last byte, so it no longer belongs to the section.
        EXPECT_EQ(view.section_of(view.end_of(section)) == &section, false);
    }
    EXPECT_FALSE(file_offset(image.headers, image.headers.size_of_image + 1));
    // Four bytes that end exactly at the image's end are given. One byte further and the answer is
    // empty, not the three bytes that are left; an address below the base is empty too.
    EXPECT_TRUE(view.at(view.end() - 4, 4).size() == 4);
    EXPECT_TRUE(view.at(view.end() - 3, 4).empty());
    EXPECT_TRUE(view.at(view.base - 1, 1).empty());
}

TEST(PeFile, ExportsAreFoundByNameInTheWritableData) {
    const ImageView view = module_image().view();
    const Section* data = section_named(view.headers, ".data");
    ASSERT_NE(data, nullptr);
    for (const char* name : {"Linkage", "ImportTable"}) {
        SCOPED_TRACE(name);
        const uint64_t address = find_export(view, name, "Brenik.gau");
        // The address includes the image base, as section_of expects, and must lie in .data
        // itself, not just anywhere in the image.
        EXPECT_EQ(view.section_of(address), data);
    }
    // One letter short and one too many: a comparison by prefix would accept one or the other. A
    // missing name gives 0 and is not an error.
    EXPECT_EQ(find_export(view, "Linkag", "Brenik.gau"), 0u);
    EXPECT_EQ(find_export(view, "LinkageX", "Brenik.gau"), 0u);
    EXPECT_TRUE(imported_dlls(view).empty()) << "the module imports nothing";
}

// Every bitmap the resource script names is in the module, in language
// 1033, byte for byte the file's picture without its 14-byte file header.
TEST(PeFile, EveryBitmapOfTheResourceScriptIsAResourceOfTheModule) {
    const ImageView view = module_image().view();
    std::ifstream script(BRENIK_SOURCE_DIR "/resources/bitmaps/pictures.rc");
    // Group 1 is the id in hex, group 2 the picture's path. The backslash before the last quote
    // keeps the bracket and quote from ending the raw string there; the regex reads it as a plain
    // quote.
    const std::regex line(R"((0x[0-9A-Fa-f]+) BITMAP "([^"]+)\")");
    int count = 0;
    for (std::string text; std::getline(script, text);) {
        std::smatch match;
        if (!std::regex_search(text, match, line)) continue;
        // Base 16 lets stoul take the 0x prefix along with the digits.
        const uint32_t id = uint32_t(std::stoul(match[1], nullptr, 16));
        SCOPED_TRACE(match[1].str());
        const std::string file = read_file(BRENIK_SOURCE_DIR "/resources/" + match[2].str(), "picture");
        const std::optional<Resource> found = find_resource(view, resource_bitmap, id, resource_language);
        ASSERT_TRUE(found);
        EXPECT_EQ(std::string(found->bytes.begin(), found->bytes.end()), file.substr(14));
        EXPECT_EQ(dib_fault(found->bytes), "");
        // The found bytes lie inside the view, so their distance from its start, added to the
        // base, must equal the address reported.
        EXPECT_EQ(found->address, view.base + uint64_t(found->bytes.data() - view.bytes.data()));
        EXPECT_FALSE(find_resource(view, resource_bitmap, id, 1031)) << "no other language";
        ++count;
    }
    // If the script cannot be opened or no line matches, the loop checks nothing, and without this
    // the test would pass.
    EXPECT_GT(count, 0);
    EXPECT_FALSE(find_resource(view, resource_bitmap, 0x0FFF, resource_language));
    // Cut to 16 bits, 0x11000 would be 0x1000, a bitmap the module does have, so an id that is
    // silently shortened would be found here.
    EXPECT_FALSE(find_resource(view, resource_bitmap, 0x11000, resource_language)) << "ids are 16-bit";
}

TEST(PeFile, TheVersionRecordGivesTheProjectsVersion) {
    const std::optional<FileVersion> version = file_version(module_image().view());
    ASSERT_TRUE(version);
    std::ostringstream text;
    // Three parts are joined with dots to compare with the project's version; the fourth has no
    // place in that text and must be 0.
    text << version->major << "." << version->minor << "." << version->patch;
    EXPECT_EQ(text.str(), BRENIK_VERSION);
    EXPECT_EQ(version->build, 0u);
}

TEST(PeFile, ImportsAreReadFromTheImportDirectory) {
    const std::string bytes = read_file(build + "fixture_gauge.dll", "module");
    // The image is a temporary, gone at the end of this statement; the names are strings of their
    // own and outlive it.
    const std::vector<std::string> names = imported_dlls(map_image(bytes_of(bytes), "fixture_gauge.dll").view());
    EXPECT_NE(std::find(names.begin(), names.end(), "msvcrt.dll"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "KERNEL32.dll"), names.end());
    // What the loader looks for before loading: each DLL's functions by name.
    const std::vector<ImportedDll> dlls = imports(map_image(bytes_of(bytes), "fixture_gauge.dll").view());
    // Both readers walk the same directory, so they must agree on the number of DLLs.
    ASSERT_EQ(dlls.size(), names.size());
    EXPECT_EQ(dlls[0].name, "KERNEL32.dll");
    const std::vector<std::string>& functions = dlls[0].functions;
    EXPECT_NE(std::find(functions.begin(), functions.end(), "DeleteCriticalSection"), functions.end());
    EXPECT_NE(std::find(functions.begin(), functions.end(), "GetModuleHandleA"), functions.end());
}

// ---- malformed files ---------------------------------------------------------

uint32_t word(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // memcpy reads at any alignment. The value comes out in the machine's byte order, which
    // matches the file's on little-endian x86. There is no bounds check: at + 4 must not exceed
    // the size.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Writes the low bytes of value, lowest first, as PE files store numbers: 0x20b with width 2
// becomes 0x0b, 0x02. at() throws if a write would leave the string, so a wrong offset shows up as
// an error.
void put(std::string& bytes, size_t at, uint32_t value, int width = 4) {
    for (int i = 0; i < width; ++i) bytes.at(at + i) = char(value >> (8 * i));
}

// The word at 0x3c of the DOS header gives the offset of the PE signature. It is read from the
// unchanged module, so the offset still holds after a test has altered the copy.
size_t nt() { return word(module_bytes(), 0x3c); }
// Skips the 4-byte signature and the 20-byte file header.
size_t optional() { return nt() + 24; }
// The file offset of an RVA of the module.
size_t at_rva(uint32_t rva) { return *file_offset(module_image().headers, rva); }
// The directory gives an RVA, but the tests change file bytes, so it is turned into a file offset.
// In the table there, the two 16-bit entry counts are at 12 and the first entry starts at 16,
// which puts its subdirectory offset at 20.
size_t resource_root() { return at_rva(module_image().headers.directory(directory_resource).rva); }
// The word at 24 from here is the number of exported names.
size_t export_directory() { return at_rva(module_image().headers.directory(directory_export).rva); }

// The readers on their own, without the file check before them (as over an
// image the system loaded): each change is read with no fault and refused
// in words, or bounded.
TEST(PeFile, ChangedBytesAreRefusedOrBoundedNeverFollowed) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        std::string map_error;  // what map_image throws, "" if it maps
    };
    // From nt(), the machine is at 4, the section count at 6, and byte 23 is the high half of the
    // characteristics, where 0x20 is the DLL bit. From optional(), the image size is at 56 and the
    // directories start at 96, 8 bytes each: exports, imports at 8, resources at 16. Section
    // headers follow 224 bytes of optional header, 40 bytes each with the file offset at 20, so 40
    // * 3 + 20 is that of .data.
    const Case cases[] = {
        {"short", [](std::string& b) { b.resize(63); }, "no PE32 header"},
        {"no MZ", [](std::string& b) { b[1] = 'X'; }, "no PE32 header"},
        {"headers past the end", [](std::string& b) { put(b, 0x3c, uint32_t(b.size())); }, "no PE32 header"},
        {"machine", [](std::string& b) { put(b, nt() + 4, 0x8664, 2); }, ""},
        {"program", [](std::string& b) { b[nt() + 23] &= ~0x20; }, ""},
        {"PE32+", [](std::string& b) { put(b, optional(), 0x20b, 2); }, "no PE32 header"},
        {"huge image", [](std::string& b) { put(b, optional() + 56, 0x7fffffff); },
         "is larger than the 67108864 the bench lays out"},
        {"section past the file", [](std::string& b) { put(b, nt() + 24 + 224 + 40 * 3 + 20, 0x7ffffff0); },
         "section .data has its bytes at 0x7FFFFFF0"},
        {"65535 sections", [](std::string& b) { put(b, nt() + 6, 0xffff, 2); }, ""},
        {"resource counts", [](std::string& b) { put(b, resource_root() + 12, 0xffffffff); }, ""},
        {"resource subdirectory", [](std::string& b) { put(b, resource_root() + 20, 0xfffffff0); }, ""},
        {"resources outside", [](std::string& b) { put(b, optional() + 96 + 16, 0x7ffffff0); }, ""},
        {"exports", [](std::string& b) { put(b, export_directory() + 24, 0x40000000); }, ""},
        {"imports", [](std::string& b) { put(b, optional() + 96 + 8, module_image().headers.directory(directory_resource).rva); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so no change carries over into the next.
        std::string bytes = module_bytes();
        c.change(bytes);
        // Declared outside the try so that the image is still there for the readers below.
        std::optional<MappedImage> image;
        try {
            image = map_image(bytes_of(bytes), "copy.gau");
            // Reached only if mapping succeeded, so a case that expects an error fails here; the
            // first check in the handler catches the reverse.
            EXPECT_EQ(c.map_error, "");
        } catch (const Error& error) {
            EXPECT_NE(c.map_error, "") << error.what();
            EXPECT_NE(std::string(error.what()).find("copy.gau: "), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.map_error), std::string::npos) << error.what();
        }
        if (!image) continue;
        const ImageView view = image->view();
        // A header that claims 65535 sections still yields at most 96, and an import directory
        // pointed at other data at most 64 DLLs, so a false count cannot keep the readers going.
        EXPECT_LE(view.headers.sections.size(), 96u);
        EXPECT_LE(imported_dlls(view).size(), 64u);
        // Only find_export may refuse, and only about the export table. The other readers stand
        // outside the try, so an exception from one of them fails the test.
        try {
            (void)find_export(view, "Linkage", "copy.gau");
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("copy.gau: export table: "), std::string::npos) << error.what();
        }
        (void)find_resource(view, resource_bitmap, 0x1000, resource_language);
        (void)file_version(view);
    }
}

// Every byte of the structures a loader follows, set to 0, to 0xFF and
// flipped in its top bit, one at a time: the file check refuses the copy by
// one of its rules in one line, or passes it, and then every reader and the
// record check over it stay inside it (refusing by a rule, or finding what
// they look for). Nothing else is thrown.
TEST(PeFile, EverySingleByteChangeOfTheStructuresIsRefusedOrReadSafely) {
    const MappedImage& image = module_image();
    // Hides the function of the same name inside this test and gives the same offsets.
    auto at_rva = [&](uint32_t rva) { return size_t(*file_offset(image.headers, rva)); };
    // Without a readable version record this stays empty and the ASSERT stops the test before
    // version is dereferenced for the spans.
    const std::optional<Resource> version =
        file_version(image.view()) ? find_resource(image.view(), resource_version, 1) : std::nullopt;
    ASSERT_TRUE(version);
    struct Span {
        size_t from, count;
    };
    // Each span is a file offset and a byte count. The version's address includes the image base,
    // which is taken off before the offset is looked up.
    const Span spans[] = {
        {0, image.headers.size_of_headers},  // headers, section table, directories
        {at_rva(image.headers.directory(directory_export).rva), 0x5b},
        {at_rva(image.headers.directory(directory_import).rva), 20},
        {at_rva(image.headers.directory(directory_relocations).rva), 0x40},
        {resource_root(), 0x100},
        {at_rva(uint32_t(version->address - image.headers.image_base)), 0x100},
    };
    // A refusal may come from check_file or from check_module, so both rule lists are allowed. The
    // set holds views, not copies, so the strings behind the lists must outlive it; each list is
    // fetched twice, for begin and for end, and both calls must give the same range.
    const std::set<std::string_view> rules = [] {
        std::set<std::string_view> all(file_rules().begin(), file_rules().end());
        all.insert(record_rules().begin(), record_rules().end());
        return all;
    }();
    int refused = 0, passed = 0;
    // One copy serves the whole test: a byte is changed in place and put back, which saves copying
    // the module for every change.
    std::string bytes = module_bytes();
    for (const Span& span : spans)
        for (size_t at = span.from; at < span.from + span.count; ++at)
            for (const auto change :
                 {+[](char) { return char(0); }, +[](char) { return char(0xff); }, +[](char c) { return char(c ^ 0x80); }}) {
                // change is a plain function pointer; the unary + gives the three lambdas one
                // common type, which the braced list needs.
                const char was = bytes[at];
                // A byte that is already 0 or 0xFF would leave the module as it was and be counted
                // as passed without testing anything.
                if (change(was) == was) continue;
                bytes[at] = change(was);
                // Only Refusal is caught, so an exception of another type ends the test as a
                // failure.
                try {
                    const MappedImage copy = check_file(bytes_of(bytes), "copy.gau");
                    const ImageView view = copy.view();
                    (void)imported_dlls(view);
                    (void)file_version(view);
                    (void)find_resource(view, resource_bitmap, 0x1000, resource_language);
                    // Comes last because it may refuse, and the readers before it would then not
                    // run over this copy.
                    check_module(view, "copy.gau");
                    ++passed;
                } catch (const Refusal& refusal) {
                    ++refused;
                    const std::string message = refusal.what();
                    EXPECT_TRUE(rules.count(refusal.rule)) << at << ": " << message;
                    // rfind from position 0 finds the text only at the very start, so this asks
                    // whether the message begins with the file's name.
                    EXPECT_EQ(message.rfind("copy.gau: ", 0), 0u) << at << ": " << message;
                    EXPECT_EQ(message.find('\n'), std::string::npos) << at << ": " << message;
                }
                // Outside the try so that it runs after a refusal as well; otherwise the changes
                // would pile up and a later refusal could stem from an earlier byte.
                bytes[at] = was;
            }
    EXPECT_GT(refused, 0);
    EXPECT_GT(passed, 0) << "bytes no structure depends on (a time stamp, a checksum) pass";
}

// The cases above where the module's parts are still there, changed: what
// the reader finds then.
TEST(PeFile, ChangedDirectoriesFindNothingOrAreNamed) {
    // The changed string is gone when this returns, so the mapped image must hold its own bytes
    // for the views taken later.
    auto image_of = [](const std::function<void(std::string&)>& change) {
        std::string bytes = module_bytes();
        change(bytes);
        return map_image(bytes_of(bytes), "copy.gau");
    };
    // Sets both 16-bit entry counts to 65535. The table is then given up as a whole, so the bitmap
    // and the version are both not found.
    const MappedImage no_counts = image_of([](std::string& b) { put(b, resource_root() + 12, 0xffffffff); });
    EXPECT_FALSE(find_resource(no_counts.view(), resource_bitmap, 0x1000, resource_language));
    EXPECT_FALSE(file_version(no_counts.view()));
    // Moves the resource directory's RVA beyond the image.
    const MappedImage outside = image_of([](std::string& b) { put(b, optional() + 96 + 16, 0x7ffffff0); });
    EXPECT_FALSE(find_resource(outside.view(), resource_bitmap, 0x1000, resource_language));
    const MappedImage sizes = image_of([](std::string& b) {
        // The first bitmap's data entry, made larger than the image.
        const std::optional<Resource> found = find_resource(module_image().view(), resource_bitmap, 0x1000, resource_language);
        const uint32_t rva = uint32_t(found->address - module_image().headers.image_base);
        // A data entry holds the RVA and the size side by side, so the pair of words identifies
        // it. The bound leaves room for both words.
        for (size_t at = resource_root(); at + 8 <= b.size(); at += 4)
            if (word(b, at) == rva && word(b, at + 4) == found->bytes.size()) return put(b, at + 4, 0x7fffffff);
        // FAIL returns from this lambda, not from the test, and so needs a function that returns
        // void.
        FAIL() << "no data entry for bitmap 0x1000";
    });
    // The oversized entry costs only its own bitmap; its neighbour 0x1100 is still found.
    EXPECT_FALSE(find_resource(sizes.view(), resource_bitmap, 0x1000, resource_language));
    EXPECT_TRUE(find_resource(sizes.view(), resource_bitmap, 0x1100, resource_language));
    // 0x40000000 is the 1073741824 of the message. At 4 bytes a name the table would take
    // 0x100000000 bytes, which is 0 in 32 bits, so a bounds check computed in 32 bits would let it
    // through.
    const MappedImage exports = image_of([](std::string& b) { put(b, export_directory() + 24, 0x40000000); });
    try {
        (void)find_export(exports.view(), "Linkage", "copy.gau");
        // Reached only if find_export did not throw.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "copy.gau: export table: its tables of 1073741824 names and 2 addresses do not lie inside the image");
    }
}

// ---- bitmaps ----------------------------------------------------------------

std::vector<unsigned char> dib(int width, int height, int bits, std::vector<uint32_t> palette,
                               std::vector<unsigned char> rows) {
    // The 40 header bytes start as zeros, so fields not set below, such as the compression at 16,
    // stay 0.
    std::vector<unsigned char> bytes(40);
    // Writes 4 bytes, lowest first. The word at 12 carries two fields, planes 1 in the low half
    // and the bits per pixel in the high half: 8 bits give 0x00080001, so byte 14 holds the 8.
    auto set = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = (unsigned char)(value >> (8 * i));
    };
    set(0, 40), set(4, uint32_t(width)), set(8, uint32_t(height)), set(12, 1 | bits << 16), set(32, uint32_t(palette.size()));
    for (uint32_t colour : palette)
        for (int i = 0; i < 4; ++i) bytes.push_back((unsigned char)(colour >> (8 * i)));
    // The rows go in as given; the caller orders them and adds the padding.
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

// Rows are stored bottom row first, each padded to 4 bytes.
TEST(Dib, DecodesBottomUpRowsThroughThePalette) {
    // Three pixels and one byte of padding a row. The 9 is padding and lies outside the two-colour
    // palette, so a decoder that took it for a pixel would fail. The second stored row, 0, 0, 1,
    // is the top one and comes out first, as 0x0000ff, 0x0000ff, 0x00ff00.
    const auto eight = dib(3, 2, 8, {0x0000ff, 0x00ff00}, {1, 0, 1, 9, 0, 0, 1, 9});
    ASSERT_EQ(dib_fault(eight), "");
    const Bitmap picture = decode_dib(eight);
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x0000ff, 0x0000ff, 0x00ff00, 0x00ff00, 0x0000ff, 0x00ff00}));
    // A 24-bit pixel is stored blue, green, red, so 0x0a, 0x0b, 0x0c becomes 0x0c0b0a; one byte
    // pads each row to 4.
    const auto twenty_four = dib(1, 2, 24, {}, {0x01, 0x02, 0x03, 0, 0x0a, 0x0b, 0x0c, 0});
    ASSERT_EQ(dib_fault(twenty_four), "");
    EXPECT_EQ(decode_dib(twenty_four).pixels, (std::vector<uint32_t>{0x0c0b0a, 0x030201}));
}

TEST(Dib, FaultsNameWhatIsWrong) {
    struct Case {
        std::vector<unsigned char> bytes;
        std::string fault;
    };
    // Takes the bytes by value, so good stays whole for the next case. Changing one byte is
    // enough, as the low byte of a field comes first.
    auto changed = [](std::vector<unsigned char> bytes, size_t at, unsigned char value) {
        bytes[at] = value;
        return bytes;
    };
    // 40 bytes of header, 2 colours of 4 bytes and 2 rows of 4 bytes make 56. With a height of 3
    // the need is 40 + 8 + 12 = 60, the figure in the fault below.
    const auto good = dib(3, 2, 8, {0, 0}, {1, 0, 1, 9, 0, 0, 1, 9});
    const Case cases[] = {
        {{good.begin(), good.begin() + 39}, "holds 39 bytes, less than a bitmap header"},
        {changed(good, 0, 44), "header size 44 is not that of a bitmap header (40, 52, 56, 108 or 124)"},
        {changed(good, 0, 124), "header size 124 runs past the 56-byte resource"},
        {changed(good, 12, 2), "planes 2, not 1"},
        {changed(good, 14, 4), "4 bits per pixel, compression 0: not an uncompressed 8- or 24-bit DIB"},
        {changed(good, 16, 1), "8 bits per pixel, compression 1: not an uncompressed 8- or 24-bit DIB"},
        {changed(good, 8, 3), "3x3 at 8 bits with 2 colours needs 60 bytes, the resource holds 56"},
        {changed(good, 4, 0), "size 0x2 is not 1 to 4096 pixels a side"},
    };
    for (const Case& c : cases) EXPECT_EQ(dib_fault(c.bytes), c.fault);
}

}  // namespace
