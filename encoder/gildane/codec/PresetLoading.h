// Copies the values of a fixed list of keys from a preset's video tree into the codec's settings
// tree, in the layout the preset's version names.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Properties.h"

namespace gildane {

// The version text as a number: its leading decimal number, 0.0 for a missing text or one that
// does not start with a number.
double PresetVersionNumber(const char16_t* text);

// The reader (an IVPresetReader) gives the version and component 1's tree; below version 0.3 the
// older key list is copied with list choices matched by item text, from 0.3 the newer one by item
// value. Values go through the codec properties' setters, so their ranges and listeners apply in
// key-list order. A key the preset lacks is skipped; one the codec's tree lacks stops the copy with
// the lookup's failure; a failing get or set stops it with its status (0x400e0004 for a value
// outside a range, kVErrNotFound for raw bytes whose length is not the property's). 0 when every
// key went through; kVErrNullPointer for a null reader or tree, the reader's QueryInterface status
// for an object that is no preset reader.
Tondrel::VResult LoadPresetTree(Tondrel::IVPropertyCollection* tree, Tondrel::IVUnknown* reader);

} // namespace gildane
