// Text conversions between narrow text in the ANSI code page and wide text, and the maker of fresh
// property identifiers, shared by the whole plug-in.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace gildane {

// Both by two calls: with a null buffer, *count gets the size the text needs with its terminator
// (wide characters, or bytes); with a buffer of that size the text is converted into it. A null
// text or count does nothing. Characters the code page lacks become "x" in narrow text, whose
// last byte is always a NUL. Both answer 0.
Tondrel::VResult ToWide(const char* text, char16_t* buffer, uint32_t* count);
Tondrel::VResult ToNarrow(const char16_t* text, char* buffer, uint32_t* count);

// A fresh identifier from the system's GUID generator; kVErrNotFound for null,
// kVErrEncoderLibrary when the generator fails.
Tondrel::VResult NewIdentifier(Tondrel::_VGUID* identifier);

// A new buffer holding the narrow text as wide text (null text or short memory: null).
char16_t* NewWideFromNarrow(const char* text);

} // namespace gildane
