// The tables the built-in MPEG-2 still encoder and frame decoder share: the reference 8 x 8 DCT basis
// and the sample clip table.
#pragma once

#include <cstdint>

namespace codectables {

// c[i][j] = s(i) cos(pi/8 i (j + 0.5)) in double precision, s(0) = sqrt(1/8) and s(i) = 1/2 otherwise:
// row i is basis function i. Built at the first call; safe to call from any thread.
const double (&ReferenceDctMatrix())[8][8];

// Points at entry 0 of a table for -384 .. 639 that clamps each value to 0 .. 255.
const uint8_t* SampleClipTable();

} // namespace codectables
