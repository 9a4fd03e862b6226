// The font list: the installed fonts as a read-only list of keyed structures, built once per process
// from the title document library's font list and sorted by family, then style. Each font answers
// "name", "family", "style", "bold", "italic", "type" (TrueType or Corvane Type 1) and "category"
// under the key "font" of its outer structure, which also answers the flag keys of its attributes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/ConvertingAccess.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret {

class FontManager : public virtual ReadOnlyIterable {};

class FontContainer : public virtual ReferenceCount {
public:
    virtual int32_t GetFontCount() = 0;
    // The outer structure of the font at index with a reference for the caller: 0; -30 for a null
    // output or an index outside the list, -1 when the lock is refused or the font has no structure.
    virtual int32_t GetFont(int32_t index, ReadOnlyStructure** out) = 0;
};

} // namespace Lumaret

namespace Lumaret::Implementation {

inline constexpr int32_t kFontStructureType = 0x103E8;
inline constexpr int32_t kOuterFontStructureType = 0x103FC;

// The 288-byte font description of the document library, unpacked field by field (little-endian).
struct FontDescription {
    static constexpr size_t kSize = 288;
    uint32_t recordSize = kSize;
    uint32_t version = 1;
    std::array<char16_t, 64> fontName{};
    std::array<char16_t, 32> familyName{};
    std::array<char16_t, 32> styleName{};
    uint32_t boldBits = 0;
    uint32_t italicBits = 0;
    uint32_t verticalBits = 0;
    uint32_t kindCode = 0;
    int32_t category = 0;
    uint32_t reserved = 0;

    static FontDescription FromBytes(const uint8_t* bytes);
    void ToBytes(uint8_t* bytes) const;
};

// Where the fonts come from: the document library's count and descriptions by default.
struct FontSource {
    int32_t (*count)();
    uint8_t (*info)(int32_t index, uint8_t* description);
};
FontSource DocumentFontSource();

// One font: its description, the derived fields its keys read, and its three objects (one reference
// each).
struct FontEntry {
    FontDescription description;
    uint8_t bold = 0;
    uint8_t italic = 0;
    int32_t kindIndex = 0;
    const char* kindName = nullptr; // the kind enumeration's bound value
    Lumaret::Enumeration* kind = nullptr;
    Lumaret::Structure* font = nullptr;
    Lumaret::Structure* outer = nullptr;
    std::array<const char*, 6> flags{}; // the outer structure's flag keys, null-ended
};

class FontContainer final : public Lumaret::FontContainer,
                            public ReferenceCount,
                            public TransactionSafety_base<MutexThreadSafe>,
                            private HasDestroyCode {
public:
    // A container over the source's fonts with one reference for the caller, or null. Fonts whose
    // description cannot be read are left out.
    static FontContainer* Create(const FontSource& source);

    int32_t GetFontCount() override;
    int32_t GetFont(int32_t index, ReadOnlyStructure** out) override;

    const std::vector<FontEntry>& Entries() const { return entries_; }

private:
    FontContainer() : ReferenceCount("FontContainer") {}
    void Build(const FontSource& source);
    // Gives back every entry's kind, font and outer structure, then frees the table.
    void DestroyCode() override;

    std::vector<FontEntry> entries_; // not moved once the structures point into it
};

// The key-less reads of a font iteration: the font's outer structure (type 60); every other read is
// not convertible and every text length 0.
class ROFontIterationBase : public virtual Access::Read::ReadOnlyAccessor,
                            public virtual TextSides::KeylessString,
                            public virtual TextSides::KeylessWString {
protected:
    int32_t GetStringLength() override { return 0; }
    int32_t GetWStringLength() override { return 0; }
};

class ROFontIteration final : public virtual Lumaret::ReadOnlyDataIterator,
                              public ROFontIterationBase,
                              public MutexThreadSafe,
                              public ReferenceCount,
                              private HasDestroyCode {
public:
    // At the first font, holding a reference on the container; null when it cannot be made.
    static ROFontIteration* Create(Lumaret::FontContainer* container);

    bool Next() override;
    bool Previous() override;
    int32_t GetType() override { return ValueType::kStructure; }
    int32_t GetStructure(ReadOnlyStructure** out) override;
    int32_t GetBoolean(bool*) override { return Result::kNotConvertible; }
    int32_t GetInteger(int32_t*) override { return Result::kNotConvertible; }
    int32_t GetReal(double*) override { return Result::kNotConvertible; }
    int32_t GetIdentifier(Guid*) override { return Result::kNotConvertible; }
    int32_t GetAlias(const char**) override { return Result::kNotConvertible; }
    int32_t GetOpaque(int32_t*) override { return Result::kNotConvertible; }
    int32_t Get(char*, int32_t) override { return Result::kNotConvertible; }
    int32_t Get(StringBuffer*) override { return Result::kNotConvertible; }
    int32_t Get(char16_t*, int32_t) override { return Result::kNotConvertible; }
    int32_t Get(WStringBuffer*) override { return Result::kNotConvertible; }
    int32_t GetList(ReadOnlyList**) override { return Result::kNotConvertible; }
    int32_t GetEnumeration(ReadOnlyEnumeration**) override { return Result::kNotConvertible; }

private:
    explicit ROFontIteration(Lumaret::FontContainer* container);
    void DestroyCode() override;

    Lumaret::FontContainer* container_; // one reference
    int32_t index_ = 0;
};

// The process's font manager: one static object, not counted, owning one reference of its container.
class FontManager final : public Lumaret::FontManager, public MutexThreadSafe {
public:
    explicit FontManager(const FontSource& source);
    ~FontManager() override;
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Under the manager's read lock: an iteration at the first font, or null without fonts.
    Lumaret::ReadOnlyDataIterator* CreateIterator() override;

private:
    FontContainer* container_ = nullptr;
};

// The process's font manager, built at the first call from the document library's fonts and
// destroyed at process exit. (The environment lies below the document library, so it hands this one
// out rather than owning it.)
Lumaret::FontManager* GetFontManager();

} // namespace Lumaret::Implementation
