// The one reader of the numbers the bench is given: on its command line, in
// the live window, in values, flight and panel.cfg files. The rules are the
// same everywhere: blanks around a number are ignored (see trim), never
// inside it; an optional + or - leads; digits are decimal (leading zeros are
// still decimal, never octal) and, where the reader allows, 0x-hex; nothing
// is ever wrapped or cut to fit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bench {

// What a real number may be written as beyond decimal digits with a point.
struct NumberForm {
    bool hex = true;       // 0x then hex digits, a hex fraction and a binary p exponent: 0x10, 0x1.8p3
    bool exponent = true;  // a decimal exponent: 1e3, 2.5E-2
    bool special = true;   // nan, inf and infinity, in any case
};

// Positions and sizes in a panel.cfg: 12, -3, 10.5, nothing else.
inline constexpr NumberForm plain_decimal{.hex = false, .exponent = false, .special = false};

// The number a text starts with and the text after it.
struct Leading {
    double value = 0;
    std::string_view rest;   // what follows the number, blanks kept
    bool too_large = false;  // beyond the largest double (value: an infinity of its sign); no reader takes it
};

// The real number at the start of `text` (blanks before it skipped), or
// nullopt when none starts there. A number below the smallest double reads as
// zero with its sign; one beyond the largest is marked too_large.
std::optional<Leading> leading_number(std::string_view text, const NumberForm& form = {});

// `text` as one real number, blanks around it aside; nullopt for anything
// else, a number too large included.
std::optional<double> read_number(std::string_view text, const NumberForm& form = {});

// Why `text` is not one number of the form, for messages: "is not a number",
// or for a number beyond the largest double "is too large: numbers go up to
// 1.8e308" (with ", or write inf" where the form takes inf).
std::string number_fault(std::string_view text, const NumberForm& form = {});

// `text` as one real number. Throws Error `WHAT "TEXT" ` and number_fault.
double parse_number(std::string_view text, const std::string& what, const NumberForm& form = {});

// `text` as one integer, decimal or (with `hex`) 0x-hex, within long long;
// nullopt for anything else.
std::optional<long long> read_integer(std::string_view text, bool hex = true);

// `text` as one integer, decimal or 0x-hex, from `low` to `high`. Throws
// Error `WHAT "TEXT" is not an integer (decimal or 0x-hex)` or `WHAT TEXT is
// out of range: give LOW to HIGH`.
long long parse_integer(std::string_view text, const std::string& what, long long low, long long high);

}  // namespace bench
