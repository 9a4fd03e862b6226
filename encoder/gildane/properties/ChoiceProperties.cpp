// The list and enumeration property kinds.
#include "encoder/gildane/properties/ChoiceProperties.h"

#include <cstring>

#include "encoder/gildane/properties/PropertyText.h"

namespace gildane {

using namespace Tondrel;

namespace {

using ChoiceGuard = std::lock_guard<std::recursive_mutex>;

// Both kinds: no items, data type, default index 0, no data, flags 9.
template <typename Kind>
Kind* NewChoice(const char* label, const char* help, uint32_t parentKey, uint32_t key, uint32_t type,
                IVUnknown* owner, IVPropertyListener* listener) {
    Kind* property = NewKind<Kind>(owner, listener);
    if (property == nullptr) return nullptr;
    CProperty* core = property->Core();
    LabelCore(core, label, help, parentKey, key, type);
    const uint32_t first = 0;
    core->SetDefaultData(&first, 4);
    core->SetFlags(9);
    return property;
}

// The selected index of a core; false when it holds no 4-byte index.
bool SelectedIndex(CProperty* core, uint32_t* index) {
    return core->ReadData(index, 4);
}

// Stores the index through the listener (ask) or without it. A caller that asks holds no lock of
// its own: the listener's handlers read the settings tree, whose collections lock before they touch
// a property, and holding a property's lock here would take the two in the opposite order.
VResult StoreIndexData(CProperty* core, uint32_t index, bool ask) {
    return ask ? core->SetData(&index, 4) : core->StoreData(&index, 4);
}

} // namespace

// ---- list ----

CListProperty* CListProperty::Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                     IVUnknown* owner, IVPropertyListener* listener) {
    return NewChoice<CListProperty>(label, help, parentKey, key, kVChoiceList, owner, listener);
}

CListProperty::CListProperty(IVUnknown* owner, CProperty* core) : CKindProperty(owner, core) {}

CListProperty::~CListProperty() {
    Clear();
}

void CListProperty::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CListProperty::Clone(IVProperty** copy) {
    ChoiceGuard guard(Lock());
    return CloneKind(copy, [this]() -> IVProperty* {
        CListProperty* made = WrapClonedCore<CListProperty>(Owner(), Core());
        if (made == nullptr) return nullptr;
        for (uint32_t i = 0; i < items_.size(); ++i) {
            uint32_t bytes = 0;
            uint32_t value = 0;
            GetItem(i, nullptr, &bytes, &value);
            std::vector<char16_t, ServiceAllocator<char16_t>> wide(bytes / 2 + 1, u'\0');
            GetItem(i, wide.data(), &bytes, nullptr);
            uint32_t count = 0;
            ToNarrow(wide.data(), nullptr, &count);
            std::vector<char, ServiceAllocator<char>> narrow(count + 1, '\0');
            ToNarrow(wide.data(), narrow.data(), &count);
            if (made->AddItem(narrow.data(), value) != kVOk) {
                made->Release();
                throw std::bad_alloc();
            }
        }
        return made;
    });
}

VResult CListProperty::GetCount(uint32_t* count) {
    if (count == nullptr) return kVErrNotFound;
    ChoiceGuard guard(Lock());
    *count = uint32_t(items_.size());
    return kVOk;
}

VResult CListProperty::GetItem(uint32_t index, char16_t* buffer, uint32_t* length, uint32_t* value) {
    if (length == nullptr) return kVErrNotFound;
    ChoiceGuard guard(Lock());
    if (index >= items_.size()) return kVErrOutOfRange;
    const Item& item = items_[index];
    const size_t units = WideLength(item.text);
    *length = uint32_t(units * 2);
    if (buffer != nullptr) {
        if (item.text != nullptr) std::memcpy(buffer, item.text, units * sizeof(char16_t));
        buffer[units] = u'\0';
    }
    if (value != nullptr) *value = item.value;
    return kVOk;
}

VResult CListProperty::GetSelectedIndex(uint32_t* index) {
    if (index == nullptr) return kVErrNotFound;
    SelectedIndex(Core(), index);
    return kVOk;
}

VResult CListProperty::GetSelectedText(char16_t* buffer, uint32_t* length) {
    if (length == nullptr) return kVErrNotFound;
    uint32_t index = 0;
    if (!SelectedIndex(Core(), &index)) return kVOk;
    ChoiceGuard guard(Lock());
    if (index >= items_.size()) return kVSelectionOutsideList;
    return GetItem(index, buffer, length, nullptr);
}

VResult CListProperty::ChooseIndex(uint32_t index, bool ask) {
    ChoiceGuard guard(Lock());
    if (index >= items_.size()) return kVErrOutOfRange;
    return StoreIndexData(Core(), index, ask);
}

VResult CListProperty::SelectIndex(uint32_t index) {
    return ChooseIndex(index, true);
}

VResult CListProperty::StoreIndex(uint32_t index) {
    return ChooseIndex(index, false);
}

uint32_t CListProperty::FindText(const char16_t* text) {
    const size_t units = WideLength(text);
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const char16_t* own = items_[i].text;
        if (WideLength(own) == units && (units == 0 || std::memcmp(own, text, units * sizeof(char16_t)) == 0))
            return i;
    }
    return uint32_t(items_.size());
}

uint32_t CListProperty::FindValue(uint32_t value) {
    for (uint32_t i = 0; i < items_.size(); ++i) {
        if (items_[i].value == value) return i;
    }
    return uint32_t(items_.size());
}

VResult CListProperty::SelectText(const char16_t* text) {
    if (text == nullptr) return kVErrNotFound;
    uint32_t index = 0;
    {
        ChoiceGuard guard(Lock());
        index = FindText(text);
        if (index == items_.size()) return kVErrNotFound;
    }
    // The listener runs without this property's lock (see StoreIndexData).
    return StoreIndexData(Core(), index, true);
}

VResult CListProperty::GetSelectedValue(uint32_t* value) {
    if (value == nullptr) return kVErrNotFound;
    uint32_t index = 0;
    if (!SelectedIndex(Core(), &index)) return kVOk;
    ChoiceGuard guard(Lock());
    if (index >= items_.size()) return kVSelectionOutsideList;
    *value = items_[index].value;
    return kVOk;
}

VResult CListProperty::SelectValue(uint32_t value) {
    uint32_t index = 0;
    {
        ChoiceGuard guard(Lock());
        index = FindValue(value);
        if (index == items_.size()) return kVErrNotFound;
    }
    // The listener runs without this property's lock (see StoreIndexData).
    return StoreIndexData(Core(), index, true);
}

VResult CListProperty::StoreValue(uint32_t value) {
    ChoiceGuard guard(Lock());
    const uint32_t index = FindValue(value);
    if (index == items_.size()) return kVErrNotFound;
    return StoreIndexData(Core(), index, false);
}

VResult CListProperty::AddItem(const char* text, uint32_t value) {
    if (text == nullptr) return kVErrNotFound;
    ChoiceGuard guard(Lock());
    char16_t* wide = NewWideFromNarrow(text);
    if (wide == nullptr) return kVErrNoMemory;
    try {
        items_.push_back({wide, value});
    } catch (...) {
        FreeBuffer(wide);
        return kVErrNoMemory;
    }
    return kVOk;
}

void CListProperty::Clear() {
    ChoiceGuard guard(Lock());
    for (Item& item : items_) FreeBuffer(item.text);
    items_.clear();
}

VResult CListProperty::ReplaceSelectedText(const char16_t* text) {
    if (text == nullptr) return kVErrNullPointer;
    uint32_t index = 0;
    SelectedIndex(Core(), &index);
    ChoiceGuard guard(Lock());
    if (index >= items_.size()) return kVErrOutOfRange;
    char16_t* copy = CopyWideText(text, WideLength(text));
    if (copy == nullptr) return kVErrNoMemory;
    FreeBuffer(items_[index].text);
    items_[index].text = copy;
    return kVOk;
}

// ---- enumeration ----

CEnumProperty* CEnumProperty::Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                     IVUnknown* owner, IVPropertyListener* listener) {
    return NewChoice<CEnumProperty>(label, help, parentKey, key, kVEnumeratedInt, owner, listener);
}

CEnumProperty::CEnumProperty(IVUnknown* owner, CProperty* core) : CKindProperty(owner, core) {}

void CEnumProperty::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

VResult CEnumProperty::Clone(IVProperty** copy) {
    ChoiceGuard guard(Lock());
    return CloneKind(copy, [this]() -> IVProperty* {
        CEnumProperty* made = WrapClonedCore<CEnumProperty>(Owner(), Core());
        if (made == nullptr) return nullptr;
        for (uint32_t value : values_) {
            if (made->AddItem(value) != kVOk) {
                made->Release();
                throw std::bad_alloc();
            }
        }
        return made;
    });
}

VResult CEnumProperty::GetCount(uint32_t* count) {
    if (count == nullptr) return kVErrNotFound;
    ChoiceGuard guard(Lock());
    *count = uint32_t(values_.size());
    return kVOk;
}

VResult CEnumProperty::GetItem(uint32_t index, uint32_t* value) {
    ChoiceGuard guard(Lock());
    if (index >= values_.size()) return kVErrOutOfRange;
    if (value != nullptr) *value = values_[index];
    return kVOk;
}

VResult CEnumProperty::GetSelectedIndex(uint32_t* index) {
    if (index == nullptr) return kVErrNotFound;
    SelectedIndex(Core(), index);
    return kVOk;
}

VResult CEnumProperty::GetSelectedValue(uint32_t* value) {
    uint32_t index = 0;
    if (value == nullptr || !SelectedIndex(Core(), &index)) return kVOk;
    ChoiceGuard guard(Lock());
    if (index >= values_.size()) return kVSelectionOutsideList;
    *value = values_[index];
    return kVOk;
}

VResult CEnumProperty::ChooseIndex(uint32_t index, bool ask) {
    ChoiceGuard guard(Lock());
    if (index >= values_.size()) return kVErrOutOfRange;
    return StoreIndexData(Core(), index, ask);
}

VResult CEnumProperty::SelectIndex(uint32_t index) {
    return ChooseIndex(index, true);
}

VResult CEnumProperty::StoreIndex(uint32_t index) {
    return ChooseIndex(index, false);
}

uint32_t CEnumProperty::FindValue(uint32_t value) {
    for (uint32_t i = 0; i < values_.size(); ++i) {
        if (values_[i] == value) return i;
    }
    return uint32_t(values_.size());
}

VResult CEnumProperty::SelectValue(uint32_t value) {
    uint32_t index = 0;
    {
        ChoiceGuard guard(Lock());
        index = FindValue(value);
        if (index == values_.size()) return kVErrNotFound;
    }
    // The listener runs without this property's lock (see StoreIndexData).
    return StoreIndexData(Core(), index, true);
}

VResult CEnumProperty::StoreValue(uint32_t value) {
    ChoiceGuard guard(Lock());
    const uint32_t index = FindValue(value);
    if (index == values_.size()) return kVErrNotFound;
    return StoreIndexData(Core(), index, false);
}

VResult CEnumProperty::AddItem(uint32_t value) {
    ChoiceGuard guard(Lock());
    try {
        values_.push_back(value);
    } catch (...) {
        return kVErrStoreFailed;
    }
    return kVOk;
}

void CEnumProperty::Clear() {
    ChoiceGuard guard(Lock());
    values_.clear();
}

} // namespace gildane
