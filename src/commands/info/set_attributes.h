// SET FILE ATTR. and SET TIME STUMP: one new value, asked once with the
// cursor entry's value in the field, given to every marked entry (or the
// cursor entry), each reported on its own line.
#pragma once

namespace kd {

struct Filer;

void SetFileAttributes(Filer& f);
void SetTimeStamp(Filer& f);

}  // namespace kd
