#include "machine/machine.h"

namespace kd {

Machine::Machine(DosOptions dosOptions, unsigned emsPages, int rows, int columns,
                 std::unique_ptr<Keyboard> kb)
    : dos(memory, std::move(dosOptions)),
      video(rows, columns, dos.codePage() == 932),
      ems(memory, emsPages),
      keyboard(std::move(kb)) {}

}  // namespace kd
