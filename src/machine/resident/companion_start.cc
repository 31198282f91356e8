#include "machine/resident/companion_start.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/resident/handover.h"
#include "machine/resident/host_paths.h"

namespace kd {

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A regular file that may be run and is not the program itself (a link
// named r to kd would start kd again).
bool isAnotherProgram(const std::string& path, const std::string& self) {
  struct stat st, me;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0 &&
         stat(self.c_str(), &me) == 0 && (st.st_dev != me.st_dev || st.st_ino != me.st_ino);
}

}  // namespace

void startCompanionBesideMe(const std::vector<std::string>& args) {
  if (isSet(kResidentVariable) || isSet(kCompanionStartedVariable)) return;
  std::string self = ownPath();
  if (self.empty()) return;
  std::string r = self.substr(0, self.rfind('/') + 1) + "r";
  if (!isAnotherProgram(r, self)) return;
  // The first "--" ends r's options, the second the program's.
  std::string end = "--";
  std::vector<char*> words = {r.data(), end.data(), self.data(), end.data()};
  for (const std::string& arg : args) words.push_back(const_cast<char*>(arg.c_str()));
  words.push_back(nullptr);
  if (setenv(kCompanionStartedVariable, r.c_str(), 1) != 0) return;
  execv(r.c_str(), words.data());
  unsetenv(kCompanionStartedVariable);  // r could not be run: the filer says so
}

}  // namespace kd
