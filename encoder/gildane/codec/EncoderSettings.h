// The codec's side of the encoder library's settings: the library's settings ordinals, the readers
// that take a property's value by key, filling the settings record from the settings tree, the
// quality mapping, the initial and re-encode adjustments and the DVD compliance query.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"
#include "outside/vivezudadev/EncoderLibrary.h"

namespace Tondrel {
class IVPropertyCollection;
}

namespace gildane {

// The library's settings ordinals; a member is null while the library is not loaded.
struct EncoderCalls {
    vivezudadev::DefaultsFunction defaults = nullptr;
    vivezudadev::PerformanceFunction performance = nullptr;
    vivezudadev::CheckSettingsFunction checkSettings = nullptr;
    vivezudadev::ResourceCallback resourceCallback = nullptr;
};

// Reads the ordinals from a loaded module (win32 HMODULE); false, with calls cleared, when one is
// missing.
bool LoadEncoderCalls(void* module, EncoderCalls* calls);

// Readers by key on the settings tree; each answers 0 for a key not in the tree or a property of
// another kind. Safe on a null tree.
// List (kind 7): the selected item's value; keys 31 and 32 give 1 for the value 1 and 0 otherwise.
uint32_t ReadListValue(Tondrel::IVPropertyCollection* tree, uint32_t key);
// Integer kinds 1-4 and 14.
uint32_t ReadInteger(Tondrel::IVPropertyCollection* tree, uint32_t key);
// Enumerated integer (kind 15): the selected value.
uint32_t ReadConstrainedInteger(Tondrel::IVPropertyCollection* tree, uint32_t key);
// Float or double: clamped to [minimum, maximum] when the maximum is above the minimum.
double ReadReal(Tondrel::IVPropertyCollection* tree, uint32_t key);
// Boolean (kind 0).
uint8_t ReadFlag(Tondrel::IVPropertyCollection* tree, uint32_t key);
// Whichever of the readers above serves the property's kind (reals truncated toward zero).
uint32_t ReadKeyValue(Tondrel::IVPropertyCollection* tree, uint32_t key);

// The speed/quality trade-off handed to the library's performance ordinal.
struct Performance {
    uint32_t online = 0;
    uint32_t level = 0;
};
// quality 1.0 to 5.0: m = round((quality - 1) * 12.5), halves up; online 1 and level m + 2 up to
// m = 29, else online 0 and level m - 19.
Performance QualityToPerformance(double quality);

// What a fill gives besides the record.
struct FillOutcome {
    Performance performance;
    uint32_t passes = 0;
    uint8_t pal = 0;
};

// Refills record from the library's defaults for the tree's video type and standard, then writes
// every field the codec owns from the tree. kVErrEncoderLibrary when the library is not loaded,
// kVErrNullPointer for a null tree; the record is then unchanged.
Tondrel::VResult FillSettingsRecord(Tondrel::IVPropertyCollection* tree, const EncoderCalls& calls,
                                    uint32_t startFrame, vivezudadev::SettingsRecord* record,
                                    FillOutcome* outcome);

// The record the codec starts from: the library's DVD defaults at NTSC with the codec's own
// adjustments. kVErrEncoderLibrary when the library is not loaded.
Tondrel::VResult InitialSettingsRecord(const EncoderCalls& calls, vivezudadev::SettingsRecord* record);

// After the encoder has started a re-encode: no sequence end code, every frame kept.
void ApplyReencodeAdjustments(vivezudadev::SettingsRecord* record);

// The DVD compliance query: a null byte answers 1; otherwise the byte is 1 exactly when the record
// filled from the tree now is a DVD record that the library's check passes (below its error codes),
// and the answer is 0 or the fill's failure.
Tondrel::VResult QueryDvdCompliance(Tondrel::IVPropertyCollection* tree, const EncoderCalls& calls,
                                    uint8_t* compliant);

} // namespace gildane
