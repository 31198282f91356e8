#include "app/run_filer.h"

#include <exception>
#include <string>

#include "app/dispatch.h"
#include "app/main_loop.h"
#include "app/resize.h"
#include "app/startup.h"
#include "base/double_byte.h"
#include "commands/nav/drive_commands.h"
#include "console/screen.h"
#include "messages/messages.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

// The console's key waits draw the whole filer again at a new terminal
// size, for as long as the filer runs.
class RedrawOnResize final : public IdleWork {
 public:
  explicit RedrawOnResize(Filer& f) : f_(f), previous_(f.console.idleWork) { f.console.idleWork = this; }
  ~RedrawOnResize() { f_.console.idleWork = previous_; }
  RedrawOnResize(const RedrawOnResize&) = delete;
  RedrawOnResize& operator=(const RedrawOnResize&) = delete;
  void redrawForNewSize() override { RedrawAfterResize(f_); }

 private:
  Filer& f_;
  IdleWork* previous_;
};

// A directory is entered without its trailing backslash; a root keeps it.
DosError EnterDirectory(Filer& f, std::string path) {
  if (path.size() > 3 && EndsInBackslash(path, f.doubleByte())) path.pop_back();
  return ChangeDosDirectory(f.machine.dos, path);
}

void LeaveToExitPath(Filer& f) {
  ShowDosScreen(f.screens());
  f.screenSwitched = false;
  std::string exitPath = f.state().exitPath.str();
  if (!ok(EnterDirectory(f, exitPath)) && !exitPath.empty()) EnterDirectory(f, exitPath.substr(0, 1) + ":\\");
  f.machine.recordExitDirectory();
  f.state().runFlag = 0;
}

// Every end passes here once; each step is guarded so that a failure in
// one still lets the terminal and the companion's flag be restored.
template <typename Step>
void Guarded(Step step) {
  try {
    step();
  } catch (...) {}
}

// A run-time error says what failed, so the user is not left with a
// filer that vanished without a word.
std::string ExitText(int code, const std::string& cause) {
  if (code == exit_code::RunTimeError) return std::string(tr("Run-time error: ")) + cause;
  return std::string(ExitMessage(code));
}

void ExitProcedure(Filer& f, int code, const std::string& cause, const std::string& detail) {
  bool keepForInspection = code == exit_code::ScriptEnded;
  if (!keepForInspection) {
    if (f.screenSwitched) Guarded([&] { ShowDosScreen(f.screens()); });
    f.screenSwitched = false;
    Guarded([&] { ReleaseListingStorage(f.storage, f.machine.ems); });
  }
  std::string message = ExitText(code, cause);
  if (!message.empty()) Guarded([&] { f.machine.dos.writeStdout(message + "\r\n"); });
  if (!detail.empty()) Guarded([&] { f.machine.dos.writeStdout(detail + "\r\n"); });
  if (code > 1 && code != exit_code::NoCompanion && f.machine.resident.attached()) f.state().runFlag = 0;
  if (keepForInspection) return;
  Guarded([&] {
    SetColour(f.screen, colour::BrightWhite);
    SetCursorShape(f.screen, cursor_shape::Block);
    RestorePalette0(f.screen);
  });
  f.machine.dos.setCtrlBreak(f.startup.savedCtrlBreak);
  f.machine.keyboard->flush();
}

}  // namespace

std::string_view ExitMessage(int code) {
  switch (code) {
    case exit_code::ConfigWrong: return tr("KD.DEF is wrong.");
    case exit_code::ConfigMissing: return tr("KD.DEF is not found");
    case exit_code::NoCompanion: return tr("Execute R.COM");
    case exit_code::NoMemory: return tr("More memory required");
    case exit_code::TerminalTooSmall:
      static_assert(kMinScreenColumns == 80 && kMinScreenRows == 24, "the message names the size");
      return tr("The terminal is too small for the filer: it needs at least 80 columns and 24 rows.");
    case exit_code::InputGone: return tr("The terminal or the companion r is gone.");
    default: return {};
  }
}

int RunFiler(Filer& f, const std::vector<DosText>& args) {
  int code = exit_code::Quit;
  std::string cause, detail;
  RedrawOnResize redraw(f);
  try {
    StartUp(f, args);
    MainLoop(f);
    LeaveToExitPath(f);
  } catch (const FilerExit& e) {
    code = e.code;
    detail = e.detail;
  } catch (const ScriptEnded&) {
    code = exit_code::ScriptEnded;
  } catch (const KeyboardGone&) {
    code = exit_code::InputGone;
  } catch (const std::exception& e) {
    code = exit_code::RunTimeError;
    cause = e.what();
  } catch (...) {
    code = exit_code::RunTimeError;
    cause = "unknown exception";
  }
  ExitProcedure(f, code, cause, detail);
  return code;
}

int RunFiler(Machine& machine, const std::vector<DosText>& args) {
  Filer f(machine);
  return RunFiler(f, args);
}

void Quit(Filer& f) { f.quitFlag = true; }

}  // namespace kd
