// kd and kdj: the filer on the real terminal. kdj is the same program built
// with the Japanese messages, on the DOS/V machine (code page 932).
#include <cstdio>
#include <string>
#include <vector>

#include "app/run_filer.h"
#include "machine/term/terminal_machine.h"

namespace {

#ifdef KD_JAPANESE
constexpr int kCodePage = 932;
#else
constexpr int kCodePage = 437;
#endif

// Arguments 1 and 2 name the windows' first directories. A DOS path (with
// a drive letter) and an at-sign argument pass as they are; an absolute
// host path becomes the DOS path of its drive; a relative one keeps its
// place under the current directory with DOS separators.
kd::DosText DosArgument(kd::Machine& machine, const std::string& arg) {
  bool dosForm = arg.size() >= 2 && arg[1] == ':';
  if (arg.empty() || arg[0] == '@' || dosForm) return arg;
  kd::DosText dos;
  if (arg[0] == '/') return kd::ok(machine.dos.hostToDos(arg, dos)) ? dos : kd::DosText("@");
  dos = arg;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

}  // namespace

int main(int argc, char** argv) {
  auto machine = kd::makeTerminalMachine(kd::DosOptions::fromEnvironment(kCodePage),
                                         kd::emsPagesFromEnvironment());
  if (!machine) {
    std::fputs("kd: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  machine->attachResident();
  std::vector<kd::DosText> args;
  for (int i = 1; i < argc && i <= 2; ++i) args.push_back(DosArgument(*machine, argv[i]));
  return kd::RunFiler(*machine, args);
}
