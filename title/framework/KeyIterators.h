// The key iteration of a structure: walks an array of key names and reads the current key's value
// from the structure through the key-less accessors.
#pragma once

#include <cstdint>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"

namespace Lumaret::Implementation {

// Used and released on the thread that made it; it holds a reference on the structure, which owns the
// key array.
class StructureKeyReadOnlyIterator : public virtual Lumaret::ReadOnlyKeyDataIterator,
                                     public virtual TextSides::KeylessString,
                                     public virtual TextSides::KeylessWString,
                                     public ReferenceCount,
                                     public NotThreadSafe,
                                     private HasDestroyCode {
public:
    // Null for an empty range or a null structure; else positioned on the first name, with one
    // reference for the caller.
    static Lumaret::ReadOnlyKeyDataIterator* Create(const char* const* first, const char* const* end,
                                                    ReadOnlyStructure* structure);

    const char* GetKey() override;
    bool Next() override;
    bool Previous() override;

    int32_t GetType() override;
    int32_t GetBoolean(bool* out) override;
    int32_t GetInteger(int32_t* out) override;
    int32_t GetReal(double* out) override;
    int32_t GetGuid(Guid* out) override;
    int32_t GetName(const char** out) override;
    int32_t GetEnumerationIndex(int32_t* out) override;
    int32_t Get(char* buffer, int32_t capacity) override;
    int32_t Get(StringBuffer* record) override;
    int32_t Get(char16_t* buffer, int32_t capacity) override;
    int32_t Get(WStringBuffer* record) override;
    int32_t GetStructure(ReadOnlyStructure** out) override;
    int32_t GetList(ReadOnlyList** out) override;
    int32_t GetEnumeration(ReadOnlyEnumeration** out) override;

protected:
    int32_t GetStringLength() override;
    int32_t GetWStringLength() override;

private:
    StructureKeyReadOnlyIterator(const char* const* first, const char* const* end,
                                 ReadOnlyStructure* structure);
    void DestroyCode() override;

    const char* const* const first_;
    const char* const* const end_;
    const char* const* current_;
    ReadOnlyStructure* structure_; // one reference, released by the destroy code
};

} // namespace Lumaret::Implementation
