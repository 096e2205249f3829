#include "bench/sim/loader.h"

#include <algorithm>
#include <optional>

#include "bench/core/dib.h"
#include "bench/core/hex.h"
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
// error, if it cannot be opened. `share` says what others may do with the
// file meanwhile.
std::optional<std::vector<unsigned char>> read_start(const std::string& path, size_t limit, DWORD share, DWORD& error) {
    HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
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

// What keeps the file from being loaded as a gauge module, read from its
// headers, or "".
std::string file_fault(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "is a directory; give the path of a built gauge module (.gau)";
    DWORD error = 0;
    const auto head = read_start(path, 4096, FILE_SHARE_READ | FILE_SHARE_DELETE, error);
    if (!head) {
        const std::string message = system_message(error);
        return (message.empty() ? "error " + std::to_string(error) : message) + "; give the path of a built gauge module (.gau)";
    }
    return dll_fault(*head);
}

// The names of the DLLs a module file imports from, read from the file;
// none if it cannot be read or laid out. Shared for writing and deletion
// too: the live window holds its copies open so.
std::vector<std::string> file_imports(const std::string& file) {
    DWORD error = 0;
    const auto bytes = read_start(file, max_mapped_image, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, error);
    if (!bytes) return {};
    try {
        return imported_dlls(map_image(*bytes, file).view());
    } catch (const Error&) {
        return {};
    }
}

// Why LoadLibrary failed on `file` with `error`, in words that say what to fix:
// the DLL it needs that cannot be found, a start-up routine that faulted.
std::string load_failure(const std::string& file, DWORD error) {
    if (error == ERROR_MOD_NOT_FOUND) {
        std::string missing;
        for (const std::string& dll : file_imports(file)) {
            HMODULE found = LoadLibraryExA(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (found) {
                FreeLibrary(found);
                continue;
            }
            missing += (missing.empty() ? "" : ", ") + dll;
        }
        if (!missing.empty()) return "needs " + missing + ", which cannot be found; gauge modules import only system DLLs";
        return "a DLL it needs cannot be found";
    }
    if (error == ERROR_NOACCESS || error == ERROR_DLL_INIT_FAILED)
        return "the module's start-up code (DllMain) faulted or refused to load";
    if (error == ERROR_BAD_EXE_FORMAT) return "not a valid Windows DLL for this machine";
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
    if (const std::string why = file_fault(file); !why.empty()) throw Error(path + ": " + why);
    if (!stuck.empty()) throw Error(stuck);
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
    if (!module.handle) throw Error(path + ": cannot load: " + load_failure(file, error));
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
