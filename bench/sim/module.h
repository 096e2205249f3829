// A gauge module the bench has loaded (bench/sim/loader.h).
#pragma once

#include <windows.h>

#include <string>

#include "bench/core/error.h"
#include "bench/core/pe.h"
#include "model/records.h"

namespace bench {

struct Module {
    std::string path;
    HMODULE handle = nullptr;
    ImportRow* import_table = nullptr;
    ModuleLinkage* linkage = nullptr;
    ImageView image;  // the loaded image's bytes, which its records were checked in
};

}  // namespace bench
