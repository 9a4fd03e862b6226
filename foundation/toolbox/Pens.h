// The pen pattern of the current port and the pattern brush built from it. Main thread only.
#pragma once

#include "foundation/toolbox/Ports.h"

// Stores the pattern as the current port's pen pattern (a 1-bit offscreen world takes light gray
// for gray) and, when it changed or the port has no pattern brush yet, builds the brush from the
// shared pattern bitmap (one purge and retry when the system refuses it), selects it into the
// port's dc and deletes the old one. Before graphics start-up (no pattern bitmap) only the pattern
// is stored. Null pattern or no current port: nothing.
ELVAST_C void PenPat(const Pattern* pattern);
