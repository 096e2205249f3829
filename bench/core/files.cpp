/*
 * Reads whole files, and replaces files through a temporary neighbour so that the target keeps its
 * old bytes until the new ones are complete. An AtomicFile is constructed, written to as often as
 * needed, then finished; dropping it earlier removes the temporary. That file's name carries the
 * writer's process id, which the clean-up functions read back through owner_of() to tell what dead
 * processes left from files still being written.
 */
#include "bench/core/files.h"

#include <optional>
#include <sstream>
#include <system_error>

#include "bench/core/error.h"

namespace bench {

namespace fs = std::filesystem;

// Going through u8string makes the path take the bytes as UTF-8 and not in the system's narrow
// encoding.
fs::path file_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string read_file(const std::string& path, const std::string& what) {
    std::error_code ignored;
    if (fs::is_directory(file_path(path), ignored)) throw Error(path + ": is a folder, not a " + what);
    std::ifstream in(file_path(path), std::ios::binary);
    if (!in) throw Error(path + ": cannot read this " + what + " (does it exist?)");
    std::ostringstream bytes;
    // An empty file gives "": inserting no characters sets the fail bit of `bytes` alone, which
    // nothing tests.
    bytes << in.rdbuf();
    if (in.bad()) throw Error(path + ": cannot read this " + what + " to its end");
    return bytes.str();
}

namespace {

// The folder part of a path ("" or ending in a separator) and the name after it.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return {"", path};
    // The separator stays with the folder, so folder + name is the path again: "out/a.png" gives
    // "out/" and "a.png".
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Whether `text` is 1 to 10 decimal digits.
bool decimal(std::string_view text) {
    // Ten digits hold the largest 32-bit id, 4294967295, and keep std::stoull in owner_of() from
    // overflowing.
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a file name made as `which` says, or none.
std::optional<unsigned> owner_of(std::string_view file, const StaleFiles& which) {
    // An equal length would leave no id between prefix and suffix; in a shorter name the two could
    // overlap.
    if (file.size() <= which.prefix.size() + which.suffix.size() || !file.starts_with(which.prefix) ||
        !file.ends_with(which.suffix))
        return std::nullopt;
    std::string_view id = file.substr(which.prefix.size(), file.size() - which.prefix.size() - which.suffix.size());
    if (which.numbered) {
        const size_t dash = id.find('-');
        if (dash == std::string_view::npos || !decimal(id.substr(dash + 1))) return std::nullopt;
        id = id.substr(0, dash);
    }
    if (!decimal(id)) return std::nullopt;
    const unsigned long long number = std::stoull(std::string(id));
    // Ten digits reach 9999999999; narrowing such a number would yield the id of some other
    // process.
    if (number > 0xffffffffull) return std::nullopt;
    return unsigned(number);
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path, const std::string& what, StaleParts stale) : path_(path), what_(what) {
    const auto [folder, name] = split_path(path);
    temporary_ = folder + "~" + name + "." + std::to_string(current_process_id()) + ".part";
    std::error_code ignored;
    if (fs::is_directory(file_path(path), ignored)) throw Error(path + ": is a directory; give a file name to write");
    if (stale == StaleParts::remove) remove_stale_parts(folder, name);
    // Truncates because a part bearing this process's own id, left by an earlier process with that
    // id, survives the clean-up above.
    file_.open(file_path(temporary_), std::ios::binary | std::ios::trunc);
    if (!file_) throw Error(path + ": cannot create the file; check that its folder exists and is writable");
    open_ = true;
}

// After finish() there is nothing left to do. Otherwise the stream is closed first, as Windows may
// refuse to remove an open file, and the error code keeps remove() from throwing out of a
// destructor.
AtomicFile::~AtomicFile() {
    if (!open_) return;
    file_.close();
    std::error_code ignored;
    fs::remove(file_path(temporary_), ignored);
}

void AtomicFile::write(const void* data, size_t size) {
    file_.write(static_cast<const char*>(data), std::streamsize(size));
    if (!file_) throw Error(path_ + ": could not write the whole " + what_ + " (is the disk full?)");
}

// close() writes out what is still buffered, so a full disk may show up only here; the rename
// therefore waits for its result. Call it once: closing a closed stream sets the fail bit, so a
// second call throws.
void AtomicFile::finish() {
    file_.close();
    const bool closed = !file_.fail();
    open_ = false;
    std::error_code fault;
    if (closed) fs::rename(file_path(temporary_), file_path(path_), fault);
    if (!closed || fault) {
        std::error_code ignored;
        fs::remove(file_path(temporary_), ignored);
        throw Error(path_ + ": could not replace the file with the new " + what_);
    }
}

void write_file(const std::string& path, std::string_view bytes, const std::string& what) {
    AtomicFile file(path, what);
    file.write(bytes);
    file.finish();
}

void remove_stale_files(const std::string& folder, const StaleFiles& which) {
    std::error_code fault;
    fs::directory_iterator entries(file_path(folder.empty() ? "." : folder), fault);
    if (fault) return;
    for (const fs::directory_entry& entry : entries) {
        const std::u8string text = entry.path().filename().u8string();
        const std::optional<unsigned> owner = owner_of(std::string(text.begin(), text.end()), which);
        if (!owner || *owner == current_process_id() || process_runs(*owner)) continue;
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
    }
}

void remove_stale_parts(const std::string& folder, const std::string& name) {
    remove_stale_files(folder, {.prefix = "~" + name + ".", .suffix = ".part"});
}

void remove_stale_parts(const std::string& folder) {
    std::error_code fault;
    fs::directory_iterator entries(file_path(folder.empty() ? "." : folder), fault);
    if (fault) return;
    for (const fs::directory_entry& entry : entries) {
        const std::u8string text = entry.path().filename().u8string();
        const std::string file(text.begin(), text.end());
        // Finds the dot before the id by searching from just left of ".part": in "~a.png.812.part"
        // the search starts at index 9 and stops at 6, so the name is "a.png". The size test keeps
        // size() - 6 from wrapping round.
        const size_t dot = file.size() > 5 ? file.rfind('.', file.size() - 6) : std::string::npos;
        if (!file.starts_with("~") || dot == std::string::npos) continue;
        const std::string name = file.substr(1, dot - 1);
        const std::optional<unsigned> owner = owner_of(file, {.prefix = "~" + name + ".", .suffix = ".part"});
        if (!owner || *owner == current_process_id() || process_runs(*owner)) continue;
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
    }
}

}  // namespace bench
