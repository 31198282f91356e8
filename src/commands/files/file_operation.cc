#include "commands/files/file_operation.h"

#include "console/line_input.h"
#include "console/terminal_title.h"
#include "console/window_display.h"
#include "model/filer.h"
#include "model/settings.h"

namespace kd {

FileOperation::FileOperation(Filer& f)
    : machine(f.machine),
      screen(f.screen),
      console(f.console),
      settings(f.settings),
      startup(f.startup),
      storage(f.storage),
      yesNo_([&f, this] {
        bool yes = AskYesNo(f);
        aborted = f.abortFlag;
        return yes;
      }),
      line_([&f, this](std::string& text, std::size_t capacity) {
        LineInput(f, text, capacity);
        aborted = f.abortFlag;
        return !aborted;
      }),
      percent_([&f](int percent) { TitleForOperation(f, percent); }) {
  f.beepAfterCommand = f.settings.on(sw::CommandBeep);
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
}

bool FileOperation::doubleByte() const { return machine.dos.codePage() == 932; }

bool FileOperation::askYesNo() { return yesNo_(); }

bool FileOperation::askLine(std::string& text, std::size_t capacity) { return line_(text, capacity); }

void FileOperation::showPercent(int percent) { percent_(percent); }

}  // namespace kd
