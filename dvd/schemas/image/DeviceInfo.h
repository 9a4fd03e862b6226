// Schema classes of a recording device's record ("DeviceInfo") and of its speed records.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ImageSinkKeys.h"

namespace Image {

// Gives typed access to one recording device's node in a tree and to the list of speeds stored
// beneath it. Each accessor pairs a key with a value type and hands both to SchemaEditor's field
// functions, so the editors declare no data members of their own and the values stay in the tree.
// Flags, numbers and text go through small private helpers, while enumerations name their field
// editor directly. The speed list is reached by locating the child container and wrapping it in an
// array editor. The base classes carry schema and accessors; the derived ones add cloning.
class SupportedSpeedsEditor;
using SupportedSpeedsEditorArray = EditorArray<SupportedSpeedsEditor>;

// "SupportedSpeeds" nodes (elements "sp" of a device's "supportedSpeeds"): one recording speed, as
// a multiple of the medium's nominal speed.
class SupportedSpeedsEditorBase : public SchemaEditor {
public:
    // Defined in DeviceInfo.cpp with null child bounds, since a speed record has no child nodes.
    // The device's child table points at this same object as the element class of
    // "supportedSpeeds".
    static const SchemaClass kSchema;
    // Passes no locator, so the editor stands for no node until a located editor is assigned to
    // it.
    SupportedSpeedsEditorBase() noexcept : SchemaEditor(kSchema) {}
    // Explicit, so a bare locator never turns into a speed editor by implicit conversion.
    explicit SupportedSpeedsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetSpeed() const { return GetField<StdFieldEditor<uint32_t>>(SupportedSpeedsKeys::speed); }
    // The number is a multiplier and not a data rate: 8 means eight times the nominal speed.
    void SetSpeed(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SupportedSpeedsKeys::speed, v); }
};

// Completes the type named by the array alias above. The alias itself needs only the forward
// declaration, but code that uses the array's elements needs this definition.
class SupportedSpeedsEditor : public SupportedSpeedsEditorBase {
public:
    using SupportedSpeedsEditorBase::SupportedSpeedsEditorBase;
    // The copy comes from new, so whoever receives the pointer must see that it is deleted. A
    // further derived class needs its own override, or its clones would be cut down to this type.
    EditorBase* Clone() const override { return new SupportedSpeedsEditor(*this); }
};

// "DeviceInfo" nodes: one output device (an element "tg" of the image script's "Targets", edited
// with ImageTargets, or the image sink's "device", edited with DeviceInfo). Integer keys are
// unsigned 32-bit; the enumeration keys keep any stored number; no setter checks its value.
// "hasUnderrun" has no accessor; "media_info" (the medium, see MediaInfoSchemas.h) is reached
// through the tree.
class DeviceInfoEditorBase : public SchemaEditor {
public:
    // The child table in DeviceInfo.cpp lists "media_info" as a single tree and "supportedSpeeds"
    // as an array. GetMediaInfoNode and GetSupportedSpeedsNode use the same two keys, so a change
    // of key or kind has to be made in both places.
    static const SchemaClass kSchema;
    DeviceInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DeviceInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBus() const { return GetU32(DeviceInfoKeys::bus); }
    void SetBus(uint32_t v) { SetU32(DeviceInfoKeys::bus, v); }
    // A stored number that matches no enumerator still comes back as this type, so a switch over
    // the result needs a default branch. The same holds for the other enumeration getters.
    Image::device_state GetDeviceState() const {
        return GetField<StdFieldEditor<Image::device_state>>(DeviceInfoKeys::device_state);
    }
    void SetDeviceState(Image::device_state v) {
        SetField<StdFieldEditor<Image::device_state>>(DeviceInfoKeys::device_state, v);
    }
    bool GetDeviceSupportsMaster() const { return GetBool(DeviceInfoKeys::device_supports_master); }
    void SetDeviceSupportsMaster(bool v) { SetBool(DeviceInfoKeys::device_supports_master, v); }
    bool GetDontEjectOnCompletion() const { return GetBool(DeviceInfoKeys::dont_eject_on_completion); }
    void SetDontEjectOnCompletion(bool v) { SetBool(DeviceInfoKeys::dont_eject_on_completion, v); }
    std::string GetDriveName() const { return GetText(DeviceInfoKeys::drive_name); }
    void SetDriveName(const std::string& v) { SetText(DeviceInfoKeys::drive_name, v); }
    // Read-only through this class: the key has no setter here.
    bool GetEjectDuringUpdate() const { return GetBool(DeviceInfoKeys::eject_during_update); }
    bool GetEraseDisk() const { return GetBool(DeviceInfoKeys::erase_disk); }
    // Writes this flag alone; isErasable and isBlank keep their values, so a caller that cares
    // must test GetIsErasable itself.
    void SetEraseDisk(bool v) { SetBool(DeviceInfoKeys::erase_disk, v); }
    bool GetFormat() const { return GetBool(DeviceInfoKeys::format); }
    void SetFormat(bool v) { SetBool(DeviceInfoKeys::format, v); }
    bool GetHasTestMode() const { return GetBool(DeviceInfoKeys::hasTestMode); }
    void SetHasTestMode(bool v) { SetBool(DeviceInfoKeys::hasTestMode, v); }
    Image::testOptions GetIntest() const {
        return GetField<StdFieldEditor<Image::testOptions>>(DeviceInfoKeys::intest);
    }
    void SetIntest(Image::testOptions v) {
        SetField<StdFieldEditor<Image::testOptions>>(DeviceInfoKeys::intest, v);
    }
    bool GetIsBlank() const { return GetBool(DeviceInfoKeys::isBlank); }
    void SetIsBlank(bool v) { SetBool(DeviceInfoKeys::isBlank, v); }
    bool GetIsErasable() const { return GetBool(DeviceInfoKeys::isErasable); }
    void SetIsErasable(bool v) { SetBool(DeviceInfoKeys::isErasable, v); }
    bool GetIsFormattable() const { return GetBool(DeviceInfoKeys::isFormattable); }
    void SetIsFormattable(bool v) { SetBool(DeviceInfoKeys::isFormattable, v); }
    bool GetIsWriteProtected() const { return GetBool(DeviceInfoKeys::isWriteProtected); }
    void SetIsWriteProtected(bool v) { SetBool(DeviceInfoKeys::isWriteProtected, v); }
    uint32_t GetLun() const { return GetU32(DeviceInfoKeys::lun); }
    // The bus, target and lun keys are written separately. Code that reads between the setter
    // calls sees a mix of old and new numbers.
    void SetLun(uint32_t v) { SetU32(DeviceInfoKeys::lun, v); }
    // This enumeration comes from block_device, unlike the others here, which belong to Image.
    block_device::targetMedia GetMedia() const {
        return GetField<StdFieldEditor<block_device::targetMedia>>(DeviceInfoKeys::media);
    }
    void SetMedia(block_device::targetMedia v) {
        SetField<StdFieldEditor<block_device::targetMedia>>(DeviceInfoKeys::media, v);
    }
    Image::media_state GetMediaState() const {
        return GetField<StdFieldEditor<Image::media_state>>(DeviceInfoKeys::media_state);
    }
    void SetMediaState(Image::media_state v) {
        SetField<StdFieldEditor<Image::media_state>>(DeviceInfoKeys::media_state, v);
    }
    // Write-only through this class: the key has no getter here.
    void SetNoSpeedOnInsert(bool v) { SetBool(DeviceInfoKeys::no_speed_on_insert, v); }
    std::string GetOwnerAppName() const { return GetText(DeviceInfoKeys::owner_app_name); }
    void SetOwnerAppName(const std::string& v) { SetText(DeviceInfoKeys::owner_app_name, v); }
    bool GetPrevent103CDR() const { return GetBool(DeviceInfoKeys::Prevent103CDR); }
    std::string GetProduct() const { return GetText(DeviceInfoKeys::product); }
    void SetProduct(const std::string& v) { SetText(DeviceInfoKeys::product, v); }
    uint32_t GetSenseCode() const { return GetU32(DeviceInfoKeys::sense_code); }
    void SetSenseCode(uint32_t v) { SetU32(DeviceInfoKeys::sense_code, v); }
    uint32_t GetSpeed() const { return GetU32(DeviceInfoKeys::speed); }
    // One number in the device's own node, separate from the "supportedSpeeds" records. Setting it
    // neither adds a record nor compares the value with those present.
    void SetSpeed(uint32_t v) { SetU32(DeviceInfoKeys::speed, v); }
    bool GetSupportsCDR() const { return GetBool(DeviceInfoKeys::supports_CD_R); }
    void SetSupportsCDR(bool v) { SetBool(DeviceInfoKeys::supports_CD_R, v); }
    bool GetSupportsDVDPlusRW() const { return GetBool(DeviceInfoKeys::supports_DVD_PlusRW); }
    void SetSupportsDVDPlusRW(bool v) { SetBool(DeviceInfoKeys::supports_DVD_PlusRW, v); }
    bool GetSupportsDVDR() const { return GetBool(DeviceInfoKeys::supports_DVD_R); }
    void SetSupportsDVDR(bool v) { SetBool(DeviceInfoKeys::supports_DVD_R, v); }
    bool GetSupportsEditOnDisk() const { return GetBool(DeviceInfoKeys::supports_edit_on_disk); }
    void SetSupportsEditOnDisk(bool v) { SetBool(DeviceInfoKeys::supports_edit_on_disk, v); }
    bool GetSupportsTAPE() const { return GetBool(DeviceInfoKeys::supports_TAPE); }
    void SetSupportsTAPE(bool v) { SetBool(DeviceInfoKeys::supports_TAPE, v); }
    // Has no matching getter, unlike the other supports_ flags.
    void SetSupportsVCD(bool v) { SetBool(DeviceInfoKeys::supports_VCD, v); }
    uint32_t GetTarget() const { return GetU32(DeviceInfoKeys::target); }
    void SetTarget(uint32_t v) { SetU32(DeviceInfoKeys::target, v); }
    // Reads "target_type", a different key from the plain number "target" behind GetTarget.
    Image::target_types GetTargetType() const {
        return GetField<StdFieldEditor<Image::target_types>>(DeviceInfoKeys::target_type);
    }
    void SetTargetType(Image::target_types v) {
        SetField<StdFieldEditor<Image::target_types>>(DeviceInfoKeys::target_type, v);
    }
    bool GetTlo() const { return GetBool(DeviceInfoKeys::tlo); }
    void SetTlo(bool v) { SetBool(DeviceInfoKeys::tlo, v); }
    uint32_t GetTransportId() const { return GetU32(DeviceInfoKeys::transport_id); }
    void SetTransportId(uint32_t v) { SetU32(DeviceInfoKeys::transport_id, v); }
    std::string GetVendor() const { return GetText(DeviceInfoKeys::vendor); }
    void SetVendor(const std::string& v) { SetText(DeviceInfoKeys::vendor, v); }
    std::string GetVersion() const { return GetText(DeviceInfoKeys::version); }
    void SetVersion(const std::string& v) { SetText(DeviceInfoKeys::version, v); }

    // The "supportedSpeeds" array (created empty when missing), elements "sp".
    EditorLocator GetSupportedSpeedsNode() { return GetChildContainer(DeviceInfoKeys::supportedSpeeds); }
    // Not const, because asking for the list may create it: even a call made just to count the
    // speeds adds an empty array to a device that had none. Each call builds a new array editor
    // over the same container node.
    SupportedSpeedsEditorArray GetSupportedSpeeds() {
        return SupportedSpeedsEditorArray(GetSupportedSpeedsNode());
    }
    // The "media_info" child (created empty when missing); no editor class exists for it.
    EditorLocator GetMediaInfoNode() { return GetChildTree(DeviceInfoKeys::media_info); }

private:
    // These helpers fix one value type per key family, so a key's getter and setter agree on how
    // the field is stored. A new accessor should use the same helper pair for both directions.
    bool GetBool(const AVTreeKey& key) const { return GetField<StdFieldEditor<bool>>(key); }
    void SetBool(const AVTreeKey& key, bool v) { SetField<StdFieldEditor<bool>>(key, v); }
    uint32_t GetU32(const AVTreeKey& key) const { return GetField<StdFieldEditor<uint32_t>>(key); }
    // A negative argument wraps before it gets here: SetBus(-1) passes 4294967295.
    void SetU32(const AVTreeKey& key, uint32_t v) { SetField<StdFieldEditor<uint32_t>>(key, v); }
    // Returns the string by value, so changing the result does not alter the field; SetText has to
    // write it back.
    std::string GetText(const AVTreeKey& key) const { return GetField<StdFieldEditor<std::string>>(key); }
    void SetText(const AVTreeKey& key, const std::string& v) {
        SetField<StdFieldEditor<std::string>>(key, v);
    }
};

// The editor of the image sink's chosen device; nothing of its own.
class DeviceInfo : public DeviceInfoEditorBase {
public:
    using DeviceInfoEditorBase::DeviceInfoEditorBase;
    // Overridden again so that a clone made through an EditorBase pointer is a full DeviceInfo.
    // The caller takes over the new object.
    EditorBase* Clone() const override { return new DeviceInfo(*this); }
};

} // namespace Image
