// The host shell's dialect: which shell runs command lines, and how a host
// name is written in it as one word whatever bytes it holds.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/dos/code_page.h"

namespace kd::dos_detail {

using Environment = std::vector<std::pair<std::string, std::string>>;

// COMSPEC when it names a host program, else SHELL, else /bin/sh.
std::string interpreterPath(const Environment& env);

enum class ShellFamily { Bourne, Fish, Csh };
ShellFamily shellFamily(const std::string& shellPath);

// host as one word of the family's syntax, in DOS text: characters the code
// page holds stay readable; other bytes (and, when asciiOnly, every byte
// that is not ASCII) are written as escapes the shell turns back into them.
std::string quoteWord(ShellFamily family, std::string_view host, const CodePage& cp, bool asciiOnly);

// The line that runs a script (one quoted word) in the shell itself, so a
// "cd" in it moves the shell and the directory report sees it.
std::string scriptCall(ShellFamily family, const std::string& quotedScript);

}  // namespace kd::dos_detail
