// The one-line error form both programs use: "program: what is wrong".
#pragma once

#include <cstdint>
#include <string>

namespace velk::cli {

// "WHAT LOW to HIGH": what a whole-number option takes, from its limits.
std::string whole_range(const std::string& what, std::uint64_t low, std::uint64_t high);

// "WHAT LOW to HIGH" for a decimal option, each end as short as it is exact
// enough (0.1, 10).
std::string decimal_range(const std::string& what, double low, double high);

// "NAME takes EXPECTS, not 'VALUE'", the value quoted().
std::string bad_value(const std::string& name, const std::string& expects, const std::string& value);

// "NAME needs a value: EXPECTS".
std::string missing_value(const std::string& name, const std::string& expects);

// "N MiB": a size in bytes as the messages state it, rounded up, so that a
// figure asked for is never short of what is needed.
std::string mib_text(std::uint64_t bytes);

// Writes "PROGRAM: MESSAGE" as one line on standard error.
void report(const char* program, const std::string& message);

}  // namespace velk::cli
