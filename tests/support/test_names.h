// Names of parameterised test cases. CTest runs each case under its gtest
// name, so a case is named by what it is, never by its index or by the bytes
// of its parameter (which change from build to build):
//
//   struct Case { const char* name; ... };           // the name comes first
//   void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
//   INSTANTIATE_TEST_SUITE_P(Group, Suite, ::testing::Values(Case{"EmptyText", ...}, ...),
//                            testnames::ByName());
//
// A plain parameter (an int, an enum, a text) gets a generator that says
// what the value stands for, e.g. [](const auto& info) { return "Step" + std::to_string(info.param); }.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testnames {

// A text as a test name: letters and digits stay, every other run of
// characters becomes one '_' (gtest takes nothing else).
inline std::string identifier(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "unnamed" : out;
}

// The generator for case structs with a `name` member.
struct ByName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return identifier(info.param.name);
    }
};

}  // namespace testnames
