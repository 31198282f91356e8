#include "commands/exec/command_line.h"

#include <vector>

#include "base/path.h"
#include "commands/exec/macro_expansion.h"
#include "commands/exec/work_file.h"
#include "commands/nav/drive_commands.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "dir/mark_file.h"
#include "machine/machine.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/exit.h"
#include "model/listing_storage.h"
#include "model/paths.h"
#include "model/window_load.h"

namespace kd {

namespace {

constexpr std::string_view kBatchName = "!zorva!.bat";
constexpr std::size_t kPendingCapacity = 127;
// "/c " and the line share DOS's 126-character command tail.
constexpr std::size_t kDirectLineCapacity = 126 - 3;

// One pass as expanded: its line, and whether the window follows the
// directory its command leaves ("$h").
struct Pass {
  std::string line;
  bool followDir = false;
};

struct Run {
  Expansion x;
  bool batch = false;
  std::vector<std::string> lines;  // of the batch file, in order
  std::vector<Pass> passes;        // without the batch file, in order; the last may be handed over
  std::string failure;             // shown once the filer screen is back
};

bool Fail(Run& run, std::string_view message) {
  run.failure = message;
  return false;
}

bool CantCreate(Run& run) { return Fail(run, tr("Can't create tempolary file.")); }
bool Interrupted(Run& run) { return Fail(run, tr("The run was interrupted: no further command starts.")); }

bool AllAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool StopHeld(const WindowLoad& v) {
  return ModifiersFromShiftState(v.screen().keyboard->shiftState()) == (mods::Ctrl | mods::Alt);
}

bool WriteBatch(const WindowLoad& v, const std::vector<std::string>& lines) {
  return ok(v.dos().writeHostLines(BatchFilePath(v.startup), lines, true));
}

// The line that runs the batch file in the shell, in plain ASCII so it
// passes the companion's field unconverted.
bool BatchCall(const WindowLoad& v, Run& run, std::string& line) {
  DosText call;
  if (!ok(v.dos().scriptCall(BatchFilePath(v.startup), call, true))) return CantCreate(run);
  line = call;
  return true;
}

// A line the companion's field cannot carry as it is (too long, or text
// beyond ASCII that the host must get converted) goes through the batch
// file, which the machine writes in host text.
bool FitForHandOver(const WindowLoad& v, Run& run, std::string& line) {
  if (line.size() <= kPendingCapacity && AllAscii(line)) return true;
  if (run.batch) return Fail(run, tr("The command line is too long: nothing runs."));  // its own call
  if (!WriteBatch(v, {line})) return CantCreate(run);
  if (!BatchCall(v, run, line)) return false;
  if (line.size() > kPendingCapacity) return Fail(run, tr("The command line is too long: nothing runs."));
  return true;
}

// The companion is another process: it runs the line in the directory the
// filer stands in, which the machine leaves for it beside the block.
[[noreturn]] void HandOver(const WindowLoad& v, Machine& machine, std::string_view line) {
  machine.recordExitDirectory();
  v.state.pendingCommand = line;
  v.state.runFlag = 1;
  throw FilerExit{exit_code::Quit};
}

// The echo of a direct run, like a DOS prompt; control characters of a
// name never reach the terminal as they are.
void Echo(const WindowLoad& v, std::string_view line) {
  std::string text = ExpandPath(v.dos(), ".", v.doubleByte()) + ">" + std::string(line);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  v.dos().writeStdout(text + "\r\n");
}

void FollowDirectory(const WindowLoad& v) {
  StateBlock& s = v.state;
  if (!s.followDirFlag) return;
  std::string full = ExpandPath(v.dos(), ".\\", v.doubleByte());
  if (FitsPath(full)) s.win(CurrentWindow(v.state)).path = full;
  s.followDirFlag = 0;
}

bool RunDirectly(const WindowLoad& v, Run& run, std::string line) {
  if (line.size() > kDirectLineCapacity && !run.batch) {
    if (!WriteBatch(v, {line})) return CantCreate(run);
    if (!BatchCall(v, run, line)) return false;
  }
  if (!run.x.flags.noScreenSwitch && v.state.echoFlag) Echo(v, line);
  SetCursorShape(v.screen(), cursor_shape::Block);
  UnmapPages(v.listings().storage, v.listings().ems);
  int code = 0;
  v.dos().runInterpreter("/c " + line, code);  // a failing command is not judged
  SetCursorShape(v.screen(), cursor_shape::Hidden);
  FollowDirectory(v);
  return !v.dos().lastRunInterrupted() || Interrupted(run);
}

// Every pass is expanded before the first runs, so a marked set runs whole
// or not at all: a name that cannot be given stops the command before
// anything ran. With the batch file, the lines go into it.
bool ExpandPasses(const WindowLoad& v, Run& run) {
  TemplateFlags& flags = run.x.flags;
  for (;;) {
    if (run.batch && StopHeld(v)) return Interrupted(run);
    std::string line;
    if (!ExpandPass(v, run.x, run.lines, line)) return Fail(run, run.x.refusal);
    if (flags.usesMarkedFiles && MarkListEmpty(v.marks)) flags.lastPass = true;
    if (run.batch) {
      if (!line.empty()) run.lines.push_back(line);
    } else {
      run.passes.push_back({line, v.state.followDirFlag != 0});
    }
    if (flags.lastPass) return true;
  }
}

// The batch file written whole, then run by the shell: handed over, or
// directly with "$*".
bool RunBatch(const WindowLoad& v, Machine& machine, Run& run) {
  std::string line;
  if (!WriteBatch(v, run.lines) || !BatchCall(v, run, line)) return CantCreate(run);
  if (!run.x.flags.noScreenSwitch) {
    if (!FitForHandOver(v, run, line)) return false;
    HandOver(v, machine, line);
  }
  return RunDirectly(v, run, line);
}

// The passes one by one; Ctrl+Alt held as one starts, or Ctrl+C during a
// command, ends the run there. The last is handed over unless "$*".
bool RunPasses(const WindowLoad& v, Machine& machine, Run& run) {
  for (std::size_t k = 0; k < run.passes.size(); ++k) {
    Pass& p = run.passes[k];
    if (StopHeld(v)) return Interrupted(run);
    v.state.followDirFlag = p.followDir;
    if (k + 1 == run.passes.size() && !run.x.flags.noScreenSwitch) {
      if (!FitForHandOver(v, run, p.line)) return false;
      HandOver(v, machine, p.line);
    }
    if (!p.line.empty() && !RunDirectly(v, run, p.line)) return false;
  }
  return true;
}

bool UsesBatchFile(const WindowLoad& v, const Run& run) {
  const TemplateFlags& flags = run.x.flags;
  return flags.needsBatchFile ||
         (v.settings().on(sw::UseTemporaryBatch) && flags.usesMarkedFiles && !MarkListEmpty(v.marks));
}

void EndCommand(const WindowLoad& v, bool screenSwitched) {
  while (!TakeFirstMark(v.marking()).empty()) {}
  v.state.echoFlag = v.settings().on(sw::EchoCommands);
  v.state.waitKeyFlag = 0;
  v.dos().removeOwnFile(BatchFilePath(v.startup));
  if (screenSwitched)
    ShowFilerScreen(v.screens());
  else
    RestoreScreen(v.screens());
}

CommandOutcome Refused(std::string_view message) { return CommandOutcome{std::string(message)}; }

// Nothing ran: the wait and the directory-follow asked for are dropped, or
// the next command that hands over would honour them.
CommandOutcome NothingRan(const WindowLoad& v, std::string_view message) {
  v.state.waitKeyFlag = 0;
  v.state.followDirFlag = 0;
  return Refused(message);
}

}  // namespace

std::string BatchFilePath(const StartupState& startup) { return startup.tmp.str() + std::string(kBatchName); }

CommandOutcome RunCommandLine(const WindowLoad& v, Machine& machine, std::string_view title,
                              std::string_view templ) {
  if (v.settings().on(sw::WriteMarkFile) && !MarkListEmpty(v.marks)) WriteMarkedList(v);
  if (!ok(ChangeDosDirectory(v.dos(), CurrentPath(v.state).str() + "."))) return {};
  Run run;
  Preparation p = PrepareTemplate(v, title, templ, run.x);
  if (p == Preparation::Abandoned) return {};
  if (p == Preparation::Refused) return NothingRan(v, run.x.refusal);
  run.batch = UsesBatchFile(v, run);
  if (run.batch) {
    run.x.flags.needsBatchFile = true;
    if (!WriteBatch(v, {})) return NothingRan(v, tr("Can't create tempolary file."));
    run.x.prependTemplateText(v.settings().option(opt::BatchHeader).str() + ";]");
  }
  bool switched = !run.x.flags.noScreenSwitch;
  if (switched) {
    ShowDosScreen(v.screens());
  } else {
    SaveScreen(v.screens());
    OpenScreenFrom(v.screen(), 1);
  }
  if (ExpandPasses(v, run)) {
    if (run.batch)
      RunBatch(v, machine, run);
    else
      RunPasses(v, machine, run);
  }
  EndCommand(v, switched);
  return Refused(run.failure);
}

void ReloadAfterCommand(const WindowLoad& v, const CommandOutcome& outcome) {
  DrawTitle(v.screen());
  LoadWindow(v, kWindow1, v.state.win(kWindow1).cursorFile.view());
  LoadWindow(v, kWindow2, v.state.win(kWindow2).cursorFile.view());
  ReadWorkFile(v.display, v.marks, v.startup);
  if (outcome.message.empty()) return;
  ClearMessageArea(v.screen());
  WriteLine(v.screen(), outcome.message);
  Beep(v.screen());
  v.screen().state.infoAreaFree = false;
}

}  // namespace kd
