// Normalised definition names and the look-ups by name.
#include "tools/aaf/Name.h"

#include "tools/aaf/AafCall.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// The copy is made with new[] and belongs to the caller; aafName frees it with delete[]. Null
// stays null, which sameText keeps apart from an empty text.
char16_t* copyText(const char16_t* text) {
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length]) ++length;
    auto* copy = new char16_t[length + 1];
    std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    return copy;
}

void normalise(char16_t* text) {
    // Only the plain space is replaced, one unit for one unit, so the buffer keeps its length and
    // can be changed in place.
    for (; text && *text; ++text)
        if (*text == u' ') *text = u'_';
}

bool sameText(const char16_t* a, const char16_t* b) {
    // Two null texts are equal, but a null text and an empty one are not.
    if (!a || !b) return a == b;
    for (; *a && *a == *b; ++a, ++b) {
    }
    // The loop stops at the first difference or at the end of a, so this is true only when both
    // texts end together. "Data" against "DataDef" compares 0 with "D" and fails.
    return *a == *b;
}

// Reads a name of `bytes` bytes through `read` into a zero-terminated buffer; a name of an odd byte
// count or without room for its terminator still ends in a 0.
template <typename Read> char16_t* readName(uint32_t bytes, Read read) {
    // One unit is added for the terminator and an odd byte is dropped. A length of 10 bytes gives
    // 6 units and offers 10 bytes to the read; 7 bytes give 4 units and offer 6.
    const size_t units = bytes / sizeof(char16_t) + 1;
    // The smart pointer owns the buffer until the read has succeeded, so a failing status that
    // throws does not leak it.
    auto buffer = std::make_unique<char16_t[]>(units);
    aafCheck(read(buffer.get(), uint32_t((units - 1) * sizeof(char16_t))));
    buffer[units - 1] = 0;
    // From here the caller owns the buffer, and each caller in this source hands it straight to
    // aafName::adopt.
    return buffer.release();
}

template <typename Definition> char16_t* nameOf(Definition* definition) {
    uint32_t bytes = 0;
    aafCheck(definition->GetNameBufLen(&bytes));
    return readName(bytes,
                    [&](char16_t* buffer, uint32_t size) { return definition->GetName(buffer, size); });
}

// Walks the enumeration; Named is the interface that carries each definition's name and AUID.
template <typename Named, typename Enum, typename Item>
bool lookup(const aafName& wanted, Enum* definitions, aaf::AUID* id, const com::GUID& namedIid) {
    // Both pointers are tested before the walk, so id can be written on either way out.
    if (!definitions || !id) throw aafHolderError("pObj");
    for (;;) {
        aafHolder<Item> definition;
        // The end of the enumeration arrives as a failing status, so a failure here ends the
        // search instead of throwing.
        if (com::Failed(definitions->NextOne(definition.out()))) break;
        aafHolder<Named> named;
        aafQuery(definition.get(), namedIid, named);
        aafName name;
        // The kind of definition picks the constructor. A definition object gives its name itself,
        // while a class, property or type definition goes through the IUnknown constructor, which
        // asks for IAAFMetaDefinition. Both normalise the name, so the comparison below is between
        // like forms.
        if constexpr (std::is_same_v<Named, aaf::IAAFDefObject>) {
            name = aafName(named.get());
        } else {
            name = aafName(static_cast<aaf::IUnknown*>(named.get()));
        }
        if (name.equals(wanted)) {
            aafCheck(named->GetAUID(id));
            return true;
        }
    }
    *id = aaf::AUID{};
    return false;
}

} // namespace

// The text is copied before it is normalised, so the caller's text is never changed.
aafName::aafName(const char16_t* text) : text_(copyText(text)) {
    normalise(text_);
}

aafName::aafName(aaf::IUnknown* metaDefinition) {
    aafHolder<aaf::IAAFMetaDefinition> meta;
    aafQuery(metaDefinition, aaf::kIidIAAFMetaDefinition, meta);
    adopt(nameOf(meta.get()));
}

aafName::aafName(aaf::IAAFDefObject* definition) {
    if (!definition) throw aafHolderError("_rep");
    adopt(nameOf(definition));
}

aafName::aafName(const aafName& other) : text_(copyText(other.text_)) {}

aafName& aafName::operator=(const aafName& other) {
    if (this != &other) {
        // The copy is made before the old text is freed, so if memory runs out the name keeps its
        // former value. The test for self-assignment only saves work.
        char16_t* copy = copyText(other.text_);
        delete[] text_;
        text_ = copy;
    }
    return *this;
}

aafName::~aafName() {
    delete[] text_;
}

void aafName::adopt(char16_t* text) {
    // The buffer must come from new[] and is owned from here on. The former pointer is overwritten
    // without being freed, so adopt is meant for a name that holds no text yet, as in the
    // constructors and in memberIndex.
    text_ = text;
    normalise(text_);
}

bool aafName::equals(const aafName& other) const {
    return sameText(text_, other.text_);
}

// Classes, properties and types are meta definitions, so these three look-ups read name and AUID
// through IAAFMetaDefinition.
bool aafName::lookupClass(aaf::IEnumAAFClassDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFMetaDefinition, aaf::IEnumAAFClassDefs, aaf::IAAFClassDef>(
        *this, definitions, id, aaf::kIidIAAFMetaDefinition);
}
bool aafName::lookupProperty(aaf::IEnumAAFPropertyDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFMetaDefinition, aaf::IEnumAAFPropertyDefs, aaf::IAAFPropertyDef>(
        *this, definitions, id, aaf::kIidIAAFMetaDefinition);
}
bool aafName::lookupType(aaf::IEnumAAFTypeDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFMetaDefinition, aaf::IEnumAAFTypeDefs, aaf::IAAFTypeDef>(
        *this, definitions, id, aaf::kIidIAAFMetaDefinition);
}
// From here on the look-ups are for definition objects, which carry name and AUID in
// IAAFDefObject. The interface type and the IID passed must name the same interface, because the
// query writes through the one under the id of the other.
bool aafName::lookupDataDef(aaf::IEnumAAFDataDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFDefObject, aaf::IEnumAAFDataDefs, aaf::IAAFDataDef>(*this, definitions, id,
                                                                               aaf::kIidIAAFDefObject);
}
bool aafName::lookupCodecDef(aaf::IEnumAAFCodecDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFDefObject, aaf::IEnumAAFCodecDefs, aaf::IAAFCodecDef>(*this, definitions, id,
                                                                                 aaf::kIidIAAFDefObject);
}
bool aafName::lookupContainerDef(aaf::IEnumAAFContainerDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFDefObject, aaf::IEnumAAFContainerDefs, aaf::IAAFContainerDef>(
        *this, definitions, id, aaf::kIidIAAFDefObject);
}
bool aafName::lookupOperationDef(aaf::IEnumAAFOperationDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFDefObject, aaf::IEnumAAFOperationDefs, aaf::IAAFOperationDef>(
        *this, definitions, id, aaf::kIidIAAFDefObject);
}
bool aafName::lookupParameterDef(aaf::IEnumAAFParameterDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFDefObject, aaf::IEnumAAFParameterDefs, aaf::IAAFParameterDef>(
        *this, definitions, id, aaf::kIidIAAFDefObject);
}
bool aafName::lookupInterpolationDef(aaf::IEnumAAFInterpolationDefs* definitions, aaf::AUID* id) const {
    return lookup<aaf::IAAFDefObject, aaf::IEnumAAFInterpolationDefs, aaf::IAAFInterpolationDef>(
        *this, definitions, id, aaf::kIidIAAFDefObject);
}

bool aafName::memberIndex(aaf::IAAFTypeDefRecord* record, int32_t* index) const {
    if (!record || !index) throw aafHolderError("pObj");
    uint32_t count = 0;
    aafCheck(record->GetCount(&count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bytes = 0;
        aafCheck(record->GetMemberNameBufLen(i, &bytes));
        // A new name for each member, since adopt does not free an earlier text; its destructor
        // releases the buffer at the end of the pass.
        aafName member;
        member.adopt(readName(
            bytes, [&](char16_t* buffer, uint32_t size) { return record->GetMemberName(i, buffer, size); }));
        // Both sides are normalised, so a member "Start Time" is found by a name made from "Start
        // Time" or from "Start_Time". The first match wins.
        if (member.equals(*this)) {
            *index = int32_t(i);
            return true;
        }
    }
    *index = -1;
    return false;
}
