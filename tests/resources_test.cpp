// Bitmap resources and the version record of the built module.
#include <windows.h>
#include <winver.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gauges/pictures.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"
#include "version.h"

namespace {

// ---- every picture -----------------------------------------------------------

BOOL CALLBACK collect_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
    // A resource name is either a string pointer or a small number carried in the pointer itself.
    // IS_INTRESOURCE tells them apart by the bits above the low 16; only then may the pointer
    // value be taken as an id. A bitmap named by a string is passed over here and so gets no
    // format check below.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<uint32_t>*>(out)->push_back(uint32_t(uintptr_t(name)));
    // TRUE asks for the next name; FALSE would end the enumeration after the first.
    return TRUE;
}

// The caller's vector travels as an integer in the LONG_PTR, so its element type must stay WORD
// here and at the call.
BOOL CALLBACK collect_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR out) {
    reinterpret_cast<std::vector<WORD>*>(out)->push_back(language);
    return TRUE;
}

std::vector<uint32_t> bitmap_ids() {
    std::vector<uint32_t> ids;
    // The call's result is dropped: a failed enumeration leaves the list empty, which the test
    // below reports.
    EnumResourceNamesA(module_under_test().handle, MAKEINTRESOURCEA(2) /* RT_BITMAP */, collect_name,
                       reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

TEST(Resources, EveryBitmapHasItsFormatAndOnlyUSEnglish) {
    const std::vector<uint32_t> ids = bitmap_ids();
    ASSERT_FALSE(ids.empty()) << module_path() << " carries no bitmap resources";
    for (uint32_t id : ids) {
        SCOPED_TRACE("bitmap " + hex(id));
        // Starts from the module and looks each id up in the registry; the next test goes the
        // other way, so neither side can hold a picture the other lacks.
        const pictures::Row* format = pictures::find(id);
        ASSERT_NE(format, nullptr) << "not in the picture registry, gauges/pictures.h";

        std::vector<WORD> languages;
        EnumResourceLanguagesA(module_under_test().handle, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(id),
                               collect_language, reinterpret_cast<LONG_PTR>(&languages));
        // Comparing whole vectors catches a missing language, a wrong one and an extra one alike.
        EXPECT_EQ(languages, std::vector<WORD>{bench::resource_language});

        const bench::Bitmap bitmap = picture(id);
        EXPECT_EQ(bitmap.width, format->size.x);
        EXPECT_EQ(bitmap.height, format->size.y);
        EXPECT_EQ(bitmap.bit_count, format->bits);
        EXPECT_EQ(bitmap.compression, uint32_t(BI_RGB));
        EXPECT_TRUE(bitmap.bottom_up);
        // An 8-bit picture must carry a full colour table, and any other depth none at all.
        EXPECT_EQ(bitmap.palette.size(), format->bits == 8 ? 256u : 0u);
    }
}

// Every row of the registry is in the module; a picture that repeats another is
// that one byte for byte, and every other picture differs from all the rest.
TEST(Resources, EveryRegisteredPictureIsInTheModuleAndRepeatsOnlyWhatItSays) {
    for (const pictures::Row& row : pictures::rows) {
        SCOPED_TRACE(std::string(row.name) + " " + hex(row.id));
        const std::string_view bytes = resource_bytes(row.id);
        ASSERT_FALSE(bytes.empty()) << "missing from the module";
        for (const pictures::Row& other : pictures::rows) {
            // Only rows that are not repeats serve as the yardstick. With A and B originals and C
            // a repeat of A, C is held against A (must match) and B (must differ), while A is not
            // held against C, where a match would look like a fault.
            if (&other == &row || other.same_as) continue;
            const bool same = resource_bytes(other.id) == bytes;
            EXPECT_EQ(same, row.same_as == other.id) << (same ? "the same as " : "differs from ") << other.name;
        }
    }
}

TEST(Resources, EveryBitmapAnElementNamesExists) {
    for (GaugeHeader* gauge : bench::gauges(module_under_test())) {
        for (ElementHeader* element : bench::chain(gauge)) {
            uint32_t frames = 1;
            // An icon's frames are consecutive bitmap ids from resource_id: id 0x100 with 3 frames
            // needs 0x100, 0x101 and 0x102. The kind must be checked before the cast, as only
            // icons have frame_count.
            if (element->kind == element_icon) frames = reinterpret_cast<IconElement*>(element)->frame_count;
            for (uint32_t i = 0; i < frames; ++i) {
                const uint32_t id = element->resource_id + i;
                EXPECT_TRUE(bench::has_bitmap(module_under_test(), id))
                    << "gauge " << gauge->name << " names bitmap " << hex(id) << ", which the module lacks";
            }
        }
    }
}

// ---- version record ------------------------------------------------------------

TEST(Resources, VersionRecordReadsBack) {
    const std::string& path = module_path();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << path << " has no version record";
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data()));

    // VerQueryValueA hands back pointers into data, so the buffer must outlive fixed, translation
    // and each value.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts, the higher part first. Version 1.2.3 gives high
    // 0x00010002 and low 0x00030000, the fourth part being 0.
    constexpr DWORD high = BRENIK_VERSION_MAJOR << 16 | BRENIK_VERSION_MINOR, low = BRENIK_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // The length is in bytes here: 4 is one pair of WORDs, which the next two lines read.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);  // U.S. English
    EXPECT_EQ(translation[1], 0x04b0);  // Unicode

    struct Text {
        const char* name;
        const char* value;  // nullptr: any non-empty text
    };
    const Text texts[] = {
        {"FileDescription", "Flight Simulator 98 Gauge"},
        {"FileVersion", BRENIK_VERSION_TEXT},
        {"ProductVersion", BRENIK_VERSION_TEXT},
        {"CompanyName", nullptr},
        {"ProductName", nullptr},
        {"LegalCopyright", nullptr},
    };
    for (const Text& text : texts) {
        // The key's block name is the language and code page checked above, written as eight hex
        // digits.
        const std::string key = std::string("\\StringFileInfo\\040904b0\\") + text.name;
        char* value = nullptr;
        ASSERT_TRUE(VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
            << key << " is missing";
        if (text.value) {
            EXPECT_STREQ(value, text.value) << key;
        } else {
            EXPECT_GT(std::string(value).size(), 0u) << key;
        }
    }
}

}  // namespace
