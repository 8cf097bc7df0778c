// The locales this machine has installed, as `locale -a` names them.
#pragma once

#include <string>
#include <vector>

namespace velmaron::testing {

std::vector<std::string> InstalledLocales();

}  // namespace velmaron::testing
