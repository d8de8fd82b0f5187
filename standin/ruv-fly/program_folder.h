#pragma once

#include <string>

namespace ruv_fly {

// The folder of the running program, with a trailing separator.
std::string ProgramFolder();

}  // namespace ruv_fly
