// Apple event dispatch with one handler slot.
#include "foundation/toolbox/AppleEvents.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSType kAppleEventClass = 0x61657674;   // 'aevt'
constexpr OSType kEventClassKeyword = 0x6576636C; // 'evcl'
constexpr OSType kEventIDKeyword = 0x65766964;    // 'evid'
constexpr OSType kMissedKeyword = 0x6D697373;     // 'miss'

AEEventHandlerProcPtr g_handler = nullptr;
intptr_t g_handlerReference = 0;
AppleEvent g_event{};
AppleEvent g_reply{};

} // namespace

ELVAST_C OSErr AEInstallEventHandler(OSType, uint32_t, AEEventHandlerProcPtr handler, intptr_t reference,
                                     Boolean) {
    g_handler = handler;
    g_handlerReference = reference;
    return 0;
}

ELVAST_C OSErr AEProcessAppleEvent(const EventRecord* event) {
    if (event == nullptr || event->what != kHighLevelEvent) return 0;
    g_event = AppleEvent{kAppleEventClass, event->message};
    g_reply = AppleEvent{};
    if (g_handler != nullptr) (void)g_handler(&g_event, &g_reply, g_handlerReference);
    return 0;
}

ELVAST_C OSErr AEGetAttributePtr(const AppleEvent* event, OSType keyword, OSType, OSType*, void* data,
                                 int32_t, int32_t*) {
    if (keyword == kMissedKeyword) return kAEDescNotFound;
    if (keyword == kEventClassKeyword || keyword == kEventIDKeyword) {
        if (event != nullptr && data != nullptr) {
            const uint32_t value = keyword == kEventClassKeyword ? event->eventClass : event->eventID;
            std::memcpy(data, &value, sizeof value);
        }
        return 0;
    }
    elvast::toolbox::ReportStub("AppleEvents", "AEGetAttributePtr", "Not processing all AppleEvent types.");
    return 0;
}

ELVAST_C OSErr AEGetDescData(const AEDesc* descriptor, void* data, int32_t size) {
    if (descriptor == nullptr || data == nullptr || size <= 0) return -50;
    Handle block = descriptor->dataHandle;
    if (block == nullptr || *block == nullptr) return 0;
    // A size beyond the block would read past it: only what the block holds is copied.
    const int32_t available = std::min(size, GetHandleSize(block));
    if (available > 0) std::memcpy(data, *block, size_t(available));
    return 0;
}
