// Checks of the bench's error messages, for the native tests of the core and
// the Windows tests alike.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "bench/core/error.h"

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The call throws a bench::Error whose message holds `part`; the failure gives
// the message, or says that nothing was thrown.
inline testing::AssertionResult throws_error(const std::function<void()>& call, const std::string& part) {
    try {
        call();
    } catch (const bench::Error& error) {
        if (contains(error.what(), part)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the error \"" << error.what() << "\" does not say \"" << part << "\"";
    }
    return testing::AssertionFailure() << "no error; expected one saying \"" << part << "\"";
}
