// Running an external command: its template expanded pass by pass, and
// each line run by one of three routes: handed over to the companion (the
// filer ends, the companion runs the line and starts the filer again),
// written into the batch file (a shell script, whose call is then handed
// over or run), or run directly through the shell while the filer waits.
// Nothing is ever cut and run: a line too long for the companion's field
// or the command tail goes through the batch file, and an expansion too
// long for a template refuses the command with a message.
#pragma once
#include <string>
#include <string_view>

namespace kd {

struct Machine;
struct StartupState;
struct WindowLoad;

// What a command that ended inside the filer has to say (why it did not
// run), shown once the windows are back.
struct CommandOutcome {
  std::string message;
};

// The command runs on the windows of v. When it is handed over, the
// machine leaves its directory for the companion and the program ends
// inside this call.
CommandOutcome RunCommandLine(const WindowLoad& v, Machine& machine, std::string_view title,
                              std::string_view templ);

// What every caller does once RunCommandLine returns: the title box, both
// windows read again on their cursor files, the work file's marks, then
// the outcome's message.
void ReloadAfterCommand(const WindowLoad& v, const CommandOutcome& outcome);

std::string BatchFilePath(const StartupState& startup);

}  // namespace kd
