#include "bench/sim/loader.h"

#include <algorithm>
#include <optional>

#include "bench/core/dib.h"
#include "bench/core/hex.h"
#include "bench/core/pe.h"
#include "bench/core/records_check.h"
#include "bench/sim/guarded.h"
#include "bench/sim/service_table.h"
#include "bench/sim/system_error.h"
#include "bench/sim/utf16.h"

namespace bench {

namespace {

// Set once a module's DllMain has not returned within the time limit.
std::string stuck;
// Every module load_module loaded that unload_module has not unloaded yet.
std::vector<Module> loaded_modules;

// Runs `call` on a thread of its own and waits for it at most the time limit;
// false if it has not returned by then. The system runs a module's DllMain
// with its loader lock held, so a DllMain that never returns is left running
// there and the caller carries on. The call's state lives on the heap: a late
// return must not write into a frame that is gone.
template <typename Call, typename Result>
struct Job {
    Call call;
    Result result{};
    static DWORD WINAPI run(void* context) {
        Job& job = *static_cast<Job*>(context);
        job.result = job.call();
        return 0;
    }
};

template <typename Call, typename Result>
bool within_limit(Call call, Result& result) {
    auto* job = new Job<Call, Result>{call};
    HANDLE thread = CreateThread(nullptr, 0, Job<Call, Result>::run, job, 0, nullptr);
    if (!thread) {
        result = call();
        delete job;
        return true;
    }
    const bool returned = WaitForSingleObject(thread, call_time_limit_ms()) == WAIT_OBJECT_0;
    CloseHandle(thread);
    if (!returned) return false;  // the job is left to the stuck thread
    result = job->result;
    delete job;
    return true;
}

// At most `limit` bytes from the start of a file; none, with the system's
// error, if it cannot be opened. Others may read, write and delete the file
// meanwhile: the live window holds its copies open so.
std::optional<std::vector<unsigned char>> read_start(const std::string& path, size_t limit, DWORD& error) {
    HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    DWORD got = 0;
    while (bytes.size() < limit && ReadFile(file, block, DWORD(std::min(sizeof block, limit - bytes.size())), &got, nullptr) && got)
        bytes.insert(bytes.end(), block, block + got);
    CloseHandle(file);
    return bytes;
}

// The whole file, checked (check_file) before the system's loader sees it:
// what it is laid out as, or Error naming `path` and what keeps it from
// being loaded as a gauge module.
MappedImage checked_file(const std::string& file, const std::string& path) {
    const auto suggestion = "; give the path of a built gauge module (.gau)";
    const DWORD attributes = GetFileAttributesW(wide_path(file).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Error(path + ": is a directory" + suggestion);
    DWORD error = 0;
    const auto bytes = read_start(file, size_t(max_module_file) + 1, error);
    if (!bytes) {
        const std::string message = system_message(error);
        throw Error(path + ": " + (message.empty() ? "error " + std::to_string(error) : message) + suggestion);
    }
    return check_file(*bytes, path);
}

// What the module imports that cannot be had here: the DLLs that cannot be
// found, else the functions their DLLs do not export, at most a few of each;
// "" if everything is there. The DLLs are mapped without running their
// start-up code.
std::string missing_imports(const MappedImage& image) {
    constexpr size_t most = 4;
    std::vector<std::string> dlls, functions;
    for (const ImportedDll& dll : imports(image.view())) {
        const std::string name = printable({reinterpret_cast<const unsigned char*>(dll.name.data()), dll.name.size()});
        HMODULE found = LoadLibraryExA(dll.name.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        if (!found) {
            if (dlls.size() < most) dlls.push_back(name);
            continue;
        }
        for (const std::string& function : dll.functions) {
            const bool by_ordinal = function.starts_with("#");
            const char* wanted = by_ordinal ? MAKEINTRESOURCEA(std::stoi(function.substr(1))) : function.c_str();
            if (!GetProcAddress(found, wanted) && functions.size() < most)
                functions.push_back(
                    name + "'s " +
                    (by_ordinal ? "ordinal " + function.substr(1)
                                : printable({reinterpret_cast<const unsigned char*>(function.data()), function.size()})));
        }
        FreeLibrary(found);
    }
    auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& item : list) text += (text.empty() ? "" : ", ") + item;
        return text;
    };
    if (!dlls.empty()) return "needs " + joined(dlls) + ", which cannot be found; gauge modules import only system DLLs";
    if (!functions.empty())
        return "needs " + joined(functions) + ", which " + (functions.size() > 1 ? "their DLLs do" : "its DLL does") +
               " not export; gauge modules import only what system DLLs export";
    return "";
}

// Why LoadLibrary failed on a file check_file passed, with `error`, in words
// that say what to fix: the DLL or function it needs that cannot be found, a
// start-up routine that faulted, no room for its image.
std::string load_failure(const MappedImage& image, DWORD error) {
    if (error == ERROR_MOD_NOT_FOUND || error == ERROR_PROC_NOT_FOUND || error == ERROR_MR_MID_NOT_FOUND)
        if (const std::string missing = missing_imports(image); !missing.empty()) return missing;
    if (error == ERROR_MOD_NOT_FOUND) return "a DLL it needs cannot be found";
    if (error == ERROR_NOACCESS || error == ERROR_DLL_INIT_FAILED)
        return "the module's start-up code (DllMain) faulted or refused to load";
    if (error == ERROR_BAD_EXE_FORMAT) return "not a valid Windows DLL for this machine";
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY || error == ERROR_INVALID_ADDRESS ||
        error == ERROR_COMMITMENT_LIMIT)
        return "the system found no room in the bench's address space for its image of " + std::to_string(image.bytes.size()) +
               " bytes (error " + std::to_string(error) + ")";
    // A status the system has no words for comes back as this error.
    if (error == ERROR_MR_MID_NOT_FOUND) return "the system's loader refused it without saying why (error 317)";
    std::string message = system_message(error);
    for (size_t at; (at = message.find("%1")) != std::string::npos;) message.replace(at, 2, "the module");
    return message.empty() ? "error " + std::to_string(error) : message + " (error " + std::to_string(error) + ")";
}

// The image the system loaded at `handle`, from its headers in memory. The
// first page holds the headers (the loader maps whole pages); they say how
// large the image is.
ImageView loaded_image(HMODULE handle, const std::string& path) {
    const auto* start = reinterpret_cast<const unsigned char*>(handle);
    const std::optional<PeHeaders> first = read_headers({start, 4096});
    if (!first) throw Error(path + ": headers: the loaded image has no PE headers");
    const std::span<const unsigned char> bytes{start, first->size_of_image};
    return {.base = reinterpret_cast<uintptr_t>(handle), .bytes = bytes, .headers = read_headers(bytes).value_or(*first)};
}

template <typename Record>
Record* record_at(uint64_t address) {
    return reinterpret_cast<Record*>(uintptr_t(address));
}

}  // namespace

Module load_module(const std::string& path, const std::string& copy) {
    const std::string& file = copy.empty() ? path : copy;
    const MappedImage checked = checked_file(file, path);
    if (!stuck.empty()) throw Error(stuck);
    // What the module imports must be there first: Wine's loader binds a
    // missing function to a stub that aborts the program when called.
    if (const std::string missing = missing_imports(checked); !missing.empty()) throw Error(path + ": cannot load: " + missing);
    Module module{.path = path, .handle = nullptr, .import_table = nullptr, .linkage = nullptr, .image = {}};
    DWORD error = 0;
    const std::wstring wide = wide_path(file);
    if (!within_limit([&wide, &error] {
            const HMODULE handle = as_the_simulator([&] { return LoadLibraryW(wide.c_str()); });
            error = GetLastError();
            return handle;
        }, module.handle))
        throw Error(stuck = path + ": the module's start-up code (DllMain) did not return within " + call_time_limit_text() +
                            " s (--time-limit gives it longer)");
    if (!module.handle) throw Error(path + ": cannot load: " + load_failure(checked, error));
    loaded_modules.push_back(module);
    // Every record is checked before the bench follows it; on any fault the
    // module is unloaded again.
    try {
        module.image = loaded_image(module.handle, path);
        const ModuleRecords records = check_module(module.image, path);
        module.import_table = record_at<ImportRow>(records.import_table);
        module.linkage = record_at<ModuleLinkage>(records.linkage);
    } catch (const Error&) {
        unload_module(module);
        throw;
    }
    module.import_table[0].services = service_table();
    return module;
}

void unload_module(Module& module) {
    const auto found = std::find_if(loaded_modules.begin(), loaded_modules.end(),
                                    [&](const Module& loaded) { return loaded.handle == module.handle; });
    if (module.handle && found != loaded_modules.end()) {
        loaded_modules.erase(found);
        const HMODULE handle = module.handle;
        BOOL freed = FALSE;
        // With the loader stuck in another module's start-up code, freeing
        // would wait for it forever; the process is about to end anyway.
        if (stuck.empty() && !within_limit([handle] { return as_the_simulator([&] { return FreeLibrary(handle); }); }, freed))
            stuck = module.path + ": the module's closing code (DllMain) did not return within " + call_time_limit_text() +
                    " s when unloaded (--time-limit gives it longer)";
    }
    module = {};
}

void unload_all() {
    while (!loaded_modules.empty()) {
        Module module = loaded_modules.back();
        unload_module(module);
    }
}

const std::string& stuck_loader() { return stuck; }

// The list ends with an empty reference (load_module has checked that it
// does, within its section), after as many gauges as the module has.
std::vector<GaugeHeader*> gauges(const Module& module) {
    std::vector<GaugeHeader*> list;
    for (GaugeHeader* const* gauge = module.linkage->gauges; *gauge; ++gauge) list.push_back(*gauge);
    return list;
}

GaugeHeader* find_gauge(const Module& module, std::string_view name) {
    std::string known;
    for (GaugeHeader* gauge : gauges(module)) {
        if (gauge->name == name) return gauge;
        known += known.empty() ? "" : ", ";
        known += gauge->name;
    }
    throw Error(module.path + ": no gauge named \"" + std::string(name) + "\"; its gauges are " + known);
}

namespace {

void walk(ElementList list, std::vector<ElementHeader*>& out) {
    for (; list && *list; ++list) {
        out.push_back(*list);
        walk((*list)->children, out);
    }
}

}  // namespace

std::vector<ElementHeader*> chain(const GaugeHeader* gauge) {
    std::vector<ElementHeader*> out;
    walk(gauge->elements, out);
    return out;
}

bool has_bitmap(const Module& module, uint32_t id) {
    return find_resource(module.image, resource_bitmap, id, resource_language).has_value();
}

Bitmap load_bitmap(const Module& module, uint32_t id) {
    const std::string name = hex(id, 4);
    const std::optional<Resource> found = find_resource(module.image, resource_bitmap, id, resource_language);
    if (!found) throw Error(module.path + ": no bitmap resource " + name + " in language 1033");
    const std::string fault = dib_fault(found->bytes);
    if (!fault.empty()) throw Error(module.path + ": bitmap " + name + ": " + fault);
    return decode_dib(found->bytes);
}

const Bitmap& Pictures::get(uint32_t id) {
    auto found = bitmaps.find(id);
    if (found == bitmaps.end()) found = bitmaps.emplace(id, load_bitmap(*module, id)).first;
    return found->second;
}

}  // namespace bench
