// Every library has this one source, so none is ever empty.
#include "base/pstr.h"
