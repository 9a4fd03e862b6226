// Generated schema classes: the (S)VCD model of a project: its lists, sector ranges, play items and volume
// times.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/SvcdModelKeys.h"

class SVCDTrackEditor;
class SVCDPlayListEditor;
class SVCDSelectListEditor;

namespace DravelCore {

// "SVCD" nodes (keys: DravelCore::SVCDKeys).
class SVCDEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SVCDEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SVCDEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetAlbumID() const { return GetField<StdFieldEditor<std::string>>(SVCDKeys::AlbumID); }
    uint32_t GetAlbumSetSeqNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::AlbumSetSeqNumber);
    }
    void SetAlbumSetSeqNumber(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDKeys::AlbumSetSeqNumber, v);
    }
    bool GetCCMPEGUserDataPresent() const {
        return GetField<StdFieldEditor<bool>>(SVCDKeys::CCMPEGUserDataPresent);
    }
    uint32_t GetDiscUseRestrictionCat() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::DiscUseRestrictionCat);
    }
    uint32_t GetFirstSegmentAddress() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::FirstSegmentAddress);
    }
    void SetFirstSegmentAddress(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDKeys::FirstSegmentAddress, v);
    }
    bool GetHasDefaultMenu() const { return GetField<StdFieldEditor<bool>>(SVCDKeys::HasDefaultMenu); }
    void SetHasDefaultMenu(bool v) { SetField<StdFieldEditor<bool>>(SVCDKeys::HasDefaultMenu, v); }
    bool GetKaraokeBihPresent() const { return GetField<StdFieldEditor<bool>>(SVCDKeys::KaraokeBihPresent); }
    uint32_t GetMaxListID() const { return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::MaxListID); }
    void SetMaxListID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDKeys::MaxListID, v); }
    uint32_t GetMaxSegmentNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::MaxSegmentNumber);
    }
    void SetMaxSegmentNumber(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDKeys::MaxSegmentNumber, v);
    }
    bool GetMultiSession() const { return GetField<StdFieldEditor<bool>>(SVCDKeys::MultiSession); }
    uint32_t GetNumberOfVolumes() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::NumberOfVolumes);
    }
    void SetNumOfSPItems(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDKeys::NumOfSPItems, v); }
    uint32_t GetNumOfTracks() const { return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::NumOfTracks); }
    void SetNumOfTracks(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDKeys::NumOfTracks, v); }
    uint32_t GetPSD_XSize() const { return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::PSD_XSize); }
    void SetPSD_XSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDKeys::PSD_XSize, v); }
    uint32_t GetPSDSize() const { return GetField<StdFieldEditor<uint32_t>>(SVCDKeys::PSDSize); }
    void SetPSDSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDKeys::PSDSize, v); }
    bool GetSpecialInfoEncMPEGPic() const {
        return GetField<StdFieldEditor<bool>>(SVCDKeys::SpecialInfoEncMPEGPic);
    }
    bool GetStartAtListID2() const { return GetField<StdFieldEditor<bool>>(SVCDKeys::StartAtListID2); }
    bool GetStartAtSequence2() const { return GetField<StdFieldEditor<bool>>(SVCDKeys::StartAtSequence2); }
    bool GetVCDCompliance() const { return GetField<StdFieldEditor<bool>>(SVCDKeys::VCDCompliance); }
    void SetVCDCompliance(bool v) { SetField<StdFieldEditor<bool>>(SVCDKeys::VCDCompliance, v); }
    // The two sector trees are only located (created when absent) and bound or unbound after this
    // node; their child factory is not installed on them.
    EditorLocator GetSearchSectorsNode() {
        return GetChildTree(SVCDKeys::SearchSectors, ChildFactoryUse::Skip);
    }
    EditorLocator GetSVCDLotNode() { return GetChildContainer(SVCDKeys::SVCDLot); }
    EditorLocator GetSVCDPlayListsNode() { return GetChildContainer(SVCDKeys::SVCDPlayLists); }
    EditorLocator GetSVCDSelectListsNode() { return GetChildContainer(SVCDKeys::SVCDSelectLists); }
    EditorLocator GetSVCDTracksNode() { return GetChildContainer(SVCDKeys::SVCDTracks); }
    EditorLocator GetTracksSectorsNode() {
        return GetChildTree(SVCDKeys::TracksSectors, ChildFactoryUse::Skip);
    }
    EditorLocator GetVolumeStartTimesNode() { return GetChildContainer(SVCDKeys::VolumeStartTimes); }

    // ---- Accessors of the (S)VCD build (SvcdAccessors.cpp).

    // "NoOfSectors" of the "SearchSectors" / "TracksSectors" child (created when absent).
    uint32_t GetSearchSectorCount();
    void SetSearchSectorCount(uint32_t value);
    uint32_t GetTracksSectorCount();
    void SetTracksSectorCount(uint32_t value);
    // `out` becomes an editor on the existing element at the index of "SVCDTracks",
    // "SVCDPlayLists" or "SVCDSelectLists" (the list is created empty when absent); an index not
    // below the element count raises BadEditorExcept "Not multi-node in container.".
    SVCDTrackEditor& GetTrack(uint32_t index, SVCDTrackEditor& out);
    SVCDPlayListEditor& GetPlayList(uint32_t index, SVCDPlayListEditor& out);
    SVCDSelectListEditor& GetSelectList(uint32_t index, SVCDSelectListEditor& out);
    // Inserts a new, empty element at the index (clamped to the element count) as a logged change;
    // when this node is bound, the element is bound to its class (flags 0) so that its keys read
    // their defaults. `out` becomes an editor on it.
    SVCDTrackEditor& InsertTrack(uint32_t index, SVCDTrackEditor& out);
    SVCDPlayListEditor& InsertPlayList(uint32_t index, SVCDPlayListEditor& out);
    SVCDSelectListEditor& InsertSelectList(uint32_t index, SVCDSelectListEditor& out);
    // Insert... at the current element count.
    SVCDTrackEditor& AddTrack(SVCDTrackEditor& out);
    SVCDPlayListEditor& AddPlayList(SVCDPlayListEditor& out);
    SVCDSelectListEditor& AddSelectList(SVCDSelectListEditor& out);
};

// "SearchSectors" nodes (keys: DravelCore::SearchSectorsKeys).
class SearchSectorsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SearchSectorsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SearchSectorsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetNoOfSectors() const {
        return GetField<StdFieldEditor<uint32_t>>(SearchSectorsKeys::NoOfSectors);
    }
    void SetNoOfSectors(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SearchSectorsKeys::NoOfSectors, v); }
};

// "TracksSectors" nodes (keys: DravelCore::TracksSectorsKeys).
class TracksSectorsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TracksSectorsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TracksSectorsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    void SetNoOfSectors(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(TracksSectorsKeys::NoOfSectors, v); }
};

// "EndList" nodes (keys: DravelCore::EndListKeys).
class EndListEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    EndListEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EndListEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "ListID" nodes (keys: DravelCore::ListIDKeys).
class ListIDEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ListIDEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ListIDEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetListIDOffset() const { return GetField<StdFieldEditor<uint32_t>>(ListIDKeys::ListIDOffset); }
    void SetListIDOffset(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ListIDKeys::ListIDOffset, v); }
    uint32_t GetListIDOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(ListIDKeys::ListIDOffsetX);
    }
    void SetListIDOffsetX(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ListIDKeys::ListIDOffsetX, v); }
};

// "SVCDSPItem" nodes (keys: DravelCore::SVCDSPItemKeys).
class SVCDSPItemEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SVCDSPItemEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SVCDSPItemEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "VST" nodes (keys: DravelCore::VSTKeys).
class VSTEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VSTEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VSTEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetVolumeStartTime() const {
        return GetField<StdFieldEditor<uint32_t>>(VSTKeys::VolumeStartTime);
    }
};

} // namespace DravelCore
