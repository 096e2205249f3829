// stb_image, compiled once for every test that reads back the pictures written.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
