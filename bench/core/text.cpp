#include "bench/core/text.h"

namespace bench {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view trim(std::string_view text, size_t* lead) {
    size_t skipped = 0;
    while (skipped < text.size() && blank(text[skipped])) ++skipped;
    text.remove_prefix(skipped);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (lead) *lead = skipped;
    return text;
}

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

bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && lower(a) == lower(b); }

std::string in_quotes(std::string_view text) {
    std::string out(1, '"');
    out += text;
    return out += '"';
}

std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

std::vector<std::string> fill(std::string_view text, size_t width) {
    std::vector<std::string> lines(1);
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        if (word.empty()) continue;
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
    }
    return lines;
}

}  // namespace bench
