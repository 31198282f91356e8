// EXCANGE WINDOW swaps everything the two windows show; COPY WINDOW makes
// the current window show the other window's directory.
#pragma once
#include "model/filer.h"

namespace kd {

void ExchangeWindow(Filer& f);  // row 6
void CopyWindow(Filer& f);      // row 7

}  // namespace kd
