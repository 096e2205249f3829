// Text helpers of the bench's readers of panel.cfg, values and flight files.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace bench {

// Text without the blanks around it (spaces, tabs, carriage returns, form
// feeds, vertical tabs); `lead` gets how many characters went from its start.
std::string_view trim(std::string_view text, size_t* lead = nullptr);

// One field of a comma-separated line: its text trimmed, and where in the line
// the field (blanks included) and its text start.
struct Field {
    std::string_view text;
    size_t start = 0;
    size_t text_at = 0;
};

// The fields between the commas of a line: one more than there are commas.
std::vector<Field> split_commas(std::string_view line);

}  // namespace bench
