// The key copiers: one key's value read from a source structure in one kind and written into a
// destination structure with the keyed write of the same kind.
#pragma once

#include <cstdint>

#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

// Each answers the source read's failure as it is (nothing written), else the write's answer.
int32_t CopyBooleanKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
int32_t CopyIntegerKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
int32_t CopyRealKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
int32_t CopyGuidKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
// Texts: a length below 1 answers -1; the text is read into a zeroed buffer of length + 1 characters
// (on the stack up to length 127) and written in its terminated form.
int32_t CopyStringKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
int32_t CopyWStringKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
// Counted values: the reference read is released after the write.
int32_t CopyStructureKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
int32_t CopyListKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key);
int32_t CopyEnumerationKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from,
                           const char* key);

} // namespace Lumaret::Implementation
