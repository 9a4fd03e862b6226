// Apple event dispatch with one handler: high-level events become the library's own Apple event
// record and go to the handler last installed; attribute and descriptor reads. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

// The library-owned event record handed to the handler: class 'aevt' and the event's message as ID.
struct AppleEvent {
    OSType eventClass;
    uint32_t eventID;
};
static_assert(sizeof(AppleEvent) == 8);
// A descriptor as AEGetDescData reads it: a type and a handle of the Memory Manager.
struct AEDesc {
    OSType descriptorType;
    Handle dataHandle;
};

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, intptr_t reference);

inline constexpr uint16_t kHighLevelEvent = 23;
inline constexpr OSErr kAEDescNotFound = -1701;

// Replaces the handler and its reference value (class and ID are not looked at); 0.
ELVAST_C OSErr AEInstallEventHandler(OSType eventClass, uint32_t eventID, AEEventHandlerProcPtr handler,
                                     intptr_t reference, Boolean systemHandler);
// A high-level event (what 23) fills the library's record and calls the handler, when there is
// one, with it, the all-zero reply record and the reference value; its result is ignored. Every
// other event is left alone. Always 0.
ELVAST_C OSErr AEProcessAppleEvent(const EventRecord* event);
// 'evcl' and 'evid' write the record's class or ID (4 bytes) to data (when not null), 0; 'miss'
// answers -1701 and writes nothing; any other keyword is reported as a stub and answers 0. The
// type, size and size-out arguments are not used.
ELVAST_C OSErr AEGetAttributePtr(const AppleEvent* event, OSType keyword, OSType desiredType,
                                 OSType* typeCode, void* data, int32_t maximumSize, int32_t* actualSize);
// Copies size bytes from the start of the descriptor's data block (at most what the block holds); -50
// for a null descriptor or data, or size 0 or less.
ELVAST_C OSErr AEGetDescData(const AEDesc* descriptor, void* data, int32_t size);
