// What each target's name back end provides to platform/names.cpp: the names as the system gives them,
// before the buffer rule is applied.
#pragma once

#include <string>

namespace platform::backend {

bool SystemComputerName(std::string& name);
bool SystemUserName(std::string& name);

}  // namespace platform::backend
