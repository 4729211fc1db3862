#pragma once

#include <string>

namespace Platform {

// The folder that holds the running program's own file, links resolved, without
// a trailing separator; empty when the system cannot tell.
std::string GetProgramFolder();

// The process's working folder as an absolute path; empty when it cannot be read
// (it was removed, say).
std::string GetWorkingFolder();

// Makes the folder the process's working folder; false when it cannot be entered.
bool SetWorkingFolder(const char* folder);

}  // namespace Platform
