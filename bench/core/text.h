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

// The text of a file's bytes as every reader of the bench takes it: a UTF-8
// byte-order mark at the start skipped, a DOS end-of-file mark (^Z) at the
// end dropped. Empty when the bytes are UTF-16 (see is_utf16).
std::string_view file_text(std::string_view bytes);
// Whether the bytes are UTF-16 text (a UTF-16 byte-order mark, or a NUL
// beside every other byte of the first line), which the bench does not read.
bool is_utf16(std::string_view bytes);
// "saved as UTF-16; save it as ANSI or UTF-8", for messages.
inline constexpr const char* utf16_advice = "is saved as UTF-16; save it as ANSI or UTF-8";

// The next line of `text`, taken off it: up to its line feed, a carriage
// return before the line feed dropped (CRLF or LF line ends).
std::string_view next_line(std::string_view& text);

// Where the first byte of `text` lies that is not text: a control character
// (below 0x20, or 0x7F) other than a tab; npos when none is.
size_t control_at(std::string_view text);
// What a reader says of that byte: "a NUL byte (0x00) is not text; ..." or
// "control character 0x07 is not text; ...".
std::string control_fault(char byte);

// A copy with the ASCII capitals made small; other bytes kept.
std::string lower(std::string_view text);
// The same text but for the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b);
// "TEXT", in double quotes, for messages; control characters in it shown as
// \xNN, so that a message stays one whole line.
std::string in_quotes(std::string_view text);

// UTF-8 text as the standard library hands it out (a path's u8string()).
std::string utf8(std::u8string_view text);
// Whether `text` is well-formed UTF-8 (plain ASCII is).
bool is_utf8(std::string_view text);
// Text of the Windows-1252 code page (Western Windows' ANSI, Latin-1 with
// more letters in 0x80-0x9F) as UTF-8.
std::string windows_1252_to_utf8(std::string_view text);

// Lines of text the bench prints end within 79 columns: a line of all 80
// makes the Windows console wrap by itself and show an empty line after it.
inline constexpr size_t text_columns = 79;

// The words of `text` (split at spaces) filled into lines of at most `width`
// characters; a word longer than that stands alone on its line.
std::vector<std::string> fill(std::string_view text, size_t width);

}  // namespace bench
