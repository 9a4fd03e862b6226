// The Scrap Manager over the clipboard: flavours by four-character type ('TEXT' as the text format,
// 'KZCB' as the format "CORVANE KZ3", others as their own number), the scrap number that stands for
// the clipboard's contents and one promise. Main thread only; no call reports a failure.
#pragma once

#include "foundation/toolbox/Types.h"

typedef int32_t ScrapRef;
typedef OSErr (*ScrapPromiseKeeperProcPtr)(ScrapRef scrap, OSType flavourType, void* userData);

ELVAST_C uint32_t gJostrumClipboardFormat; // kept for clients; the library never sets or reads it

ELVAST_C OSErr GetCurrentScrap(ScrapRef* scrap);
ELVAST_C OSErr EMUL_IncrementScrapRef();
ELVAST_C OSErr ClearCurrentScrap();
// Size -1 (unknown) records the promised flavour alone; else the data and a NUL go to the clipboard.
ELVAST_C OSErr PutScrapFlavor(ScrapRef scrap, OSType flavourType, uint32_t flags, uint32_t size,
                              const void* data);
// The size of the clipboard's block of the flavour (0 when none).
ELVAST_C OSErr GetScrapFlavorSize(ScrapRef scrap, OSType flavourType, int32_t* size);
// Fills up to *size bytes ('TEXT': NUL-terminated, CR LF read as CR; a capacity of 0 writes nothing)
// and sets *size to the clipboard block's size.
ELVAST_C OSErr GetScrapFlavorData(ScrapRef scrap, OSType flavourType, int32_t* size, void* buffer);
ELVAST_C OSErr SetScrapPromiseKeeper(ScrapRef scrap, ScrapPromiseKeeperProcPtr keeper, void* userData);
ELVAST_C OSErr CallInScrapPromises();

namespace elvast::toolbox {

// Registers the format "CORVANE KZ3" (the graphics start-up's step).
void RegisterScrapFormat();

} // namespace elvast::toolbox
