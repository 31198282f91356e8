// The marks in marking order. Each node is its own 18-byte DOS block: far
// pointer to the next node, the window byte, the name (a length byte, 12 characters). The
// operations keep each entry's Mark byte and the list in step.
#pragma once
#include <utility>
#include <vector>

#include "base/pstr.h"
#include "machine/memory/memory.h"
#include "model/window.h"

namespace kd {

struct Filer;

struct MarkList {
  FarPtr head;
  FarPtr tail;
};

// Mark operations (k from 1). Marking allocates an 18-byte DOS block; when
// none is left the program ends with exit code 5.
void MarkEntry(Filer& f, Window w, int k);
void UnmarkEntry(Filer& f, Window w, int k);
// Empty when nothing is marked; window, when given, gets the node's window.
PStr<12> TakeFirstMark(Filer& f, Window* window = nullptr);
void ClearMarks(Filer& f, Window w);  // all Mark bytes of w; the whole list

// The list in marking order (window, name), without changing it.
std::vector<std::pair<Window, PStr<12>>> MarkedNames(Filer& f);
bool MarkListEmpty(const MarkList& marks);

}  // namespace kd
