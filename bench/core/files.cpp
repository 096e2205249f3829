#include "bench/core/files.h"

#include <sstream>
#include <system_error>

#include "bench/core/error.h"

namespace bench {

namespace fs = std::filesystem;

fs::path file_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string read_file(const std::string& path, const std::string& what) {
    std::error_code ignored;
    if (fs::is_directory(file_path(path), ignored)) throw Error(path + ": is a folder, not a " + what);
    std::ifstream in(file_path(path), std::ios::binary);
    if (!in) throw Error(path + ": cannot read this " + what + " (does it exist?)");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw Error(path + ": cannot read this " + what + " to its end");
    return bytes.str();
}

namespace {

// The folder part of a path ("" or ending in a separator) and the name after it.
std::pair<std::string, std::string> split_path(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path, const std::string& what) : path_(path), what_(what) {
    const auto [folder, name] = split_path(path);
    temporary_ = folder + "~" + name + "." + std::to_string(current_process_id()) + ".part";
    std::error_code ignored;
    if (fs::is_directory(file_path(path), ignored)) throw Error(path + ": is a directory; give a file name to write");
    remove_stale_parts(folder, name);
    file_.open(file_path(temporary_), std::ios::binary | std::ios::trunc);
    if (!file_) throw Error(path + ": cannot create the file; check that its folder exists and is writable");
    open_ = true;
}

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

void remove_stale_parts(const std::string& folder, const std::string& name) {
    const std::string prefix = "~" + name + ".", suffix = ".part";
    std::error_code fault;
    fs::directory_iterator entries(file_path(folder.empty() ? "." : folder), fault);
    if (fault) return;
    for (const fs::directory_entry& entry : entries) {
        const std::u8string text = entry.path().filename().u8string();
        const std::string file(text.begin(), text.end());
        if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string id = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        if (id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos) continue;
        const unsigned long long number = std::stoull(id);
        if (number > 0xffffffffull || number == current_process_id() || process_runs(unsigned(number))) continue;
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
    }
}

}  // namespace bench
