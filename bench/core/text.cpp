/*
 * Takes file bytes apart into lines and fields, checks and converts encodings, and quotes or wraps
 * text for messages. A reader asks is_utf16 first, takes file_text, then calls next_line until the
 * text is empty, and gives each line to control_at and to trim or split_commas. Those cutting
 * functions return views into the caller's bytes, which must outlive them, and their positions are
 * 0-based byte offsets. Nothing is kept between calls.
 */
#include "bench/core/text.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view file_text(std::string_view bytes) {
    // An empty file gives the same empty result, so a caller that must tell the two apart has to
    // ask is_utf16 itself.
    if (is_utf16(bytes)) return {};
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    while (bytes.ends_with('\x1a')) bytes.remove_suffix(1);
    return bytes;
}

bool is_utf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    // Without a mark: ASCII letters each beside a NUL, as far as the first line goes.
    const std::string_view line = bytes.substr(0, std::min<size_t>(bytes.find('\n'), 64));
    if (line.size() < 4) return false;
    // Takes the bytes in pairs, and each pair must hold exactly one NUL: "61=1" fails at its first
    // pair. An odd last byte is left out, such as the NUL before a big-endian line feed.
    for (size_t i = 0; i + 1 < line.size(); i += 2)
        if ((line[i] == 0) == (line[i + 1] == 0)) return false;
    return true;
}

std::string_view next_line(std::string_view& text) {
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // The line feed goes too, so a loop that runs until the text is empty sees "a\nb\n" as two
    // lines, with no empty third.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

size_t control_at(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters, so every accented letter would be refused.
        const unsigned char c = (unsigned char)text[i];
        if ((c < 0x20 && c != '\t') || c == 0x7f) return i;
    }
    return std::string_view::npos;
}

std::string control_fault(char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned((unsigned char)byte));
    return (byte == 0 ? std::string("a NUL byte (0x00)") : std::string("control character ") + hex) +
           " is not text; remove it (is this a text file?)";
}

std::string_view trim(std::string_view text, size_t* lead) {
    size_t skipped = 0;
    while (skipped < text.size() && blank(text[skipped])) ++skipped;
    text.remove_prefix(skipped);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // For text that is all blanks this is its whole length.
    if (lead) *lead = skipped;
    return text;
}

// The result has at least one field, even for an empty line, so callers may read the first
// unchecked. "0, 70,," gives four: "0", "70" with start 2 and text_at 3, and two empty ones. After
// a final comma, start equals the line's length, which find and substr accept.
std::vector<Field> split_commas(std::string_view line) {
    std::vector<Field> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        size_t lead = 0;
        const std::string_view text =
            trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), &lead);
        fields.push_back({text, start, start + lead});
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Lowering never changes the length, so the size test settles most unequal names without making
// copies.
bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && lower(a) == lower(b); }

std::string in_quotes(std::string_view text) {
    std::string out(1, '"');
    for (const char c : text) {
        if ((unsigned char)c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned((unsigned char)c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out += '"';
}

std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

bool is_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Length 0 means a byte that cannot start a character. 0xC0 and 0xC1 would spell ASCII in
        // two bytes, and the size test keeps the loop below from reading past the end.
        if (!length || (length > 1 && c < 0xc2) || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if (((unsigned char)text[i + k] >> 6) != 2) return false;
        i += length;
    }
    return true;
}

std::string windows_1252_to_utf8(std::string_view text) {
    // 0x80-0x9F: the letters and signs Windows puts there; the five it leaves
    // free stand for themselves, as Windows maps them.
    static constexpr char16_t high[32] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
        0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
    std::string out;
    for (const char byte : text) {
        const unsigned c = (unsigned char)byte;
        const unsigned code = c >= 0x80 && c < 0xa0 ? unsigned(high[c - 0x80]) : c;
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            // 0xE9 becomes 0xC3 0xA9: the top bits go into the first byte, the low six into the
            // second.
            out += char(0xc0 | code >> 6), out += char(0x80 | (code & 0x3f));
        } else {
            out += char(0xe0 | code >> 12), out += char(0x80 | (code >> 6 & 0x3f)), out += char(0x80 | (code & 0x3f));
        }
    }
    return out;
}

std::vector<std::string> fill(std::string_view text, size_t width) {
    std::vector<std::string> lines(1);
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        if (word.empty()) continue;
        // A word too long for any line finds the current line empty and stays there, so no empty
        // line comes before it. Width counts bytes, not characters.
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
    }
    return lines;
}

}  // namespace bench
