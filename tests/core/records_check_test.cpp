// The file check and the record check over module files read natively: the
// built module and the working fixture pass; every fixture built with a
// record wrong, and every copy with bytes changed, is refused with one line
// naming the structure or record and the field, by the rule it breaks; every
// rule of both checks has such a case; and a field exactly at a bound passes.
#include "bench/core/records_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/refusal.h"
#include "tests/core/errors_and_folders.h"
#include "tests/core/records_cases.h"

namespace {

using namespace bench;
using namespace records_cases;

const std::string build = BRENIK_WIN32_BUILD "/";

// What loading would refuse the file with, short of loading it: the file
// check, as load_module runs it first, then the record check over the image.
struct Found {
    std::string rule, message;
};
Found refusal(const std::string& path) {
    const std::string bytes = read_file(path, "module");
    try {
        check_module(check_file(bytes_of(bytes), path).view(), path);
    } catch (const Refusal& refused) {
        return {std::string(refused.rule), refused.what()};
    } catch (const Error& error) {
        return {"(no rule)", error.what()};
    }
    return {};
}

TEST(RecordsCheck, TheBuiltModuleAndTheWorkingFixturePass) {
    for (const char* name : {"Brenik.gau", "fixture_gauge.dll"}) {
        SCOPED_TRACE(name);
        const ModuleFile file = open_module(build + name);
        const MappedImage checked = check_file(bytes_of(file.bytes), file.path);
        EXPECT_EQ(checked.bytes, file.image.bytes);
        const ModuleRecords records = check_module(file.view(), file.path);
        EXPECT_EQ(records.linkage, file.linkage);
        EXPECT_EQ(records.import_table, find_export(file.view(), "ImportTable", file.path));
    }
    const ModuleFile real = open_module(build + "Brenik.gau");
    for (const char* gauge : {"Airspeed", "fuel0", "fuel1", "fuel2", "oiltemp", "Radtemp", "brake", "fuel_selector", "vaskfuel"})
        EXPECT_NE(real.gauge(gauge), 0u) << gauge;
}

// The cases the Windows tests run through the loader too (a few of them,
// tests/malformed_test.cpp).
TEST(RecordsCheck, EveryMalformedModuleIsRefusedByItsRuleWithOneLineNamingTheField) {
    const TempFolder folder("records-check");
    for (const Refused& c : refused_modules(build, folder.path + "/")) {
        SCOPED_TRACE(c.name);
        const Found found = refusal(c.path);
        EXPECT_EQ(found.rule, c.rule) << found.message;
        EXPECT_EQ(found.message.rfind(c.path + ": ", 0), 0u) << found.message;
        EXPECT_NE(found.message.find(c.message), std::string::npos) << found.message;
        EXPECT_EQ(found.message.find('\n'), std::string::npos) << found.message;
    }
}

// Each rule of either check has a case that breaks it and no rule before
// it; a rule added to a check without one fails here.
TEST(RecordsCheck, EveryRuleOfBothChecksHasACase) {
    const TempFolder folder("records-rules");
    std::set<std::string> covered;
    for (const Refused& c : refused_modules(build, folder.path + "/")) covered.insert(c.rule);
    std::set<std::string> rules;
    for (const auto& list : {file_rules(), record_rules()})
        for (std::string_view rule : list) {
            EXPECT_TRUE(rules.insert(std::string(rule)).second) << rule << " is the id of two rules";
            EXPECT_TRUE(covered.count(std::string(rule))) << "no case breaks rule " << rule;
        }
    for (const std::string& rule : covered)
        EXPECT_TRUE(rules.count(rule)) << "a case names " << rule << ", a rule of neither check";
}

TEST(RecordsCheck, FieldsExactlyAtTheirBoundsPass) {
    const TempFolder folder("records-bounds");
    for (const std::string& path : modules_at_bounds(build, folder.path + "/")) {
        SCOPED_TRACE(path);
        const Found found = refusal(path);
        EXPECT_EQ(found.message, "");
    }
}

}  // namespace
