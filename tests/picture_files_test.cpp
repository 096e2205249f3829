// The files the bench reads and writes on Windows: pictures at the largest
// scale, written whole or not at all by the program (the pictures themselves:
// tests/core/picture_file_test.cpp); module and picture paths in any script;
// errors that say what is wrong with a path.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/core/picture_file.h"
#include "bench/sim/run.h"
#include "bench/sim/utf16.h"
#include "tests/core/read_picture.h"
#include "tests/kit.h"
#include "tests/test_module.h"


namespace {

using PictureFiles = ModuleTest;


std::string work_dir() { return own_folder("pictures"); }

// Airspeed at 61 = 100 as drawn in memory.
bench::Image airspeed() {
    bench::Pictures library{.module = &module_under_test(), .bitmaps = {}};
    bench::GaugeRun run = bench::start_gauge(gauge_named("Airspeed"), library);
    bench::set_var(61, 100);
    bench::settle(run);
    return bench::draw(run, library);
}

TEST_F(PictureFiles, PanelAtTheLargestScaleFitsInMemory) {
    const std::string path = work_dir() + "panel16.png";
    std::string out, err;
    ASSERT_EQ(run_gaugebench({"panel", module_path(), "--scale", "16", "-o", path}, &out, &err), 0) << err;
    EXPECT_TRUE(contains(out, "wrote " + path)) << out;
    const std::string bytes = read_file(path);
    ASSERT_GT(bytes.size(), 33u);
    int width = 0, height = 0, channels = 0;
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &width,
                                      &height, &channels));
    EXPECT_EQ(width % 16, 0);
    EXPECT_GT(width, 16 * 500);
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << "written to the end";
}

TEST_F(PictureFiles, NamesOtherThanPngOrBmpAndUnwritablePlacesAreRefused) {
    const std::string keep = work_dir() + "kept.png";
    std::ofstream(keep, std::ios::binary) << "the old picture";
    CreateDirectoryA((work_dir() + "folder.png").c_str(), nullptr);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {work_dir() + "gauge.jpg", "gauge.jpg: write a .png or a .bmp picture"},
        {work_dir() + "gauge", "gauge: write a .png or a .bmp picture"},
        {work_dir() + "no_such_folder/gauge.png", "cannot create the file; check that its folder exists"},
        {work_dir() + "folder.png", "folder.png: is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string err;
        EXPECT_EQ(run_gaugebench({"render", module_path(), "Airspeed", "-o", c.path}, nullptr, &err), 1);
        EXPECT_TRUE(contains(err, c.message)) << err;
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()) != INVALID_FILE_ATTRIBUTES, c.path.find("folder.png") != std::string::npos);
    }
    EXPECT_EQ(read_file(keep), "the old picture");
    // Nothing left behind: no temporary file in the folder.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((work_dir() + "~*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// A write killed half way leaves the old picture whole under its name. (A
// BMP: the whole panel enlarged 16 times is some 300 MB, long enough to be
// caught writing; the PNG of it is written too quickly.)
TEST_F(PictureFiles, AKilledWriteLeavesTheOldPictureIntact) {
    const std::string path = work_dir() + "killed.bmp";
    const std::string old = "the old picture, to be kept";
    std::ofstream(path, std::ios::binary) << old;
    std::ostringstream command;
    command << '"' << beside_module("gaugebench.exe") << "\" panel \"" << module_path() << "\" --scale 16 -o \"" << path << '"';
    std::string line = command.str();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Wait until the temporary file is being written, then kill the program.
    const std::string pattern = work_dir() + "~killed.bmp.*";
    bool writing = false;
    for (int tries = 0; tries < 400 && !writing; ++tries) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            writing = found.nFileSizeLow > 0;
            FindClose(search);
        }
        if (!writing) Sleep(5);
    }
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    EXPECT_TRUE(writing) << "the program never started writing";
    EXPECT_EQ(read_file(path), old);
    // What a killed write leaves is its temporary file, beside the picture;
    // the next write of the picture removes it.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    EXPECT_NE(search, INVALID_HANDLE_VALUE) << "the killed write left no temporary file";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    bench::write_picture(airspeed(), path);
    EXPECT_EQ(read_picture(path).width, 156);
    search = FindFirstFileA(pattern.c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName << " left after the next write";
    if (search != INVALID_HANDLE_VALUE) {
        DeleteFileA((work_dir() + found.cFileName).c_str());
        FindClose(search);
    }
}

// A write removes the temporary files of earlier writes of the same picture
// whose process has ended, and nothing else.
TEST_F(PictureFiles, AWriteRemovesOnlyTheStalePartsOfItsOwnPicture) {
    // A process that runs for the test: a suspended copy of this program.
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string line = std::string("\"") + program + "\" --gtest_list_tests";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION running{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                               &running));
    const std::string live = std::to_string(running.dwProcessId);
    const std::string gone = "4000000000";  // a multiple of 4 as process ids are, far above any in use
    const std::string folder = work_dir() + "parts/";
    CreateDirectoryA(folder.c_str(), nullptr);
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"~pic.png." + gone + ".part", true},
        {"~pic.png." + live + ".part", false},           // its writer still runs
        {"~other.png." + gone + ".part", false},         // another picture's
        {"~pic.png.x" + gone + ".part", false},          // not a process id
        {"~pic.png." + gone + ".part.keep", false},      // not the bench's pattern
        {"~pic.png.." + gone + ".part", false},
        {"pic.png." + gone + ".part", false},
        {"~pic.png.99999999999.part", false},            // no process id is that large
    };
    for (const auto& c : cases) std::ofstream(folder + c.name) << "part";
    bench::write_picture(airspeed(), folder + "pic.png");
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileAttributesA((folder + c.name).c_str()) == INVALID_FILE_ATTRIBUTES, c.removed) << c.name;
        DeleteFileA((folder + c.name).c_str());
    }
    EXPECT_EQ(read_picture(folder + "pic.png").width, 156);
    TerminateProcess(running.hProcess, 0);
    CloseHandle(running.hProcess);
    CloseHandle(running.hThread);
}

// Paths in any script, in-process and through the program's command line.
TEST_F(PictureFiles, PathsInAnyScriptWork) {
    const std::string folder = work_dir() + "m/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // m/日本語
    CreateDirectoryW(bench::wide_path(work_dir() + "m").c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(bench::wide_path(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::string module = folder + "/\xe8\xa8\x88\xe5\x99\xa8.gau";  // 計器.gau
    ASSERT_TRUE(CopyFileW(bench::wide_path(module_path()).c_str(), bench::wide_path(module).c_str(), FALSE));
    const std::string picture = folder + "/\xe7\x94\xbb.png";  // 画.png
    std::string out, err;
    EXPECT_EQ(run_gaugebench({"list", module}, &out, &err), 0) << err;
    EXPECT_TRUE(contains(out, "Airspeed")) << out;
    EXPECT_EQ(run_gaugebench({"render", module, "Airspeed", "-o", picture}, &out, &err), 0) << err;
    EXPECT_EQ(read_picture(picture).width, 156);

    // The program reads its arguments as UTF-16 and keeps them whole.
    DeleteFileW(bench::wide_path(picture).c_str());
    std::wstring line = L"\"" + bench::wide_path(beside_module("gaugebench.exe")) + L"\" render \"" + bench::wide_path(module) +
                        L"\" Airspeed -o \"" + bench::wide_path(picture) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(read_picture(picture).width, 156);
}

// Errors about a module's path say what is wrong in plain words.
TEST_F(PictureFiles, ModulePathErrorsSayWhatIsWrong) {
    CreateDirectoryA((work_dir() + "a_folder.gau").c_str(), nullptr);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {work_dir() + "a_folder.gau", "a_folder.gau: is a directory"},
        {work_dir() + "missing.gau", "missing.gau: File not found; give the path of a built gauge module (.gau)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string err;
        EXPECT_EQ(run_gaugebench({"list", c.path}, nullptr, &err), 1);
        EXPECT_TRUE(contains(err, c.message)) << err;
        EXPECT_FALSE(contains(err, "%1")) << err;
        EXPECT_FALSE(contains(err, ".;")) << err;
    }
}

}  // namespace
