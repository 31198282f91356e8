// The marking commands: MARK FILES, MARK BACKWARD, REVERSE MARKS and
// MARK ALL FILES, and the listing cut to the marks. Marks enter the
// MarkList in the order they are made.
#pragma once
#include "model/filer.h"

namespace kd {

void MarkFiles(Filer& f);     // row 16: toggle, then down
void MarkBackward(Filer& f);  // row 30: up, then toggle
void ReverseMarks(Filer& f);  // row 17
void MarkAllFiles(Filer& f);  // row 18: marks all, or clears when any is marked

// Not "..", not the directory's own entry, not a volume label, and a
// directory only when MarkDirectories is on.
bool MarkableByBulk(const Settings& settings, const FileEntry& e);

// Some entry of window w carries a mark.
bool AnyMarked(Filer& f, Window w);

// CHOICE MARK: window w keeps only its marked entries.
void KeepMarkedOnly(Filer& f, Window w);

}  // namespace kd
