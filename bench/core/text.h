// Text helpers of the bench's readers of panel.cfg, values and flight files,
// and of the messages that quote what they read. Text is UTF-8 inside the
// bench; names compare without regard to ASCII case, as Windows and the
// simulator compare them.
#pragma once

#include <cstddef>
#include <string>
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

// A copy with the ASCII capitals made small; other bytes kept.
std::string lower(std::string_view text);
// The same text but for the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b);
// "TEXT", in double quotes, for messages.
std::string in_quotes(std::string_view text);

// UTF-8 text as the standard library hands it out (a path's u8string()).
std::string utf8(std::u8string_view text);

// Lines of text the bench prints end within 79 columns: a line of all 80
// makes the Windows console wrap by itself and show an empty line after it.
inline constexpr size_t text_columns = 79;

// The words of `text` (split at spaces) filled into lines of at most `width`
// characters; a word longer than that stands alone on its line.
std::vector<std::string> fill(std::string_view text, size_t width);

}  // namespace bench
