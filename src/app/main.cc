// kd and kdj: the filer on the real terminal. kdj is the same program built
// with the Japanese messages, on the DOS/V machine (code page 932).
#include <cstdint>
#include <cstdio>
#include <getopt.h>
#include <optional>
#include <string>
#include <vector>

#include "app/filer_main.h"
#include "app/run_filer.h"
#include "base/text.h"
#include "machine/resident/companion_start.h"
#include "machine/term/terminal_machine.h"

namespace {

#ifdef KD_JAPANESE
constexpr int kCodePage = 932;
constexpr const char* kName = "kdj";
#else
constexpr int kCodePage = 437;
constexpr const char* kName = "kd";
#endif

constexpr const char* kUsage = "[--help] [--version] [--] [PATH1 [PATH2]]";

// What the program is, its arguments and its environment; asked for with
// --help, which needs neither a terminal nor the companion.
void PrintHelp() {
  std::printf("usage: %s %s\n"
              "\n"
              "%s, the Zorva's Filer%s: a two-window file manager for the terminal,\n"
              "driven by the keys that KD.DEF binds. It runs under its companion r,\n"
              "which runs the commands it hands over and starts it again: started\n"
              "alone it starts the r beside it; the shell function of share/kd/shell/\n"
              "(`r --cd-file FILE %s`) also changes to the directory it quit in.\n"
              "\n"
              "PATH1, PATH2   the first directories of window 1 and window 2 (after --,\n"
              "               a directory whose name starts with - too)\n"
              "--help         this text\n"
              "--version      the program and its version\n"
              "\n"
              "environment:\n"
              "  ZORVA_DRIVES    drive map, e.g. C=/,H=/home/ann; default C: is /, H: is $HOME\n"
              "  ZORVA_EMS       expanded-memory pages (16 KiB each), 0 to 2048; 0: none\n"
              "  ZORVA_MEMORY    conventional memory in KiB, 1 to 636\n"
              "  ZORVA_KEYBOARD  us or jp key layout; default us for kd, jp for kdj\n"
              "  ZORVA_RESIDENT  set by r: the state the filer shares with it\n"
              "  ZORVA_WATCH     set by r: the directory watch it keeps for the filer\n"
              "  KDDEF           where KD.DEF is; default ~/.config/kd/KD.DEF (or\n"
              "                  $XDG_CONFIG_HOME/kd/KD.DEF), else beside the program,\n"
              "                  else share/kd/KD.DEF of the installation\n"
              "  TMP             work files; r makes a private one when unset\n"
              "  NO_COLOR        set and not empty: no colours (as on vt100 or xterm-mono)\n"
              "  LANG, LC_ALL    the terminal's characters: UTF-8, a single-byte set (ISO 8859,\n"
              "                  KOI8-R, CP1251 ...), else ASCII\n",
              kName, kUsage, kName, kCodePage == 932 ? " with Japanese messages" : "", kName);
}

void PrintVersion() {
  std::printf("%s %s\nthe Zorva's Filer Version 2.57x%s, for POSIX terminals\n", kName, KD_VERSION,
              kCodePage == 932 ? " (Japanese)" : "");
}

// The window paths, or nothing when the program ends here: after --help or
// --version (code 0) or on an option it does not know (code 2, said in
// one line with the usage).
std::optional<std::vector<std::string>> ParseArguments(int argc, char** argv, int& code) {
  static const option kLong[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the message is this program's own
  for (int c; (c = getopt_long(argc, argv, "hV", kLong, nullptr)) != -1;) {
    code = 0;
    if (c == 'h') {
      PrintHelp();
    } else if (c == 'V') {
      PrintVersion();
    } else {
      std::string bad = optopt ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
      std::fprintf(stderr, "%s: option '%s' is not known (usage: %s %s)\n", kName, bad.c_str(), kName,
                   kUsage);
      code = 2;
    }
    return std::nullopt;
  }
  return std::vector<std::string>(argv + optind, argv + argc);
}

// Arguments 1 and 2 name the windows' first directories. A DOS path (with
// a drive letter) and an at-sign argument pass as they are; an absolute
// host path becomes the DOS path of its drive; a relative one keeps its
// place under the current directory with DOS separators.
kd::DosText DosArgument(kd::Machine& machine, const std::string& arg) {
  bool dosForm = arg.size() >= 2 && arg[1] == ':';
  if (arg.empty() || arg[0] == '@' || dosForm) return arg;
  kd::DosText dos;
  // A host name beyond ASCII must become the code page's text, which only
  // the machine knows: such a path goes through it whole.
  if (arg[0] == '/' || !kd::IsAscii(arg))
    return kd::ok(machine.dos.hostToDos(arg, dos)) ? dos : kd::DosText("@");
  dos = arg;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

// Each line of the problems found before the screen is taken, under the
// program's own name.
int RefuseToStart(const std::string& problems) {
  for (std::size_t at = 0; at < problems.size();) {
    std::size_t end = problems.find('\n', at);
    std::fprintf(stderr, "%s: %s\n", kName, problems.substr(at, end - at).c_str());
    at = end == std::string::npos ? problems.size() : end + 1;
  }
  return 1;
}

}  // namespace

int kd::FilerMain(int argc, char** argv) {
  int code = 0;
  std::optional<std::vector<std::string>> paths = ParseArguments(argc, argv, code);
  if (!paths) return code;
  kd::startCompanionBesideMe(*paths);  // returns only when there is none to start
  std::string problems;
  kd::DosOptions options = kd::DosOptions::fromEnvironment(kCodePage, &problems);
  unsigned emsPages = kd::emsPagesFromEnvironment(&problems);
  if (!problems.empty()) return RefuseToStart(problems);
  auto machine = kd::makeTerminalMachine(std::move(options), emsPages, &problems);
  if (!machine) return RefuseToStart(problems);
  machine->attachResident();
  std::vector<kd::DosText> args;
  for (std::size_t i = 0; i < paths->size() && i < 2; ++i) args.push_back(DosArgument(*machine, (*paths)[i]));
  return kd::RunFiler(*machine, args);
}
