// Change records of the property editors: next to each value an editor merges from several items it
// keeps the framework's modification record of the key. Reading the items merges every item's value
// into the editor's value and the record (all agree: Absolute; they disagree: Relative); keyed access
// through the editor's structure consults the record; committing applies it to each item's own value.
#pragma once

#include <cstdint>

#include "title/framework/Structures.h"
#include "title/framework/UniKeyAccess.h"
#include "title/framework/ValueLimits.h"

namespace Lumaret::Implementation {

// The record is the universal key access storage's modification record: its state is the mode, and
// offset and scale the relative change that add and multiply fold into it.
using ChangeRecord = KeyModification;

// The record's state word: Relative reads 120, Absolute holds a valid value, Untouched reads 150.
enum ChangeMode : int32_t { Relative = 0, Absolute = 1, Untouched = 2 };

// The state before a merge: {Untouched, 0.0, 1.0}.
void ResetChangeRecord(ChangeRecord* record);

// True when a - b lies strictly between -1e-6 and 1e-6.
bool RealsClose(double a, double b);
using RealEquality = bool (*)(double, double);

// Merge of one item's value into the editor's value: answers "mixed". Untouched takes the item's value
// and becomes Absolute; Absolute becomes Relative when the item differs (the editor keeps the first
// item's value); Relative stays mixed; any other state merges nothing.
bool MergeCommonReal(ChangeRecord* record, double* value, double item);
bool MergeCommonReal(ChangeRecord* record, double* value, double item, RealEquality equal);
bool MergeCommonInt(ChangeRecord* record, int32_t* value, int32_t item);
bool MergeCommonByte(ChangeRecord* record, uint8_t* value, uint8_t item);

// The limit set of one key, found once per commit from the editor's structure type and the key's
// name, through which every Relative result passes (the keyed writes' own clamp or wrap). A bound given
// by the name of another key is that key's value for the item being written, read through the named
// bounds the caller gives.
class KeyLimits {
public:
    // No limits: results pass unchanged.
    KeyLimits() = default;
    KeyLimits(int32_t structureType, const char* key);
    KeyLimits(const KeyLimits&) = delete;
    KeyLimits& operator=(const KeyLimits&) = delete;
    ~KeyLimits();

    bool Found() const { return limits_ != nullptr; }
    void Apply(double* value, NamedBounds* named) const;
    void Apply(int32_t* value, NamedBounds* named) const;

private:
    ReadOnlyStructure* limits_ = nullptr;
};

// Apply of the record to one item's current value (changed in place): answers "written". Absolute
// copies the editor's value where it differs; Relative computes offset + scale x value unless both are
// within 1e-6 of the identity; any other state writes nothing. A result that is not finite is never
// written (the item keeps its value); integer results beyond 32 bits saturate. limits (null: none) and
// named (null: no named bounds) apply to Relative results.
bool ApplyChangeReal(const ChangeRecord& record, double* item, double value,
                     const KeyLimits* limits = nullptr, NamedBounds* named = nullptr);
// Relative: trunc(offset + trunc(scale x value)); true even when the result equals the old value.
bool ApplyChangeInt(const ChangeRecord& record, int32_t* item, int32_t value,
                    const KeyLimits* limits = nullptr, NamedBounds* named = nullptr);
// The same on the value read as unsigned.
bool ApplyChangeUnsigned(const ChangeRecord& record, uint32_t* item, uint32_t value);
// Relative: true when offset > 0, false when offset < 0, with offset 0 true when scale > 1; written only
// when the result differs from the old value.
bool ApplyChangeBool(const ChangeRecord& record, uint8_t* item, uint8_t value);

// A document's boolean (any nonzero word) as the editor's byte: 0 or 1.
uint8_t FlagByte(int32_t value);
// A boolean key applied to a document's word as an integer: the editor's byte widened to 0 or 1.
bool ApplyChangeFlag(const ChangeRecord& record, int32_t* item, uint8_t value);
// An enumeration value held by the document as a signed word, applied as unsigned.
bool ApplyChangeElement(const ChangeRecord& record, int32_t* item, int32_t value);

} // namespace Lumaret::Implementation
