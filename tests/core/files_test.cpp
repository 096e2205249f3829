// The whole-or-nothing writer and the sweeper of what killed writes left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/location.h"

namespace {

namespace fs = std::filesystem;
using namespace bench;

// Makes a folder for one test and removes it with all its contents at the end. The process id
// keeps test runs at the same time apart, but within one process every Folder has the same path,
// so two must not be alive together: the first to go would delete the other's files.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("core_files_test." + std::to_string(current_process_id()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

TEST(AtomicFile, ReplacesTheTargetOnlyWhenFinished) {
    Folder folder;
    const std::string target = folder.file("out.txt");
    write_file(target, "old", "text");
    {
        // The inner block lets the writer be destroyed without finish(), as happens when an error
        // cuts a write short.
        AtomicFile file(target, "text");
        file.write("new and longer");
        EXPECT_EQ(read_file(target, "text"), "old");  // not yet
    }  // destroyed unfinished
    EXPECT_EQ(read_file(target, "text"), "old");
    // One entry, the target itself: the abandoned write left no part file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
    write_file(target, "new", "text");
    EXPECT_EQ(read_file(target, "text"), "new");
}

TEST(AtomicFile, RefusesAFolderAndAMissingFolder) {
    Folder folder;
    EXPECT_THROW(write_file(folder.path.string(), "x", "picture"), Error);
    // A missing parent folder is an error; the writer does not create it.
    EXPECT_THROW(write_file(folder.file("no/such/out.png"), "x", "picture"), Error);
    EXPECT_THROW(read_file(folder.file("missing.txt"), "values file"), Error);
}

TEST(StaleParts, RemovesOnlyThoseOfEndedProcesses) {
    // A part file is named ~NAME.ID.part after its target and the process writing it. 4000000000
    // still fits in 32 bits, so it reads as a proper id.
    Folder folder;
    // Process ids above any a system hands out belong to no running process.
    const std::string ended = "~pic.png.4000000000.part", mine = "~pic.png." + std::to_string(current_process_id()) + ".part";
    // Of the four, only the first may go: the second belongs to this running process, 12x is no
    // process id, and the last was meant for another target.
    for (const std::string& name : {ended, mine, std::string("~pic.png.12x.part"), std::string("~other.png.4000000000.part")})
        write_file(folder.file(name), "x", "part");
    remove_stale_parts(folder.path.string() + "/", "pic.png");
    EXPECT_FALSE(fs::exists(folder.file(ended)));
    for (const std::string& kept : {mine, std::string("~pic.png.12x.part"), std::string("~other.png.4000000000.part")})
        EXPECT_TRUE(fs::exists(folder.file(kept))) << kept;
}

// A writer of many files sweeps their folder once, for every name, and has
// each file leave the folder alone.
TEST(StaleParts, OneSweepOfTheFolderTakesThoseOfEveryName) {
    Folder folder;
    const std::string me = std::to_string(current_process_id());
    // A target's name may itself hold dots, as a.b.c does, so the id is the last piece before
    // .part. The kept names each miss one thing: an ended process, a numeric id, the leading ~,
    // the exact ending, or a name before the id.
    const std::vector<std::string> removed = {"~frame-0001.png.4000000000.part", "~a.b.c.4000000000.part",
                                              "~x.4000000000.part"},
                                   kept = {"~frame-0002.png." + me + ".part", "~frame-0003.png.12x.part",
                                           "frame-0004.png.4000000000.part", "~frame-0005.png.4000000000.parts",
                                           "~.part", "~4000000000.part"};
    for (const std::vector<std::string>* names : {&removed, &kept})
        for (const std::string& name : *names) write_file(folder.file(name), "x", "part");
    {
        // Writes the very target that the first stale part belongs to, so a sweep on opening or
        // finishing would show in the check below.
        AtomicFile file(folder.file("frame-0001.png"), "picture", StaleParts::leave);
        file.finish();
    }
    EXPECT_TRUE(fs::exists(folder.file(removed[0]))) << "left by a file told to leave them";
    // Without a name the sweep covers the parts of every target in the folder.
    remove_stale_parts(folder.path.string() + "/");
    for (const std::string& name : removed) EXPECT_FALSE(fs::exists(folder.file(name))) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder.file(name))) << name;
}

// A process that keeps several files at once numbers them: ID-N. Each sweep
// takes only names made exactly its way.
TEST(StaleFiles, NumberedNamesAreTheirOwnKind) {
    Folder folder;
    const std::string me = std::to_string(current_process_id());
    // 4294967296 is one more than 32 bits hold, so it is no process id and its file stays. An
    // empty N, or one with a letter in it, also keeps a file. Without `numbered`, a name of the
    // form ID-N is left alone, just as a plain ID is when `numbered` is set.
    const struct {
        StaleFiles which;
        std::vector<std::string> removed, kept;
    } cases[] = {
        {.which = {.prefix = "view-", .suffix = ".gau", .numbered = true},
         .removed = {"view-4000000000-1.gau", "view-4000000000-12.gau"},
         .kept = {"view-" + me + "-1.gau", "view-4000000000.gau", "view-4000000000-.gau", "view-4000000000-1x.gau",
                  "view-4000000000-1.dll", "view-4294967296-1.gau", "view--1.gau"}},
        {.which = {.prefix = "view-", .suffix = ".gau"},
         .removed = {"view-4000000000.gau"},
         .kept = {"view-4000000000-1.gau", "view-" + me + ".gau", "view-4294967296.gau"}},
    };
    for (const auto& test : cases) {
        for (const std::vector<std::string>* names : {&test.removed, &test.kept})
            for (const std::string& name : *names) write_file(folder.file(name), "x", "copy");
        // The folder is passed with its closing slash, as in the other sweeps.
        remove_stale_files(folder.path.string() + "/", test.which);
        for (const std::string& name : test.removed) EXPECT_FALSE(fs::exists(folder.file(name))) << name;
        for (const std::string& name : test.kept) EXPECT_TRUE(fs::exists(folder.file(name))) << name;
        // Each case starts from an empty folder, since the two share names: view-4000000000.gau
        // must survive the first sweep and go in the second.
        fs::remove_all(folder.path);
        fs::create_directories(folder.path);
    }
}

TEST(Location, WritesOnlyTheKnownParts) {
    // Line and column count from 1, and 0 stands for unknown: without a column only the line is
    // written, and without either just the file name.
    EXPECT_EQ(prefix({"a.cfg", 3, 7}), "a.cfg:3:7: ");
    EXPECT_EQ(prefix({"a.cfg", 3, 0}), "a.cfg:3: ");
    EXPECT_EQ(prefix({"a.cfg", 0, 0}), "a.cfg: ");
}

}  // namespace
