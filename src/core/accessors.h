// Small reads and writes of the window model that every command uses, and
// the mark operations, which keep each entry's Mark byte and the MarkList
// in step.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/pstr.h"
#include "core/filer.h"

namespace kd {

int CurrentWindow(Filer& f);
int OtherWindow(Filer& f);               // 3 minus the current one
PStr<79> CurrentFile(Filer& f);          // CursorFile of the current window
PStr<67> CurrentPath(Filer& f);
PStr<67> OtherPath(Filer& f);
void ResetMask(Filer& f);                // current window's Mask := "*.*"
int CursorRow(Filer& f);
int Top(Filer& f);
int Count(Filer& f);
int CurrentEntryIndex(Filer& f);         // Top + CursorRow of the current window

// Single-byte upper case; the Japanese build steps over double-byte pairs.
void UpperCaseInPlace(std::string& text);
template <std::size_t N>
void UpperCaseInPlace(PStr<N>& text) {
  std::string s = text.str();
  UpperCaseInPlace(s);
  text = s;
}

// The long-file-name form of a full path when the long-name interface was
// found usable at start-up, else the path unchanged.
DosText LongPathForm(Filer& f, std::string_view path);

// Mark operations (k from 1). Marking allocates an 18-byte DOS block; when
// none is left the program ends with exit code 5.
void MarkEntry(Filer& f, int w, int k);
void UnmarkEntry(Filer& f, int w, int k);
PStr<12> TakeFirstMark(Filer& f);        // empty when nothing is marked
void ClearMarks(Filer& f, int w);        // all Mark bytes of w; the whole list
void KeepMarkedOnly(Filer& f, int w);    // CHOICE MARK

// The MarkList in marking order (window, name), without changing it.
std::vector<std::pair<int, PStr<12>>> MarkedNames(Filer& f);
bool MarkListEmpty(Filer& f);

}  // namespace kd
