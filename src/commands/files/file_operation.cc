/*
 * Sets up and winds down the shared context of a copy, move or removal, and asks its questions.
 * Each answer renews aborted, which Interrupted reads to end the loops.
 */
#include "commands/files/file_operation.h"

#include "console/line_input.h"
#include "console/window_display.h"
#include "model/filer.h"
#include "model/screen_buffers.h"
#include "model/settings.h"

namespace kd {

FileOperation::FileOperation(Filer& f)
    : machine(f.machine), screen(f.screen), settings(f.settings), startup(f.startup), storage(f.storage) {
  f.beepAfterCommand = f.settings.on(sw::CommandBeep);
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
}

FileOperation::~FileOperation() { machine.dos.dropAhead(); }

bool FileOperation::doubleByte() const { return screen.doubleByte; }

StateBlock& FileOperation::state() const { return *reinterpret_cast<StateBlock*>(machine.resident.block()); }

// What another program changed while the user thought is seen at once.
bool FileOperation::askYesNo() {
  Answer answer = AskYesNo(screen);
  machine.dos.lookAgain();
  // No and Esc both return false here; aborted alone tells them apart, so a caller that must stop
  // on Esc reads it after a false.
  aborted = answer == Answer::Esc;
  return answer == Answer::Yes;
}

bool FileOperation::askLine(std::string& text, std::size_t capacity) {
  aborted = !LineInput(Screens{screen, storage, machine.memory, machine.ems}, state(), text, capacity);
  machine.dos.lookAgain();
  return !aborted;
}

}  // namespace kd
