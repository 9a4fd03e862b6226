/* The C header compiled as C: its records keep the sizes and offsets callers rely on. */
#include <stddef.h>

#include "dvd/api/DravelAPI.h"

_Static_assert(sizeof(DR_MediaStream) == 20, "DR_MediaStream is 20 bytes");
_Static_assert(offsetof(DR_MediaStream, stream) == 16, "the stream index follows the name");
_Static_assert(sizeof(DR_MediaFileInfo) == 24, "DR_MediaFileInfo is 24 bytes");
_Static_assert(offsetof(DR_MediaFileInfo, streamCount) == 20, "the count follows the first index");
_Static_assert(sizeof(void*) != 8 || sizeof(DR_String) == 16, "DR_String is 16 bytes on 64-bit");

/* The C interface's functions, named from C. */
int dravelHeaderAsCLinks(void) {
    return DR_ErrorLanguageIndexCount();
}
