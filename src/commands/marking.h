// The marking commands: MARK FILES, MARK BACKWARD, REVERSE MARKS and
// MARK ALL FILES, and the listing cut to the marks. Marks enter the
// MarkList in the order they are made.
#pragma once
#include "model/cursor_view.h"
#include "model/listings.h"
#include "model/mark_list.h"
#include "model/settings.h"
#include "model/window_model.h"

namespace kd {

struct Filer;

void MarkFiles(Filer& f);     // row 16: toggle, then down
void MarkBackward(Filer& f);  // row 30: up, then toggle
void ReverseMarks(Filer& f);  // row 17
void MarkAllFiles(Filer& f);  // row 18: marks all, or clears when any is marked

// Not "..", not the directory's own entry, not a volume label, and a
// directory only when MarkDirectories is on.
bool MarkableByBulk(const Settings& settings, const FileEntry& e);

// Some entry of window w carries a mark.
bool AnyMarked(const Listings& l, Window w);

// CHOICE MARK: window w keeps only its marked entries (nothing changes
// when no entry of either window is marked).
void KeepMarkedOnly(const CursorView& v, const MarkList& marks, Window w);

}  // namespace kd
