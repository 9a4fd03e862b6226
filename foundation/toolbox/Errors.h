// Platform error numbers as Toolbox error codes.
#pragma once

#include "foundation/toolbox/Types.h"

// By the number's low 16 bits: 0 gives -32000, the file, memory, disk and sharing errors their
// Toolbox codes, any other number itself (cut to 16 bits).
ELVAST_C OSErr EMUL_ConvertError(uint32_t platformError);
// The calling thread's last platform error, converted.
ELVAST_C OSErr EMUL_GetLastError();
