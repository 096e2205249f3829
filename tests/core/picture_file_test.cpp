// Pictures written to files: PNG (read back with stb_image) and BMP at any
// scale, other names refused, and written whole or not at all.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/picture_file.h"
#include "tests/core/read_picture.h"


namespace {

namespace fs = std::filesystem;
using namespace bench;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("core_picture_file_test." + std::to_string(current_process_id()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    int entries() const { return int(std::distance(fs::directory_iterator(path), fs::directory_iterator())); }
};

// What a PNG encoder meets: runs of one colour, rows like the one above,
// transparent and partly covered pixels, and noise that repeats nothing.
Image sample_picture() {
    Image image(37, 23, opaque(0x203040));
    uint32_t seed = 7;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (y >= 6 && y < 12 && x > 20) image.at(x, y) = {};  // transparent
            if (y == 13) image.at(x, y) = opaque(0xffffff, float(x) / (image.width - 1));
            if (y >= 16) {
                seed = seed * 1103515245u + 12345u;
                image.at(x, y) = opaque(seed >> 8 & 0xffffff, float(seed >> 28) / 15);
            }
        }
    return image;
}

// Every scale, as PNG and BMP: the file holds the picture, each pixel a K x K
// block; PNG with its transparency (straight alpha), BMP over black.
TEST(PictureFile, EveryScaleWritesThePictureAsPngOrBmp) {
    Folder folder;
    const Image image = sample_picture();
    for (int scale : {1, 2, 5, 16})
        for (const std::string kind : {"png", "bmp"}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << kind);
            const std::string path = folder.file("sample." + kind);
            write_picture(image, path, scale);
            EXPECT_EQ(read_file(path, "picture").substr(0, 2), kind == "png" ? "\x89P" : "BM");
            const ReadPicture picture = read_picture(path);
            ASSERT_EQ(picture.width, image.width * scale);
            ASSERT_EQ(picture.height, image.height * scale);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    const Pixel& q = image.at(x / scale, y / scale);
                    const unsigned char* p = picture.at(x, y);
                    const uint32_t rgb = uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
                    if (kind == "bmp") {
                        ASSERT_EQ(rgb, image.rgb(x / scale, y / scale)) << x << ", " << y;
                        continue;
                    }
                    ASSERT_EQ(p[3], (unsigned char)std::lround(q.a * 255)) << x << ", " << y;
                    if (q.a > 0) {
                        for (int c = 0; c < 3; ++c) {
                            const float premultiplied = (&q.r)[c];
                            ASSERT_EQ(p[c], (unsigned char)std::lround(std::clamp(premultiplied / q.a, 0.0f, 1.0f) * 255))
                                << x << ", " << y << " channel " << c;
                        }
                    }
                }
        }
    EXPECT_EQ(folder.entries(), 2) << "no temporary file left";
}

TEST(PictureFile, OtherNamesTooLargePicturesAndUnwritablePlacesAreRefused) {
    Folder folder;
    const std::string kept = folder.file("kept.png");
    write_file(kept, "the old picture", "picture");
    fs::create_directory(folder.path / "folder.png");
    struct Case {
        std::string path;
        Image image;
        int scale;
        std::string message;
    };
    const Image small(4, 4, opaque(0xffffff));
    const Case cases[] = {
        {folder.file("gauge.jpg"), small, 1, folder.file("gauge.jpg") + ": write a .png or a .bmp picture"},
        {folder.file("gauge"), small, 1, folder.file("gauge") + ": write a .png or a .bmp picture"},
        {kept, Image(5000, 1), 16, kept + ": 80000x16 is too large a picture"},
        {folder.file("no_such_folder/gauge.png"), small, 1,
         "gauge.png: cannot create the file; check that its folder exists and is writable"},
        {folder.file("folder.png"), small, 1, "folder.png: is a directory; give a file name to write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            write_picture(c.image, c.path, c.scale);
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(read_file(kept, "picture"), "the old picture");
    EXPECT_EQ(folder.entries(), 2) << "nothing written, nothing left behind";
    // The kind goes by the name's ending in any case.
    write_picture(small, folder.file("upper.PNG"));
    write_picture(small, folder.file("upper.Bmp"));
    EXPECT_EQ(read_picture(folder.file("upper.PNG")).width, 4);
    EXPECT_EQ(read_picture(folder.file("upper.Bmp")).width, 4);
}

// A write killed half way leaves the old picture whole under its name and its
// temporary file beside it, which the next write of the picture removes.
TEST(PictureFile, AKilledWriteLeavesTheOldPictureIntact) {
    Folder folder;
    const std::string path = folder.file("killed.png");
    write_file(path, "the old picture, to be kept", "picture");
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // About 3.7 GB of pixels: far longer to write than the test waits.
        write_picture(Image(1900, 1900, opaque(0x808080)), path, 16);
        _exit(0);
    }
    const std::string part = folder.file("~killed.png." + std::to_string(writer) + ".part");
    bool writing = false;
    for (int tries = 0; tries < 2000 && !writing; ++tries) {
        std::error_code ignored;
        writing = fs::file_size(part, ignored) > 0 && !ignored;
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(writing) << "the writer never started writing";
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";
    EXPECT_EQ(read_file(path, "picture"), "the old picture, to be kept");
    EXPECT_TRUE(fs::exists(part));
    write_picture(Image(3, 3, opaque(0xffffff)), path);
    EXPECT_EQ(read_picture(path).width, 3);
    EXPECT_FALSE(fs::exists(part)) << "left after the next write";
}

}  // namespace

namespace {

// What the PNG coder meets in a large picture: blocks of codes made for their
// bytes, a skew of byte counts that Huffman's lengths would take past deflate's
// 15 bits (Fibonacci counts), long runs and repeated rows; and a region of a
// picture coded alone, as the animated PNG writer codes its frames.
TEST(PictureFile, LargePicturesAndRegionsReadBack) {
    Folder folder;
    std::mt19937 random(11);
    // Byte steps of the red channel with Fibonacci counts, shuffled.
    std::vector<unsigned char> steps;
    for (uint64_t a = 1, b = 1, step = 1; step < 26; ++step, b = a + b, a = b - a)
        steps.insert(steps.end(), size_t(a), (unsigned char)step);
    std::shuffle(steps.begin(), steps.end(), random);
    const int width = 700, height = 500;
    Image image(width, height, opaque(0x3c423c));
    unsigned char red = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            if (y < 300 && i < steps.size()) image.at(x, y) = opaque(uint32_t(red += steps[i]) << 16);
            else if (y >= 400 && y < 450) image.at(x, y) = opaque(random() & 0xffffff, float(random() % 256) / 255);
            else if (y >= 450 && x % 100 < 50) image.at(x, y) = opaque(0xe6e6dc);
        }
    const std::string path = folder.file("large.png");
    write_picture(image, path);
    const ReadPicture whole = read_picture(path);
    ASSERT_EQ(whole.width, width);
    const Rgba8 bytes = rgba8(image);
    EXPECT_EQ(memcmp(whole.rgba.data(), bytes.pixels.data(), whole.rgba.size()), 0);
    EXPECT_LT(read_file(path, "picture").size(), size_t(width) * height) << "smaller than a byte a pixel";

    const Region region{.x = 13, .y = 290, .width = 401, .height = 170};
    const std::string alone = std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", png_header(region.width, region.height)) +
                              png_chunk("IDAT", png_image_data(bytes, region)) + png_chunk("IEND", "");
    write_file(path, alone, "picture");
    const ReadPicture part = read_picture(path);
    ASSERT_EQ(part.width, region.width);
    ASSERT_EQ(part.height, region.height);
    for (int y = 0; y < region.height; ++y)
        ASSERT_EQ(memcmp(part.at(0, y), &bytes.pixels[size_t(region.y + y) * width + region.x], size_t(region.width) * 4), 0)
            << "row " << y;
}

}  // namespace
