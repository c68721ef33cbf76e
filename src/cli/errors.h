// The one-line error form both programs use: "program: what is wrong".
#pragma once

#include <string>

namespace velk::cli {

// "NAME takes EXPECTS, not 'VALUE'", the value quoted().
std::string bad_value(const std::string& name, const char* expects, const std::string& value);

// "NAME needs a value: EXPECTS".
std::string missing_value(const std::string& name, const char* expects);

// Writes "PROGRAM: MESSAGE" as one line on standard error.
void report(const char* program, const std::string& message);

}  // namespace velk::cli
