// Where in a file a fault lies, written the one way every file error of the
// bench uses, as compilers write it so that editors can jump there:
// "PATH:LINE:COLUMN: ", "PATH:LINE: " without a column, "PATH: " for the file
// as a whole.
#pragma once

#include <string>

namespace bench {

struct Location {
    std::string file;
    int line = 0;    // 1-based; 0: the file as a whole
    int column = 0;  // 1-based; 0: the line as a whole
};

// "PATH:LINE:COLUMN: ", with the parts that are 0 left out.
std::string prefix(const Location& at);

}  // namespace bench
