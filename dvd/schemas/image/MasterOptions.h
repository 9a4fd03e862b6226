// Schema classes of a master for replication: master options, layer options and the master's T5 text.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/MasterOptionKeys.h"

namespace Image {

class LayerOptions;
class T5Text;

// "LayerOptions" nodes (child "layers" of the master options): the track path of the second layer
// and where the layer break lies.
class LayerOptionsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    LayerOptionsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit LayerOptionsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetIsOppositeTrackPath() const {
        return GetField<StdFieldEditor<bool>>(LayerOptionsKeys::is_opposite_track_path);
    }
    void SetIsOppositeTrackPath(bool v) {
        SetField<StdFieldEditor<bool>>(LayerOptionsKeys::is_opposite_track_path, v);
    }
    std::string GetLayerBreakFileName() const {
        return GetField<StdFieldEditor<std::string>>(LayerOptionsKeys::layer_break_file_name);
    }
    void SetLayerBreakFileName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(LayerOptionsKeys::layer_break_file_name, v);
    }
    uint32_t GetLayerBreakLogicalBlock() const {
        return GetField<StdFieldEditor<uint32_t>>(LayerOptionsKeys::layer_break_logical_block);
    }
    void SetLayerBreakLogicalBlock(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(LayerOptionsKeys::layer_break_logical_block, v);
    }
};

// "T5Text" nodes (child "t5Text" of the master options): the text record that goes with a master.
// The schema checks no width; the DDP writer cuts each text to its field.
class T5TextEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    T5TextEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit T5TextEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetAuthoringDate() const { return GetText(T5TextKeys::authoring_date); }
    std::string GetAuthoringId() const { return GetText(T5TextKeys::authoring_id); }
    std::string GetContentId() const { return GetText(T5TextKeys::content_id); }
    std::string GetCustomerId() const { return GetText(T5TextKeys::customer_Id); }
    uint32_t GetDiscSetNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(T5TextKeys::disc_set_number);
    }
    std::string GetDiskId() const { return GetText(T5TextKeys::disk_id); }
    void SetDiskId(const std::string& v) { SetField<StdFieldEditor<std::string>>(T5TextKeys::disk_id, v); }
    uint32_t GetMaximumDiscSetNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(T5TextKeys::maximum_disc_set_number);
    }
    std::string GetMediaType() const { return GetText(T5TextKeys::media_type); }
    void SetMediaType(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(T5TextKeys::media_type, v);
    }
    std::string GetMemo() const { return GetText(T5TextKeys::memo); }
    std::string GetTitleName() const { return GetText(T5TextKeys::title_name); }

private:
    std::string GetText(const AVTreeKey& key) const { return GetField<StdFieldEditor<std::string>>(key); }
};

// "MasterOptions" nodes (child "master" of the image options): identification and physical layout
// of a master. Integer keys are unsigned 32-bit; the enumeration keys keep any stored number.
// "user_info" has no accessor.
class MasterOptionsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MasterOptionsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MasterOptionsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetCreateDdpReport() const {
        return GetField<StdFieldEditor<bool>>(MasterOptionsKeys::create_ddp_report);
    }
    std::string GetDdpReportTarget() const {
        return GetField<StdFieldEditor<std::string>>(MasterOptionsKeys::ddp_report_target);
    }
    DDPMasterDefs::eDiscSide GetDiscSide() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDiscSide>>(MasterOptionsKeys::disc_side);
    }
    void SetDiscSide(DDPMasterDefs::eDiscSide v) {
        SetField<StdFieldEditor<DDPMasterDefs::eDiscSide>>(MasterOptionsKeys::disc_side, v);
    }
    DDPMasterDefs::eDiscDiameter GetDiscSize() const {
        return GetField<StdFieldEditor<DDPMasterDefs::eDiscDiameter>>(MasterOptionsKeys::disc_size);
    }
    void SetDiscSize(DDPMasterDefs::eDiscDiameter v) {
        SetField<StdFieldEditor<DDPMasterDefs::eDiscDiameter>>(MasterOptionsKeys::disc_size, v);
    }
    void SetHasT5Text(bool v) { SetField<StdFieldEditor<bool>>(MasterOptionsKeys::has_T5Text, v); }
    uint32_t GetLayerCount() const {
        return GetField<StdFieldEditor<uint32_t>>(MasterOptionsKeys::layer_count);
    }
    void SetLayerCount(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MasterOptionsKeys::layer_count, v); }
    std::string GetMasterId() const {
        return GetField<StdFieldEditor<std::string>>(MasterOptionsKeys::master_id);
    }
    void SetMasterId(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(MasterOptionsKeys::master_id, v);
    }
    uint32_t GetPlayableRegions() const {
        return GetField<StdFieldEditor<uint32_t>>(MasterOptionsKeys::playable_regions);
    }
    void SetPlayableRegions(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(MasterOptionsKeys::playable_regions, v);
    }
    void SetProtocolVersion(DDPMasterDefs::eDDVVersion v) {
        SetField<StdFieldEditor<DDPMasterDefs::eDDVVersion>>(MasterOptionsKeys::protocol_version, v);
    }
    uint32_t GetSideCount() const {
        return GetField<StdFieldEditor<uint32_t>>(MasterOptionsKeys::side_count);
    }
    void SetSideCount(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MasterOptionsKeys::side_count, v); }

    // The "layers" child (created empty when missing; bound to its key table when this node is).
    EditorLocator GetLayersNode() { return GetChildTree(MasterOptionsKeys::layers); }
    LayerOptions& GetLayers(LayerOptions& out);
    // The "t5Text" child, in the same way.
    EditorLocator GetT5TextNode() { return GetChildTree(MasterOptionsKeys::t5Text); }
    T5Text& GetT5Text(T5Text& out);
};

// The hand-written editors of the three nodes; nothing of their own.
class LayerOptions : public LayerOptionsEditorBase {
public:
    using LayerOptionsEditorBase::LayerOptionsEditorBase;
    EditorBase* Clone() const override { return new LayerOptions(*this); }
};

class T5Text : public T5TextEditorBase {
public:
    using T5TextEditorBase::T5TextEditorBase;
    EditorBase* Clone() const override { return new T5Text(*this); }
};

class MasterOptions : public MasterOptionsEditorBase {
public:
    using MasterOptionsEditorBase::MasterOptionsEditorBase;
    EditorBase* Clone() const override { return new MasterOptions(*this); }
};

// Stores an MasterOptions, a LayerOptions and a T5Text as the prototypes of the three classes.
void RegisterMasterOptionsPrototypes();

} // namespace Image
