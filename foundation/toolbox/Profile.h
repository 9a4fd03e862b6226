// The emulation's profile settings: section "Jostrum" of the preferences file the application names.
// Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

// The preferences file (a Windows path), at most 259 characters (longer names are cut); "" until set.
ELVAST_C void EMUL_SetJMPrefsFile(const char* fileName);
ELVAST_C const char* EMUL_GetJMPrefsFile();
// The key's integer. An empty or missing key first gets the default written. A value that is not a
// decimal number (after blanks, an optional sign and digits) answers the default; values beyond 32
// bits are cut to the nearest 32-bit limit. Only the first 15 characters of the value are read.
ELVAST_C int32_t EMUL_GetRequiredProfileInt(const char* key, int32_t defaultValue);
// Writes the value in decimal: 0, or the converted system error when the file cannot be written.
ELVAST_C OSErr EMUL_SetProfileInt(const char* key, int32_t value);

namespace elvast::toolbox {

// The key's text in section "Jostrum" ("" when missing), for keys the emulation reads as text.
// At most size - 1 characters.
void GetProfileText(const char* key, char* buffer, uint32_t size);
// Writes the key's text; as EMUL_SetProfileInt.
OSErr SetProfileText(const char* key, const char* text);
// Writes a 64-bit figure in decimal (budget figures beyond 32 bits); as EMUL_SetProfileInt.
OSErr SetProfileNumber(const char* key, int64_t value);

} // namespace elvast::toolbox
