// The command groups of the swatchery tool. Each returns the process exit status:
// 0 success, 1 a file it could not read or decode, 2 a usage error.
#pragma once

#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int LibCommand(const CommandArgs& args);   // swatchery lib ...
int ImageCommand(const CommandArgs& args); // swatchery image ...

// Prints the usage text of the whole tool to standard error and returns ExitUsage.
int UsageError();
