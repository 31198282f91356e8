// machine_demo: a small program of the machine on the real terminal.
//
// Plain: draws a box of code page 437 line characters and coloured text,
// then shows for each keystroke its scan code, character and shift state in
// hex; 'q' or Esc ends.
//
// MACHINE_DEMO_HANDOVER=N plays the filer for the companion: for its first
// N starts it hands over "mkdir -p stepK && cd stepK && echo done-K > marker"
// (or the line in MACHINE_DEMO_COMMAND) with runFlag 1 and exit code 0; the
// start after that shows the directory it was started in, its arguments and
// its pid, records the directory for r --cd-file, waits for a key and ends
// with runFlag 0 and exit code MACHINE_DEMO_EXIT (default 0).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "machine/resident/resident.h"
#include "machine/term/terminal_machine.h"

namespace kd {
namespace {

// Where the demo keeps its start count: the filer it stands in for keeps
// the history count there, which the demo has no use for.
constexpr std::size_t kStartCountOffset = 4720;

void text(Video& v, int row, int col, const std::string& s, std::uint8_t attr) {
  for (std::size_t i = 0; i < s.size(); ++i) v.writeCell(row, col + int(i), std::uint8_t(s[i]), attr);
}

void box(Video& v, int top, int left, int bottom, int right, std::uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      bool edgeRow = r == top || r == bottom, edgeCol = c == left || c == right;
      std::uint8_t ch = edgeRow ? 0xCD : edgeCol ? 0xBA : ' ';
      v.writeCell(r, c, ch, attr);
    }
  v.writeCell(top, left, 0xC9, attr);
  v.writeCell(top, right, 0xBB, attr);
  v.writeCell(bottom, left, 0xC8, attr);
  v.writeCell(bottom, right, 0xBC, attr);
}

std::string hex(std::uint8_t b) {
  char s[3];
  std::snprintf(s, sizeof s, "%02X", b);
  return s;
}

void drawFrame(Video& v) {
  v.scrollUp(0, 0, v.rows() - 1, v.columns() - 1, 0, 0x07);
  box(v, 0, 0, 7, 49, 0x1F);
  text(v, 1, 2, "Machine demo", 0x1E);
  for (int i = 0; i < 16; ++i) v.writeCell(3, 2 + i, "0123456789ABCDEF"[i], std::uint8_t(i));
  for (int i = 0; i < 8; ++i) v.writeCell(4, 2 + i, 'a' + i, std::uint8_t((i << 4) | 0x0F));
  text(v, 4, 12, "\xB3 \xC4\xC4 \xDA\xBF\xC0\xD9 \x10\x11\x1E\x1F \xB0\xB1\xB2\xDB", 0x1B);
  text(v, 6, 2, "Press keys; q or Esc ends.", 0x1A);
  v.setCursorShape(0x2000);
}

void showKey(Video& v, Keystroke k, std::uint8_t shiftState, int count) {
  std::string line = "key " + std::to_string(count) + ": scan " + hex(k.scan) + " char " + hex(k.ch) +
                     " shift " + hex(shiftState) + "   ";
  v.scrollDown(9, 0, v.rows() - 1, 49, 1, 0x07);  // newest on top
  text(v, 9, 2, line, 0x0A);
}

int keyLoop(Machine& m) {
  m.video.showDosScreen(false);
  drawFrame(m.video);
  for (int count = 1;; ++count) {
    // The shift state held with the key: a terminal tells it with the
    // keystroke, and only a repeating key is still held after it was read.
    Keystroke k = m.keyboard->readKey();
    if (k.ch == 'q' || k.scan == 0x01) return 0;
    showKey(m.video, k, k.shift, count);
  }
}

std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "?";
}

// One start of the play filer. The block's first start holds "*ZORVA*".
int handOverPlay(Machine& m, int handOvers, int argc, char** argv) {
  if (!m.resident.attach()) return 4;
  std::uint8_t* block = m.resident.block();
  HandOver& h = m.resident.handOver();
  if (h.pendingCommand[0] == '*') block[kStartCountOffset] = 0;
  int start = ++block[kStartCountOffset];
  if (start <= handOvers) {
    std::string k = std::to_string(start);
    const char* fixed = std::getenv("MACHINE_DEMO_COMMAND");
    h.pendingCommand = fixed ? std::string(fixed)
                             : "mkdir -p step" + k + " && cd step" + k + " && echo done-" + k + " > marker";
    h.runFlag = 1;
    return 0;
  }
  h.runFlag = 0;
  h.pendingCommand = "";
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];
  std::string here = cwd();
  m.resident.recordExitDirectory(here);
  m.video.showDosScreen(false);
  drawFrame(m.video);
  text(m.video, 9, 2, "start " + std::to_string(start) + " in " + here, 0x0F);
  text(m.video, 10, 2, "args: " + (args.empty() ? std::string("(none)") : args), 0x0F);
  text(m.video, 11, 2, "pid " + std::to_string(getpid()) + " waits for a key", 0x0F);
  m.keyboard->readKey();
  const char* code = std::getenv("MACHINE_DEMO_EXIT");
  return code ? std::atoi(code) : 0;
}

int run(int argc, char** argv) {
  const char* handOvers = std::getenv("MACHINE_DEMO_HANDOVER");
  if (handOvers && !Resident().attach()) {
    std::fputs("Execute R.COM\n", stdout);
    return 4;
  }
  std::unique_ptr<Machine> m = makeTerminalMachine(DosOptions::fromEnvironment(437), 0);
  if (!m) {
    std::fputs("machine_demo: no terminal\n", stderr);
    return 1;
  }
  if (handOvers) return handOverPlay(*m, std::atoi(handOvers), argc, argv);
  return keyLoop(*m);
}

}  // namespace
}  // namespace kd

int main(int argc, char** argv) { return kd::run(argc, argv); }
