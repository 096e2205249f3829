// What the native tests of the core share: checks of the bench's error
// messages (tests/core/error_checks.h) and a temporary folder of a test's own
// with files written into it (tests/core/temp_folder.h); the Windows tests
// share both.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "tests/core/error_checks.h"
#include "tests/core/temp_folder.h"

