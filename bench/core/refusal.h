// What the file check (bench/core/pe.h) and the record check
// (bench/core/records_check.h) throw: one line naming the file, the
// structure or record and the field, and the id of the rule broken
// ("relocation-target", "gauge-names-unique"), by which the tests tell one
// rule from another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bench/core/error.h"

namespace bench {

struct Refusal : Error {
    std::string_view rule;
    Refusal(std::string_view rule_id, const std::string& message) : Error(message), rule(rule_id) {}
};

// A check's rules as data: each value of its enum with the rule's id, listed
// in the enum's order (rules_in_order says they are, at compile time).
template <typename Rule>
struct RuleId {
    Rule rule;
    std::string_view id;
};

template <typename Rule, size_t count>
constexpr bool rules_in_order(const RuleId<Rule> (&rules)[count]) {
    for (size_t i = 0; i < count; ++i)
        if (size_t(rules[i].rule) != i || rules[i].id.empty()) return false;
    return size_t(Rule::count) == count;
}

}  // namespace bench
