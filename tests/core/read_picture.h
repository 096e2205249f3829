// A PNG or BMP read back with stb_image, as RGBA rows: how the tests see the pictures
// the bench writes. stb_image itself is compiled once, in tests/core/stb_image.cpp.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/core/files.h"

#include <stb_image.h>

struct ReadPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// The picture in the file; a test failure, and an empty picture, if stb_image
// cannot read it.
inline ReadPicture read_picture(const std::string& path) {
    const std::string bytes = bench::read_file(path, "picture");
    ReadPicture picture;
    int channels = 0;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                                &picture.width, &picture.height, &channels, 4);
    EXPECT_NE(data, nullptr) << path << ": " << stbi_failure_reason();
    if (data) picture.rgba.assign(data, data + size_t(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return picture;
}
