/*
 * Runs locale -a and collects one name per output line, with trailing newlines and carriage
 * returns cut and blank lines skipped.
 */
#include "support/installed_locales.h"

#include <cstdio>

namespace velmaron::testing {

std::vector<std::string> InstalledLocales() {
  std::vector<std::string> names;
  FILE* list = popen("locale -a 2>/dev/null", "r");
  // If the command cannot be started, the list is empty.
  if (list == nullptr) return names;
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  pclose(list);
  return names;
}

}  // namespace velmaron::testing
