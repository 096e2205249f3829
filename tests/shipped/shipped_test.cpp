// The shipped Brenik.gau as the oldest host sees it: Windows 95 on a 486 DX.
// Reads the built file itself (a host-side program: the PE headers by hand, the
// code through capstone), so it depends on nothing the module was built from.
#include <capstone/capstone.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/module_argument.h"

namespace {

// Set by main before the tests run, since image() reads the file on its first call.
std::string module_path;

// ---- the file ----------------------------------------------------------------

struct Section {
    // Addresses (rva) count from the image base and raw_offset from the start of the file;
    // Image::offset_of converts the first to the second.
    std::string name;
    uint32_t virtual_size, rva, raw_size, raw_offset, characteristics;
};

constexpr uint32_t scn_code = 0x00000020, scn_execute = 0x20000000, scn_write = 0x80000000;

// Positions in the optional header's table of data directories; just those the tests look at are
// named.
enum Directory { dir_export = 0, dir_import = 1, dir_resource = 2, dir_reloc = 5, dir_tls = 9, dir_delay_import = 13 };

struct Image {
    std::vector<uint8_t> bytes;
    uint32_t nt = 0;  // offset of "PE\0\0"
    std::vector<Section> sections;

    // Little-endian. A read that would cross the end of the file gives 0, so a short file shows up
    // as missing fields and failed checks.
    uint16_t u16(uint32_t at) const { return at + 2 <= bytes.size() ? uint16_t(bytes[at] | bytes[at + 1] << 8) : 0; }
    uint32_t u32(uint32_t at) const { return u16(at) | uint32_t(u16(at + 2)) << 16; }
    // The optional header follows the 4-byte signature and the 20-byte file header, hence 24.
    uint32_t optional(uint32_t offset) const { return nt + 24 + offset; }
    // In a PE32 header the directory table starts at offset 96 with 8 bytes per entry, address
    // then size. The import entry (1) therefore has its address at 104 and its size at 108.
    uint32_t directory_rva(Directory d) const { return u32(optional(96 + 8 * d)); }
    uint32_t directory_size(Directory d) const { return u32(optional(96 + 8 * d + 4)); }

    // Either size can be the larger: the file size is rounded up to the file alignment, while
    // memory may extend past it with zeroes. Taking the larger one finds the section in both
    // cases.
    const Section* section_at(uint32_t rva) const {
        for (const Section& s : sections)
            if (rva >= s.rva && rva < s.rva + std::max(s.virtual_size, s.raw_size)) return &s;
        return nullptr;
    }
    // File offset of an address relative to the image base; 0 if none holds it.
    uint32_t offset_of(uint32_t rva) const {
        const Section* s = section_at(rva);
        // An address in a section's zero-filled tail has no bytes in the file and also gives 0.
        // With rva 0x1000, raw_size 0x200 and raw_offset 0x400, address 0x1010 is at 0x410 but
        // 0x1300 gives 0. Offset 0 can mean "none" because the file's own header is there.
        return s && rva - s->rva < s->raw_size ? s->raw_offset + (rva - s->rva) : 0;
    }
    std::string text_at(uint32_t rva) const {
        std::string text;
        // Ends at the terminating zero or the end of the file; an address without file bytes gives
        // an empty string.
        for (uint32_t at = offset_of(rva); at && at < bytes.size() && bytes[at]; ++at) text += char(bytes[at]);
        return text;
    }
};

// Reads the module, or fails the calling test saying what is wrong with it.
const Image& image() {
    // Shared by all the tests: the file is read and parsed once, and the fault, if there is one,
    // is kept so that each test calling image() fails with it.
    static Image loaded;
    static std::string fault;
    static bool read = false;
    if (!read) {
        // Set before the attempt, so a failed read is not tried again.
        read = true;
        std::ifstream in(module_path, std::ios::binary);
        loaded.bytes.assign(std::istreambuf_iterator<char>(in), {});
        const Image& m = loaded;
        // Iterating over the stream buffer leaves the stream's state alone, so !in means that the
        // file did not open. A file that opens but is empty falls through to the signature check,
        // where its reads give 0.
        if (!in && m.bytes.empty())
            fault = "cannot read it; build the module first (cmake --build --preset win32)";
        else if (m.u16(0) != 0x5A4D || m.u32(m.u32(0x3C)) != 0x4550)
            fault = "not a PE file";
        loaded.nt = m.u32(0x3C);
        const uint32_t count = m.u16(m.nt + 6);
        // The section table begins right after the optional header, whose size is in the file
        // header at nt + 20.
        const uint32_t first = m.nt + 24 + m.u16(m.nt + 20);
        // A fault found above keeps this loop from running, which leaves the section list empty.
        for (uint32_t i = 0; fault.empty() && i < count; ++i) {
            // Each section header takes 40 bytes; the fields below are read at their offsets
            // within it.
            const uint32_t at = first + 40 * i;
            if (at + 40 > m.bytes.size()) {
                fault = "section table runs past the end of the file";
                break;
            }
            // The name field is 8 bytes padded with zeroes, and a name that fills it has no
            // terminator. Hence the fixed length first, then the cut at the first zero.
            std::string name(reinterpret_cast<const char*>(&m.bytes[at]), 8);
            name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
            loaded.sections.push_back(
                {name, m.u32(at + 8), m.u32(at + 12), m.u32(at + 16), m.u32(at + 20), m.u32(at + 36)});
        }
    }
    // This failure does not stop the caller: the test goes on with whatever was parsed, so its
    // later checks must cope with an image that has no sections.
    if (!fault.empty()) ADD_FAILURE() << module_path << ": " << fault;
    return loaded;
}

std::string section_table(const Image& m) {
    std::ostringstream out;
    out << "section  virtual size  file size  flags\n";
    for (const Section& s : m.sections) {
        char line[100];
        std::snprintf(line, sizeof line, "%-8s %12u %10u  0x%08X\n", s.name.c_str(), s.virtual_size, s.raw_size,
                      s.characteristics);
        out << line;
    }
    return out.str();
}

std::string lower(std::string text) {
    // Through unsigned char, because tolower is undefined for the negative values a plain char can
    // have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// ---- the headers ---------------------------------------------------------------

TEST(ShippedFile, IsA32BitDllForWindows4) {
    const Image& m = image();
    EXPECT_EQ(m.u16(m.nt + 4), 0x014C) << "machine is not i386";
    EXPECT_TRUE(m.u16(m.nt + 22) & 0x2000) << "not a DLL";
    EXPECT_EQ(m.u16(m.optional(0)), 0x010B) << "not a PE32 optional header";
    // Windows 95 refuses a library that asks for a later system.
    struct Version {
        const char* what;
        uint32_t offset;
    };
    for (const Version& v : {Version{"operating system", 40}, Version{"subsystem", 48}}) {
        const uint32_t major = m.u16(m.optional(v.offset)), minor = m.u16(m.optional(v.offset + 2));
        // Folds both parts into one number for comparing: 3.51 becomes 351 and passes, 4.0 becomes
        // 400 and passes, 4.10 becomes 410 and fails.
        EXPECT_LE(major * 100 + minor, 400u) << v.what << " version " << major << "." << minor << " is above 4.0";
    }
    // Windows 95 maps sections from files aligned to at least 512 bytes.
    EXPECT_GE(m.u32(m.optional(36)), 512u) << "file alignment";
    EXPECT_GE(m.u32(m.optional(32)), 4096u) << "section alignment";
    // Pins the preferred address. The relocations checked next let the loader move the module when
    // that address is taken.
    EXPECT_EQ(m.u32(m.optional(28)), 0x10000000u) << "image base";
    EXPECT_GT(m.directory_size(dir_reloc), 0u) << "no relocations: it could load at its base address only";
}

TEST(ShippedFile, HasNoThreadLocalStorageDirectory) {
    const Image& m = image();
    // Windows 95 refuses to load a library with one (error 1114).
    EXPECT_EQ(m.directory_rva(dir_tls), 0u) << "TLS directory at 0x" << std::hex << m.directory_rva(dir_tls);
    EXPECT_EQ(m.directory_size(dir_tls), 0u);
    // Section names are cut to 8 characters in the file.
    for (const std::string name : {".tls", ".CRT", ".ctors", ".dtors", ".eh_frame", ".pdata", ".gcc_except_table"})
        for (const Section& s : m.sections)
            EXPECT_NE(s.name, name.substr(0, 8)) << "run-time section\n" << section_table(m);
}

// Nothing beyond KERNEL32, and of it only functions Windows 95 has. The module
// imports nothing today; a name belongs here only once checked against
// Windows 95's KERNEL32.
const std::set<std::string> kernel32_allowed = {
    "GetModuleHandleA", "GetProcAddress", "GetLastError", "SetLastError", "OutputDebugStringA", "GetTickCount",
};

TEST(ShippedFile, ImportsNothingOrOnlyWindows95Kernel32) {
    const Image& m = image();
    EXPECT_EQ(m.directory_rva(dir_delay_import), 0u) << "delay-loaded imports";
    const uint32_t rva = m.directory_rva(dir_import);
    // No import directory at all is the simplest way to pass.
    if (rva == 0) return;
    // Import descriptors are 20 bytes, one per library, with the address of the library's name at
    // 12. A descriptor without a name ends the list.
    for (uint32_t entry = m.offset_of(rva); entry && m.u32(entry + 12); entry += 20) {
        const std::string library = m.text_at(m.u32(entry + 12));
        EXPECT_EQ(lower(library), "kernel32.dll") << "imports from " << library;
        // Names are listed in the lookup table (offset 0). Some linkers leave that field zero, and
        // then the address table (offset 16) holds the same entries in the file.
        const uint32_t names = m.u32(entry) ? m.u32(entry) : m.u32(entry + 16);
        for (uint32_t thunk = m.offset_of(names); thunk && m.u32(thunk); thunk += 4) {
            const uint32_t hint_name = m.u32(thunk);
            // The top bit marks an import by number, with the number in the low 16 bits. It has no
            // name to hold against the allowed list, so it fails outright and the loop moves on.
            if (hint_name & 0x80000000) {
                ADD_FAILURE() << library << " ordinal " << (hint_name & 0xFFFF) << ": imports by ordinal";
                continue;
            }
            // A 16-bit hint comes before the name, hence the 2.
            const std::string function = m.text_at(hint_name + 2);
            EXPECT_TRUE(kernel32_allowed.count(function)) << "imports " << library << "!" << function;
        }
    }
}

TEST(ShippedFile, EntryPointLiesInTheOnlyCodeSection) {
    const Image& m = image();
    const uint32_t entry = m.u32(m.optional(16));
    ASSERT_NE(entry, 0u) << "no entry point";
    // ASSERT rather than EXPECT on the result, because the loop below compares against holder and
    // the next check dereferences it.
    const Section* holder = m.section_at(entry);
    ASSERT_NE(holder, nullptr) << "entry point 0x" << std::hex << entry << " lies in no section";
    EXPECT_TRUE(holder->characteristics & scn_execute) << "entry point in " << holder->name << ", not code";
    for (const Section& s : m.sections) {
        // Either flag counts, so a section marked as code but not executable is caught as well.
        const bool executable = s.characteristics & (scn_execute | scn_code);
        // Requires exactly one code section: the flag must be set for the entry point's section
        // and clear for every other.
        EXPECT_EQ(executable, &s == holder) << s.name << ": code outside the entry point's section\n"
                                            << section_table(m);
        if (executable) {
            EXPECT_FALSE(s.characteristics & scn_write) << s.name << " is writable code";
        }
    }
}

// ---- the code --------------------------------------------------------------------

// Every instruction a 486 DX has: the 386 set, the 486's additions (bswap,
// cmpxchg, xadd, invd, wbinvd, invlpg) and the 387 set with the 486 FPU's
// (fucom*, fsin, fcos, fsincos, fprem1). Not cmov*, fcmov*, fcomi*, fucomi*,
// cmpxchg8b, rdtsc, cpuid, ud2, MMX or SSE.
const std::set<std::string> i486_instructions = {
    "aaa", "aad", "aam", "aas", "adc", "add", "and", "arpl", "bound", "bsf", "bsr", "bswap", "bt", "btc", "btr", "bts",
    "call", "lcall", "cbw", "cdq", "clc", "cld", "cli", "clts", "cmc", "cmp", "cmpsb", "cmpsw", "cmpsd", "cmpxchg",
    "cwd", "cwde", "daa", "das", "dec", "div", "enter", "hlt", "idiv", "imul", "in", "inc", "insb", "insw", "insd",
    "int", "int3", "into", "invd", "invlpg", "iret", "iretd", "ja", "jae", "jb", "jbe", "je", "jg", "jge", "jl",
    "jle", "jne", "jno", "jnp", "jns", "jo", "jp", "js", "jcxz", "jecxz", "jmp", "ljmp", "lahf", "lar", "lds", "lea",
    "leave", "les", "lfs", "lgdt", "lgs", "lidt", "lldt", "lmsw", "lodsb", "lodsw", "lodsd", "loop", "loope",
    "loopne", "lsl", "lss", "ltr", "mov", "movsb", "movsw", "movsd", "movsx", "movzx", "mul", "neg", "nop", "not",
    "or", "out", "outsb", "outsw", "outsd", "pop", "popal", "popaw", "popf", "popfd", "push", "pushal", "pushaw",
    "pushf", "pushfd", "rcl", "rcr", "ret", "retf", "rol", "ror", "sahf", "sal", "sar", "sbb", "scasb", "scasw",
    "scasd", "seta", "setae", "setb", "setbe", "sete", "setg", "setge", "setl", "setle", "setne", "setno", "setnp",
    "setns", "seto", "setp", "sets", "sgdt", "shl", "shld", "shr", "shrd", "sidt", "sldt", "smsw", "stc", "std",
    "sti", "stosb", "stosw", "stosd", "str", "sub", "test", "verr", "verw", "wait", "wbinvd", "xadd", "xchg",
    "xlatb", "xor",
    "f2xm1", "fabs", "fadd", "faddp", "fiadd", "fbld", "fbstp", "fchs", "fnclex", "fcom", "fcomp", "fcompp", "fcos",
    "fdecstp", "fdiv", "fdivp", "fidiv", "fdivr", "fdivrp", "fidivr", "ffree", "ficom", "ficomp", "fild", "fincstp",
    "fninit", "fist", "fistp", "fld", "fld1", "fldl2t", "fldl2e", "fldpi", "fldlg2", "fldln2", "fldz", "fldcw",
    "fldenv", "fmul", "fmulp", "fimul", "fnop", "fpatan", "fprem", "fprem1", "fptan", "frndint", "frstor", "fnsave",
    "fscale", "fsin", "fsincos", "fsqrt", "fst", "fstp", "fnstcw", "fnstenv", "fnstsw", "fsub", "fsubp", "fisub",
    "fsubr", "fsubrp", "fisubr", "ftst", "fucom", "fucomp", "fucompp", "fxam", "fxch", "fxtract", "fyl2x", "fyl2xp1",
};

// Capstone writes these into the mnemonic text, as in "rep movsd", so they are checked apart from
// the instruction.
const std::set<std::string> prefixes = {"rep", "repe", "repne", "lock"};

// Why a decoded instruction is not one the 486 DX has, or empty.
std::string not_486(const cs_insn& insn) {
    std::istringstream words(insn.mnemonic);
    // Splits at spaces: "rep stosd" becomes "rep" and "stosd". The last word is the instruction
    // and those before it are prefixes.
    std::vector<std::string> parts{std::istream_iterator<std::string>(words), {}};
    if (parts.empty()) return "no mnemonic";
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (!prefixes.count(parts[i])) return "prefix " + parts[i];
    if (!i486_instructions.count(parts.back())) return "not a 486 DX instruction";
    // The long forms of nop (0F 1F) came with the Pentium Pro.
    if (parts.back() == "nop" && insn.detail->x86.opcode[0] != 0x90) return "multi-byte nop";
    return {};
}

TEST(ShippedFile, EveryInstructionOfTheCodeIsOneThe486DxHas) {
    const Image& m = image();
    // The section is found through the entry point, not by name. That the module has no other code
    // is the previous test's business.
    const Section* code = m.section_at(m.u32(m.optional(16)));
    ASSERT_NE(code, nullptr) << "no code section at the entry point";
    // Added in 64 bits so that large header values cannot wrap round and pass. Capstone gets a
    // bare pointer and length below, so the range must be known to lie inside the file.
    ASSERT_LE(uint64_t(code->raw_offset) + code->raw_size, m.bytes.size());
    // The file size includes padding up to the file alignment, and the memory size can exceed what
    // the file holds; the smaller is the real code. Virtual size 0x1234 in a raw size of 0x1400
    // gives 0x1234 bytes to decode.
    const uint32_t size = std::min(code->virtual_size, code->raw_size);
    // Makes the reported addresses those of the module loaded at its preferred base.
    const uint32_t base = m.u32(m.optional(28)) + code->rva;

    csh handle;
    ASSERT_EQ(cs_open(CS_ARCH_X86, CS_MODE_32, &handle), CS_ERR_OK);
    // Must come before cs_malloc, which allocates the detail record only when this is on; not_486
    // reads the opcode bytes from it.
    cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    cs_insn* insn = cs_malloc(handle);
    const uint8_t* bytes = m.bytes.data() + code->raw_offset;
    size_t left = size;
    uint64_t address = base;
    size_t count = 0;
    std::map<std::string, int> faults;
    while (left > 0) {
        // Each successful call moves bytes, left and address past one instruction, which is what
        // ends the loop. This is a straight sweep that follows no jumps, so filler between
        // routines is checked too. After bytes that do not decode there is no telling where the
        // next instruction starts, so the sweep stops.
        if (!cs_disasm_iter(handle, &bytes, &left, &address, insn)) {
            ADD_FAILURE() << code->name << ": bytes at 0x" << std::hex << address
                          << " decode as no instruction: data in the code section, or code for a later processor";
            break;
        }
        ++count;
        const std::string why = not_486(*insn);
        // Counts each fault but describes just the first three per mnemonic, so that one bad
        // compiler setting does not flood the log. Ten uses of one mnemonic give three messages
        // here and a single "10 x" line after the loop.
        if (!why.empty() && ++faults[insn->mnemonic] <= 3)
            ADD_FAILURE() << "0x" << std::hex << insn->address << ": " << insn->mnemonic << " " << insn->op_str
                          << " (" << why << ")";
    }
    cs_free(insn, 1);
    cs_close(&handle);
    // The count is printed on success as well, so the log shows how much was really decoded.
    std::printf("%s: %zu instructions in %u bytes of %s\n", module_path.c_str(), count, size, code->name.c_str());
    for (const auto& [mnemonic, times] : faults) ADD_FAILURE() << times << " x " << mnemonic;
}

// ---- the size ----------------------------------------------------------------------

// Bytes of every bitmap resource (type 2) in the resource directory.
uint32_t bitmap_bytes(const Image& m) {
    const uint32_t root = m.offset_of(m.directory_rva(dir_resource));
    if (!root) return 0;
    // Calls each with the two words of every entry in one directory: its id or name, then where it
    // leads. The entries start after a 16-byte header whose last two halfwords count the named and
    // the numbered ones.
    auto entries = [&](uint32_t dir, auto each) {
        const uint32_t n = m.u16(dir + 12) + m.u16(dir + 14);
        for (uint32_t i = 0; i < n; ++i) each(m.u32(dir + 16 + 8 * i), m.u32(dir + 20 + 8 * i));
    };
    const uint32_t base = root;
    uint32_t total = 0;
    entries(root, [&](uint32_t type, uint32_t names) {
        // A set top bit in the second word means another directory, at the remaining 31 bits
        // counted from the root, not from the current directory. The tree has three levels: type,
        // name, language.
        if (type != 2 || !(names & 0x80000000)) return;
        entries(base + (names & 0x7FFFFFFF), [&](uint32_t, uint32_t languages) {
            if (!(languages & 0x80000000)) return;
            entries(base + (languages & 0x7FFFFFFF), [&](uint32_t, uint32_t data) {
                // At the last level the top bit is clear and the offset leads to a data entry with
                // the size at 4. Sizes are added without the padding between resources, so that
                // padding counts as beyond the bitmaps.
                if (!(data & 0x80000000)) total += m.u32(base + data + 4);
            });
        });
    });
    return total;
}

// What the module adds to its pictures - records, code, resource directory,
// version record, headers, relocations and padding - stays within 16 KiB.
TEST(ShippedFile, BeyondItsBitmapsFitsIn16KiB) {
    const Image& m = image();
    const uint32_t pictures = bitmap_bytes(m);
    // Without this a misread directory would give 0 and charge the whole file to the limit.
    ASSERT_GT(pictures, 0u) << "no bitmap resources found";
    // A file of 100,000 bytes with 90,000 of bitmaps leaves 10,000, within the limit of 16,384.
    const auto beyond = uint32_t(m.bytes.size() - pictures);
    std::printf("%s: %zu bytes, %u of them bitmaps, %u beyond\n%s", module_path.c_str(), m.bytes.size(), pictures,
                beyond, section_table(m).c_str());
    EXPECT_LE(beyond, 16384u) << "bytes beyond the bitmaps\n" << section_table(m);
}

}  // namespace

int main(int argc, char** argv) {
    const char* argument = module_argument(argc, argv);
    // RUN_ALL_TESTS returns 0 or 1, so 2 tells a missing argument from a failed test.
    if (!argument) return 2;
    module_path = argument;
    return RUN_ALL_TESTS();
}
