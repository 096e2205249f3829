// Files as the bench reads and writes them. Paths are UTF-8 inside the bench,
// whatever the system's code page.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace bench {

// The path of a UTF-8 file name, for the standard library's file calls.
std::filesystem::path file_path(const std::string& utf8);

// The whole of a file's bytes. Throws Error "PATH: cannot read this WHAT
// (does it exist?)", or that it is a folder.
std::string read_file(const std::string& path, const std::string& what);

// A file written whole or not at all: the bytes go to a temporary file in the
// target's folder, ~NAME.ID.part (ID: this process's id), renamed over the
// target by finish(). Destroyed unfinished, it removes the temporary file, so
// a failed write leaves the old file as it was. What earlier killed writes of
// the same target left (remove_stale_parts) goes first.
// `what` names the file in errors ("picture", "values file").
// A writer of many files in one folder, for which a look through the folder
// for each would be slow, removes what killed writes left there at once
// (remove_stale_parts(folder)) and has each file leave them (StaleParts::leave).
enum class StaleParts { remove, leave };
class AtomicFile {
public:
    AtomicFile(const std::string& path, const std::string& what, StaleParts stale = StaleParts::remove);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();
    // Throws Error naming the file when the bytes cannot all be written.
    void write(const void* data, size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Renames the temporary file over the target. Throws Error if it cannot.
    void finish();

private:
    std::string path_, what_, temporary_;
    std::ofstream file_;
    bool open_ = false;
};

// Writes `bytes` to `path` through an AtomicFile.
void write_file(const std::string& path, std::string_view bytes, const std::string& what);

// Temporary files named after the process that made them: PREFIX ID SUFFIX,
// ID its decimal id; `numbered`: PREFIX ID-N SUFFIX, N a decimal count, for a
// process that keeps several at once.
struct StaleFiles {
    std::string prefix;
    std::string suffix;
    bool numbered = false;
};

// Removes the files of `folder` ("" or ending in '/' or '\') named exactly as
// `which` says whose ID is a process other than this one that no longer runs:
// what killed processes left behind.
void remove_stale_files(const std::string& folder, const StaleFiles& which);

// Removes the temporary files that killed writes of `name` left in `folder`:
// exactly ~NAME.ID.part, ID the decimal id of a process that no longer runs.
void remove_stale_parts(const std::string& folder, const std::string& name);
// The same for every name: ~NAME.ID.part, whatever NAME.
void remove_stale_parts(const std::string& folder);

// Supplied by the platform layer (one definition for Windows, one for POSIX).
unsigned current_process_id();
// Text of the system's code page as UTF-8: Windows' ANSI code page there,
// Windows-1252 (Latin-1 and more) elsewhere.
std::string code_page_text(std::string_view text);
// Whether a process of this id runs; one that cannot be looked at counts as running.
bool process_runs(unsigned id);

}  // namespace bench
