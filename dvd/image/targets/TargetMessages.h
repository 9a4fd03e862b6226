// The engine message records the output targets show or raise, found by code in their groups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

namespace targetmessages {

// 'DVer' -27238 and -27239, the texts of the status thread after a user cancel.
inline constexpr int32_t kCriticalOperationCancel = -27238;
inline constexpr int32_t kWaitingForCancel = -27239;
// 'DVer' -19024 "Internal Software Error".
inline constexpr int32_t kInternalSoftwareError = -19024;
// 'HLer' -1033 "Flushing internal buffers".
inline constexpr int32_t kFlushingInternalBuffers = -1033;

// The record of the code in the group; KV_X 'KVer' 1 when the group lacks it (a build whose
// message tables are incomplete).
template <size_t N> const TesmarMessage& Find(const TesmarMessage (&group)[N], int32_t code) {
    for (const TesmarMessage& record : group) {
        if (record.GetCode() == code) return record;
    }
    ThrowKVErr(kErrOutOfMemory);
}

// The imager's progress text of the code ('HLer' -1048 "Generating Legal File Names" and the like),
// shown as a build's status text; KV_X 'KVer' 1 for a code the group lacks.
inline const TesmarMessage& ImagerProgress(int32_t code) {
    return Find(ImagerProgressMessages::kImagerProgressMessages, code);
}

} // namespace targetmessages
