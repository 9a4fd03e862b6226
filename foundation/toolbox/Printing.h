// The Printing Manager over the system's default printer (a device context and a default print
// record; nothing is printed through it) and the debugger calls. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include <cstddef>

// The print record's device information: device, resolutions (dots per inch) and the page
// rectangle (points of 1/72 inch, the page's top-left at 0, 0).
struct TPrInfo {
    int16_t iDev;
    int16_t iVRes;
    int16_t iHRes;
    Rect rPage;
};
// The style: device word, page height and width in 1/120 inch, port and feed.
struct TPrStl {
    int16_t wDev;
    int16_t iPageV;
    int16_t iPageH;
    int8_t bPort;
    int8_t feed;
};
// The Toolbox's 120-byte print record. PrintDefault writes iPrVersion, prInfo (all but iDev),
// rPaper and prStl's first three fields; the rest stays as the caller left it.
struct TPrint {
    int16_t iPrVersion;
    TPrInfo prInfo;
    Rect rPaper;
    TPrStl prStl;
    uint8_t rest[88]; // the job and extended records, not used here
};
static_assert(sizeof(TPrint) == 120 && offsetof(TPrint, rPaper) == 16 && offsetof(TPrint, prStl) == 24,
              "the Toolbox's layout");
typedef TPrint** THPrint;

// Opens a dc on the default printer named by the "device" entry of the system profile's "windows"
// section ("printer name,driver,port") when none is open; an entry without two commas, or a printer
// that cannot be opened, leaves none. Nothing is reported.
ELVAST_C void PrOpen();
// Deletes the printer dc when one is open.
ELVAST_C void PrClose();
// Fills the record from the open printer dc, else with US Letter at 72 dots per inch. A null handle
// does nothing.
ELVAST_C void PrintDefault(THPrint record);

// Printing stubs (silent, of the stub table): no printing port, no error, dialogs cancelled, the
// record valid; the page and document calls do nothing.
ELVAST_C void* PrOpenDoc(THPrint record, void* port, Ptr buffer); // null
ELVAST_C int16_t PrError();                                       // 0
ELVAST_C Boolean PrJobDialog(THPrint record);                     // false
ELVAST_C Boolean PrStlDialog(THPrint record);                     // false
ELVAST_C Boolean PrValidate(THPrint record);                      // true
ELVAST_C void PrOpenPage(void* port, const Rect* page);
ELVAST_C void PrClosePage(void* port);
ELVAST_C void PrCloseDoc(void* port);
ELVAST_C void PrPicFile(THPrint record, void* port, Ptr buffer, Ptr device, void* status);
ELVAST_C void PrSetError(int16_t error);

// Writes the length-prefixed text and a line feed to the debugger output, as one text.
ELVAST_C void DebugStr(const uint8_t* text);
// Breaks into the debugger when one is attached; does nothing otherwise (the platform's break would
// end a process that has none).
ELVAST_C void Debugger();
