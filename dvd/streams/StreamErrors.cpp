// Raising the stream and session message records of the media stream objects by code.
#include "dvd/streams/StreamErrors.h"

#include <iterator>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/StreamSessionMessages.h"

namespace {
const TesmarMessage* FindStreamMessage(int32_t code) {
    for (const TesmarMessage& record : StreamSessionMessages::kStreamSessionMessages) {
        if (record.GetCode() == code) return &record;
    }
    return nullptr;
}
} // namespace

std::string StreamMessageText(int32_t code) {
    const TesmarMessage* record = FindStreamMessage(code);
    return record != nullptr && record->GetDefaultText() != nullptr ? record->GetDefaultText() : "";
}

void ThrowStreamMessage(int32_t code) {
    if (const TesmarMessage* record = FindStreamMessage(code)) ThrowTesmarMessage(*record);
    ThrowDVDErr(code);
}

void ThrowStreamMessageWithContext(int32_t code, const std::string& context) {
    if (const TesmarMessage* record = FindStreamMessage(code))
        ThrowTesmarMessageWithContext(*record, context);
    // The context is set on the thrown object itself: throwing a named KV_X would copy it, and a copy
    // starts without context.
    try {
        throw KV_X(kDomainDVD, code);
    } catch (KV_X& error) {
        error.SetContext(context);
        throw;
    }
}
