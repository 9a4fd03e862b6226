// Choice properties: a list of text items with values and an enumeration of values. The data of
// both is the 32-bit index of the selected item (data of another length reads as no selection).
#pragma once

#include <vector>

#include "encoder/gildane/properties/KindProperty.h"

namespace gildane {

class CListProperty final : public CKindProperty<Tondrel::IVListProperty, &Tondrel::kIID_IVListProperty> {
public:
    // No items and no selection; default data index 0. One reference; null when memory is short.
    static CListProperty* Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                 Tondrel::IVUnknown* owner, Tondrel::IVPropertyListener* listener);
    CListProperty(Tondrel::IVUnknown* owner, CProperty* core);

    Tondrel::VResult Clone(Tondrel::IVProperty** copy) override;
    Tondrel::VResult GetCount(uint32_t* count) override;
    Tondrel::VResult GetItem(uint32_t index, char16_t* buffer, uint32_t* length, uint32_t* value) override;
    Tondrel::VResult GetSelectedIndex(uint32_t* index) override;
    Tondrel::VResult GetSelectedText(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult SelectIndex(uint32_t index) override;
    Tondrel::VResult SelectText(const char16_t* text) override;
    Tondrel::VResult GetSelectedValue(uint32_t* value) override;
    Tondrel::VResult SelectValue(uint32_t value) override;
    void Destroy(uint32_t flags) override;

    // kVErrNotFound for a null text, kVErrNoMemory when memory is short.
    Tondrel::VResult AddItem(const char* text, uint32_t value);
    // Empties the list; the selected index stays.
    void Clear();
    // As SelectValue and SelectIndex, without the listener.
    Tondrel::VResult StoreValue(uint32_t value);
    Tondrel::VResult StoreIndex(uint32_t index);
    // Renames the selected item (index 0 without a selection); kVErrNullPointer for null text,
    // kVErrOutOfRange for an empty list or a selection outside it.
    Tondrel::VResult ReplaceSelectedText(const char16_t* text);

private:
    struct Item {
        char16_t* text;
        uint32_t value;
    };
    ~CListProperty();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    // The first item with the value or text, or the count.
    uint32_t FindValue(uint32_t value);
    uint32_t FindText(const char16_t* text);
    Tondrel::VResult ChooseIndex(uint32_t index, bool ask);

    std::vector<Item, ServiceAllocator<Item>> items_;
};

class CEnumProperty final : public CKindProperty<Tondrel::IVEnumProperty, &Tondrel::kIID_IVEnumProperty> {
public:
    static CEnumProperty* Create(const char* label, const char* help, uint32_t parentKey, uint32_t key,
                                 Tondrel::IVUnknown* owner, Tondrel::IVPropertyListener* listener);
    CEnumProperty(Tondrel::IVUnknown* owner, CProperty* core);

    Tondrel::VResult Clone(Tondrel::IVProperty** copy) override;
    Tondrel::VResult GetCount(uint32_t* count) override;
    Tondrel::VResult GetItem(uint32_t index, uint32_t* value) override;
    Tondrel::VResult GetSelectedIndex(uint32_t* index) override;
    Tondrel::VResult GetSelectedValue(uint32_t* value) override;
    Tondrel::VResult SelectIndex(uint32_t index) override;
    Tondrel::VResult SelectValue(uint32_t value) override;
    void Destroy(uint32_t flags) override;

    // kVErrStoreFailed when memory is short.
    Tondrel::VResult AddItem(uint32_t value);
    void Clear();
    Tondrel::VResult StoreValue(uint32_t value);
    Tondrel::VResult StoreIndex(uint32_t index);

private:
    ~CEnumProperty() = default;
    template <typename T> friend void DestroyObject(T*, uint32_t);
    uint32_t FindValue(uint32_t value);
    Tondrel::VResult ChooseIndex(uint32_t index, bool ask);

    std::vector<uint32_t, ServiceAllocator<uint32_t>> values_;
};

} // namespace gildane
