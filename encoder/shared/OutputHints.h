// What the export plug-ins answer to the encoder framework's hint and host services from the host's
// output record: frame size and rate, field order, channel mask, sample format and rate, pixel
// aspect, the language of the build and the folder texts by the two-call rule.
#pragma once

#include <cstdint>
#include <string>

#include "outside/encoder-framework/Services.h"

namespace encoder_shared {

// The output record's 64-bit float sample rate (samples per second, at byte 589), little-endian.
double RecordSampleRate(const uint8_t* record);
void SetRecordSampleRate(uint8_t* record, double rate);

// Each takes the output record (null: no project, kVErrNoProject, nothing stored) and the hint's
// pointers (a null pointer is not written); the record is never changed.
Tondrel::VResult HintFrameSize(const uint8_t* record, void* width, void* height);
// Rate value / scale as a 32-bit float; 0 for a scale of 0.
Tondrel::VResult HintFrameRate(const uint8_t* record, void* rate);
// Field order 0 -> 2, 2 -> 36, 3 -> 32; 1: nothing stored, 0xFFFFFFFF; another: nothing stored, 0.
Tondrel::VResult HintFieldType(const uint8_t* record, void* type);
// Layout 1 -> 4, 2 -> 3, 3 -> 63. Another layout: 0xFFFFFFFF as the answer with nothing stored
// (Korvel), or stored as the mask with the answer 0 (Sarnel).
enum class ChannelMaskRefusal { kAnswer, kStore };
Tondrel::VResult HintChannelMask(const uint8_t* record, void* mask, ChannelMaskRefusal refusal);
// Sample type 1 -> 1, 3 -> 2, 4 -> 8, 5 and 6 -> 16; another: nothing stored, 0xFFFFFFFF.
Tondrel::VResult HintSampleSize(const uint8_t* record, void* flag);
// The 64-bit float sample rate truncated; 0 for a rate outside the 32-bit range or NaN.
Tondrel::VResult HintSampleRate(const uint8_t* record, void* rate);
// Pixel aspect numerator and denominator.
Tondrel::VResult HintPixelAspect(const uint8_t* record, void* numerator, void* denominator);
// 0 with a record, kVErrNoProject without.
Tondrel::VResult HintAvailable(const uint8_t* record);

// Fills Hint Service slots 1, 2, 3, 5, 7, 8, 9 and 10 with the answers above over the record that
// Record gives at the time of each call (slot 9 always kVErrNoProject, slot 10 HintAvailable); the
// other slots are left as they are.
template <const uint8_t* (*Record)(), ChannelMaskRefusal refusal>
void FillHintSlots(Tondrel::HintService& hint) {
    hint.slots[1] = [](void* first, void* second) { return HintFrameSize(Record(), first, second); };
    hint.slots[2] = [](void* first, void*) { return HintFrameRate(Record(), first); };
    hint.slots[3] = [](void* first, void*) { return HintFieldType(Record(), first); };
    hint.slots[5] = [](void* first, void*) { return HintChannelMask(Record(), first, refusal); };
    hint.slots[7] = [](void* first, void*) { return HintSampleSize(Record(), first); };
    hint.slots[8] = [](void* first, void*) { return HintSampleRate(Record(), first); };
    hint.slots[9] = [](void*, void*) { return Tondrel::kVErrNoProject; };
    hint.slots[10] = [](void*, void*) { return HintAvailable(Record()); };
}

// The build's locale, "en_US", through the locale table: code 0, sub-code 0.
Tondrel::VResult Language(uint32_t* code, uint32_t* subCode);

// Narrow text in the ANSI code page served as wide text by the two-call rule; 0 without count.
Tondrel::VResult HostText(const std::string& narrow, char16_t* buffer, uint32_t* count);

} // namespace encoder_shared
