// The property objects a codec shows the framework: the common property interface, its value hook,
// the change listener by which the framework may refuse a value, the kinds with their own slots, and
// the flat collection that holds a codec's settings.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"

namespace Tondrel {

// {FE48C752-7D1D-4ED0-84EE-AA18B9DB826E}
inline constexpr _VGUID kIID_IVProperty = {
    0xFE48C752, 0x7D1D, 0x4ED0, {0x84, 0xEE, 0xAA, 0x18, 0xB9, 0xDB, 0x82, 0x6E}};
// {D9110577-9720-4298-8FEC-89CDE3FDC469}
inline constexpr _VGUID kIID_IVPropertyHook = {
    0xD9110577, 0x9720, 0x4298, {0x8F, 0xEC, 0x89, 0xCD, 0xE3, 0xFD, 0xC4, 0x69}};
// {E0EA88D5-4327-44B7-A960-9A05CF1E44A1}
inline constexpr _VGUID kIID_IVEnumProperty = {
    0xE0EA88D5, 0x4327, 0x44B7, {0xA9, 0x60, 0x9A, 0x05, 0xCF, 0x1E, 0x44, 0xA1}};
// {0569B9CC-8547-4795-8699-1ABC5F13547B}
inline constexpr _VGUID kIID_IVListProperty = {
    0x0569B9CC, 0x8547, 0x4795, {0x86, 0x99, 0x1A, 0xBC, 0x5F, 0x13, 0x54, 0x7B}};
// {890A8A6C-FCC1-4313-92CC-0C5E50A02B3B}
inline constexpr _VGUID kIID_IVRealProperty = {
    0x890A8A6C, 0xFCC1, 0x4313, {0x92, 0xCC, 0x0C, 0x5E, 0x50, 0xA0, 0x2B, 0x3B}};
// {94CE1625-3240-4863-847A-22ED9058AEAB}
inline constexpr _VGUID kIID_IVIntegerProperty = {
    0x94CE1625, 0x3240, 0x4863, {0x84, 0x7A, 0x22, 0xED, 0x90, 0x58, 0xAE, 0xAB}};
// {BA504199-1DC4-457F-BBF2-FD07A8A57316}
inline constexpr _VGUID kIID_IVBooleanProperty = {
    0xBA504199, 0x1DC4, 0x457F, {0xBB, 0xF2, 0xFD, 0x07, 0xA8, 0xA5, 0x73, 0x16}};
// {720EA5BC-F7D2-4AD4-8C7E-C499EE68163F}
inline constexpr _VGUID kIID_IVPropertyCollection = {
    0x720EA5BC, 0xF7D2, 0x4AD4, {0x8C, 0x7E, 0xC4, 0x99, 0xEE, 0x68, 0x16, 0x3F}};

// Data-type codes of a property's value.
enum VDataType : uint32_t {
    kVBoolean = 0,        // one byte
    kVUInt8 = 1,          //
    kVUInt16 = 2,         //
    kVUInt32 = 3,         //
    kVChoiceList = 7,     // 32-bit index of the selected text item
    kVFloat = 8,          // 32-bit float
    kVDouble = 9,         // 64-bit double
    kVGroup = 11,         // holds no value
    kVInt32 = 14,         //
    kVEnumeratedInt = 15, // 32-bit index of the selected value
};

// Property status codes beyond those of Services.h.
inline constexpr VResult kVGroupHasNoValue = 0x400e0001;
inline constexpr VResult kVSelectionOutsideList = 0x400e0002;
inline constexpr VResult kVErrStoreFailed = 0xc0010005;
inline constexpr VResult kVAttributeUnknown = 2;

// Flag bit that every store of a value sets and ResetToDefault clears.
inline constexpr uint32_t kVFlagChanged = 8;

class IVProperty;

// The framework's change listener: slot 3 gets a copy holding the previous value and the property
// already holding the new one; a nonzero answer refuses the change (the property puts the previous
// value back and answers it). Called with the property's locks held.
class IVPropertyListener : public IVUnknown {
public:
    virtual VResult OnChange(IVProperty* previous, IVProperty* property) = 0;

protected:
    ~IVPropertyListener() = default;
};

// Slots 3 to 16 of every property. Text getters store the length in characters without the
// terminator and copy text and terminator into a buffer when one is given; data getters store the
// length in bytes and copy the bytes into a buffer (of at least that length) when one is given.
class IVProperty : public IVUnknown {
public:
    virtual VResult GetLabel(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult GetHelp(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult GetKey(uint32_t* key) = 0;
    virtual VResult GetParentKey(uint32_t* key) = 0;
    virtual VResult GetDataType(uint32_t* type) = 0;
    virtual VResult GetDefaultData(void* buffer, uint32_t* length) = 0;
    virtual VResult GetData(void* buffer, uint32_t* length) = 0;
    virtual VResult SetData(const void* bytes, uint32_t length) = 0;
    virtual VResult GetFlags(uint32_t* flags) = 0;
    // Attribute 1 only (size 4); kVAttributeUnknown for any other.
    virtual VResult GetAttribute(uint32_t attribute, uint32_t reserved, uint32_t* value, uint32_t* size) = 0;
    // A copy of one reference, without listener; null and 0 when memory is short.
    virtual VResult Clone(IVProperty** copy) = 0;
    // Null keeps the listener; otherwise the property holds one reference to the new one.
    virtual VResult SetListener(IVPropertyListener* listener) = 0;
    virtual VResult GetIdentifier(_VGUID* identifier) = 0;
    virtual VResult ResetToDefault() = 0;

protected:
    ~IVProperty() = default;
};

// Called by the hook's Notify with the framework's argument (a pointer to wide text for the frame
// rate) and the user data given with it.
using PropertyHookCallback = VResult (*)(uintptr_t argument, uintptr_t userData);

// A property's value hook: a 32-bit value for the framework, and Notify, which refuses argument 0
// with kVErrNullPointer and otherwise calls the codec's callback (its answer is not passed on).
class IVPropertyHook : public IVUnknown {
public:
    virtual VResult SetValue(uint32_t value) = 0;
    virtual VResult GetValue(uint32_t* value) = 0;
    virtual VResult Notify(uintptr_t argument) = 0;

protected:
    ~IVPropertyHook() = default;
};

// On/off: one byte, 0 off.
class IVBooleanProperty : public IVProperty {
public:
    virtual VResult GetValue(uint8_t* value) = 0;
    virtual VResult SetValue(uint8_t value) = 0;
    virtual void Destroy(uint32_t flags) = 0;
    // As SetValue, without asking the listener.
    virtual VResult StoreValue(uint8_t value) = 0;

protected:
    ~IVBooleanProperty() = default;
};

// Text items with values; the data is the selected item's index. Item text lengths are in bytes
// (two per character), without the terminator.
class IVListProperty : public IVProperty {
public:
    virtual VResult GetCount(uint32_t* count) = 0;
    virtual VResult GetItem(uint32_t index, char16_t* buffer, uint32_t* length, uint32_t* value) = 0;
    virtual VResult GetSelectedIndex(uint32_t* index) = 0;
    virtual VResult GetSelectedText(char16_t* buffer, uint32_t* length) = 0;
    virtual VResult SelectIndex(uint32_t index) = 0;
    virtual VResult SelectText(const char16_t* text) = 0;
    virtual VResult GetSelectedValue(uint32_t* value) = 0;
    virtual VResult SelectValue(uint32_t value) = 0;
    virtual void Destroy(uint32_t flags) = 0;

protected:
    ~IVListProperty() = default;
};

// Allowed 32-bit values without texts; the data is the selected value's index.
class IVEnumProperty : public IVProperty {
public:
    virtual VResult GetCount(uint32_t* count) = 0;
    virtual VResult GetItem(uint32_t index, uint32_t* value) = 0;
    virtual VResult GetSelectedIndex(uint32_t* index) = 0;
    virtual VResult GetSelectedValue(uint32_t* value) = 0;
    virtual VResult SelectIndex(uint32_t index) = 0;
    virtual VResult SelectValue(uint32_t value) = 0;
    virtual void Destroy(uint32_t flags) = 0;

protected:
    ~IVEnumProperty() = default;
};

// A float or double with a range (in force only while both bounds are nonzero).
class IVRealProperty : public IVProperty {
public:
    virtual VResult GetMinimum(double* minimum) = 0;
    virtual VResult GetMaximum(double* maximum) = 0;
    virtual VResult GetValue(double* value) = 0;
    virtual VResult SetValue(double value) = 0;
    virtual VResult GetFormat(uint32_t* format) = 0;
    virtual void Destroy(uint32_t flags) = 0;
    virtual VResult SetFormat(uint32_t format) = 0;

protected:
    ~IVRealProperty() = default;
};

// An 8-, 16- or 32-bit integer with a range (in force only while both bounds are nonzero; signed
// comparison for data type kVInt32 only).
class IVIntegerProperty : public IVProperty {
public:
    virtual VResult GetMinimum(uint32_t* minimum) = 0;
    virtual VResult GetMaximum(uint32_t* maximum) = 0;
    virtual VResult GetValue(uint32_t* value) = 0;
    virtual VResult SetValue(uint32_t value) = 0;
    virtual void Destroy(uint32_t flags) = 0;
    // As SetValue, without asking the listener.
    virtual VResult StoreValue(uint32_t value) = 0;

protected:
    ~IVIntegerProperty() = default;
};

// The codec's settings: properties in the order of adding (the tree comes from their parent keys)
// and a version text. Every property handed out carries one new reference.
class IVPropertyCollection : public IVUnknown {
public:
    virtual VResult GetCount(uint32_t* count) = 0;
    virtual VResult GetAt(uint32_t index, IVProperty** property) = 0;
    // The first with the key; null and kVErrEncoderLibrary when none has it.
    virtual VResult FindByKey(uint32_t key, IVProperty** property) = 0;
    // The first whose label equals the text exactly; null and kVErrNotFound when none does.
    virtual VResult FindByLabel(const char16_t* label, IVProperty** property) = 0;
    virtual VResult GetVersion(char16_t* buffer, uint32_t* length) = 0;
    virtual void Destroy(uint32_t flags) = 0;
    virtual VResult Add(IVProperty* property) = 0;
    virtual VResult RemoveByKey(uint32_t key) = 0;
    virtual VResult RemoveAt(uint32_t index) = 0;
    // Before the property at index, or at the end for an index not below the count.
    virtual VResult InsertAt(uint32_t index, IVProperty* property) = 0;
    virtual VResult NoOperation() = 0;
    virtual VResult SetVersion(const char16_t* version) = 0;
    // As FindByKey; *position (when given) gets the index found, or the count.
    virtual VResult FindByKeyAt(uint32_t key, IVProperty** property, uint32_t* position) = 0;

protected:
    ~IVPropertyCollection() = default;
};

} // namespace Tondrel
