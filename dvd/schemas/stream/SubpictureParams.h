// Subpicture parameters of a stream file: pixel-data sizes and the display-control entries.
#pragma once

#include <cstdint>

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/SubpictureKeys.h"

namespace Stream {

// ---- "Color" and "Contrast": the four values of an entry's colour and contrast commands.

class ColorEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ColorEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ColorEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBack() const { return GetField<StdFieldEditor<uint32_t>>(ColorKeys::back); }
    void SetBack(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ColorKeys::back, v); }
    uint32_t GetE1() const { return GetField<StdFieldEditor<uint32_t>>(ColorKeys::e1); }
    void SetE1(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ColorKeys::e1, v); }
    uint32_t GetE2() const { return GetField<StdFieldEditor<uint32_t>>(ColorKeys::e2); }
    void SetE2(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ColorKeys::e2, v); }
    uint32_t GetPat() const { return GetField<StdFieldEditor<uint32_t>>(ColorKeys::pat); }
    void SetPat(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ColorKeys::pat, v); }
};

class ColorEditor : public ColorEditorBase {
public:
    using ColorEditorBase::ColorEditorBase;
    EditorBase* Clone() const override { return new ColorEditor(*this); }
};

class ContrastEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ContrastEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ContrastEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBack() const { return GetField<StdFieldEditor<uint32_t>>(ContrastKeys::back); }
    void SetBack(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ContrastKeys::back, v); }
    uint32_t GetE1() const { return GetField<StdFieldEditor<uint32_t>>(ContrastKeys::e1); }
    void SetE1(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ContrastKeys::e1, v); }
    uint32_t GetE2() const { return GetField<StdFieldEditor<uint32_t>>(ContrastKeys::e2); }
    void SetE2(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ContrastKeys::e2, v); }
    uint32_t GetPat() const { return GetField<StdFieldEditor<uint32_t>>(ContrastKeys::pat); }
    void SetPat(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ContrastKeys::pat, v); }
};

class ContrastEditor : public ContrastEditorBase {
public:
    using ContrastEditorBase::ContrastEditorBase;
    EditorBase* Clone() const override { return new ContrastEditor(*this); }
};

// ---- "DisplayArea": the area the subpicture is shown in, inclusive edges.

class DisplayAreaEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    DisplayAreaEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DisplayAreaEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBottom() const { return GetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::bottom); }
    void SetBottom(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::bottom, v); }
    uint32_t GetLeft() const { return GetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::left); }
    void SetLeft(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::left, v); }
    uint32_t GetRight() const { return GetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::right); }
    void SetRight(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::right, v); }
    uint32_t GetTop() const { return GetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::top); }
    void SetTop(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DisplayAreaKeys::top, v); }
};

class DisplayAreaEditor : public DisplayAreaEditorBase {
public:
    using DisplayAreaEditorBase::DisplayAreaEditorBase;
    EditorBase* Clone() const override { return new DisplayAreaEditor(*this); }
};

// ---- "ImageOffset": the bitmap line the display starts from.

class ImageOffsetEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageOffsetEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageOffsetEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetTopLine() const { return GetField<StdFieldEditor<uint32_t>>(ImageOffsetKeys::topLine); }
    void SetTopLine(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ImageOffsetKeys::topLine, v); }
};

class ImageOffsetEditor : public ImageOffsetEditorBase {
public:
    using ImageOffsetEditorBase::ImageOffsetEditorBase;
    EditorBase* Clone() const override { return new ImageOffsetEditor(*this); }
};

// ---- "Data": one display-control entry; each command is present only when its flag is set.

// The display command "DispStatus": 0 forced start, 1 start, 2 stop of the display.
using DispStatusFieldEditor = LimitsFieldEditor<uint32_t, 0, 2>;

class DataEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    DataEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DataEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // A value above 2 raises std::range_error "FieldEditor<>::Set() : field DispStatus out of range"
    // and changes nothing. Reading answers what is stored, also a value above 2 from a file.
    uint32_t GetDispStatus() const { return GetField<DispStatusFieldEditor>(DataKeys::DispStatus); }
    void SetDispStatus(uint32_t v) { SetField<DispStatusFieldEditor>(DataKeys::DispStatus, v); }
    bool GetHasColor() const { return GetField<StdFieldEditor<bool>>(DataKeys::HasColor); }
    void SetHasColor(bool v) { SetField<StdFieldEditor<bool>>(DataKeys::HasColor, v); }
    bool GetHasContrast() const { return GetField<StdFieldEditor<bool>>(DataKeys::HasContrast); }
    void SetHasContrast(bool v) { SetField<StdFieldEditor<bool>>(DataKeys::HasContrast, v); }
    bool GetHasDisplayArea() const { return GetField<StdFieldEditor<bool>>(DataKeys::HasDisplayArea); }
    void SetHasDisplayArea(bool v) { SetField<StdFieldEditor<bool>>(DataKeys::HasDisplayArea, v); }
    bool GetHasDispStatus() const { return GetField<StdFieldEditor<bool>>(DataKeys::HasDispStatus); }
    void SetHasDispStatus(bool v) { SetField<StdFieldEditor<bool>>(DataKeys::HasDispStatus, v); }
    bool GetHasImageOffset() const { return GetField<StdFieldEditor<bool>>(DataKeys::HasImageOffset); }
    void SetHasImageOffset(bool v) { SetField<StdFieldEditor<bool>>(DataKeys::HasImageOffset, v); }
    // Seconds from the start of the subpicture.
    double GetTime() const { return GetField<StdFieldEditor<double>>(DataKeys::time); }
    void SetTime(double v) { SetField<StdFieldEditor<double>>(DataKeys::time, v); }

    // Each binds the caller's editor to the record (created when missing).
    EditorLocator GetColorNode() { return GetChildTree(DataKeys::Color); }
    EditorLocator GetContrastNode() { return GetChildTree(DataKeys::Contrast); }
    EditorLocator GetDisplayAreaNode() { return GetChildTree(DataKeys::DisplayArea); }
    EditorLocator GetImageOffsetNode() { return GetChildTree(DataKeys::ImageOffset); }
    ColorEditor& GetColor(ColorEditor& colors) {
        colors = ColorEditor(GetColorNode());
        return colors;
    }
    ContrastEditor& GetContrast(ContrastEditor& contrasts) {
        contrasts = ContrastEditor(GetContrastNode());
        return contrasts;
    }
    DisplayAreaEditor& GetDisplayArea(DisplayAreaEditor& area) {
        area = DisplayAreaEditor(GetDisplayAreaNode());
        return area;
    }
    ImageOffsetEditor& GetImageOffset(ImageOffsetEditor& offset) {
        offset = ImageOffsetEditor(GetImageOffsetNode());
        return offset;
    }
};

// An entry's commands. Four-value operations take background, pattern, emphasis 1, emphasis 2; the
// area takes top, left, bottom, right. Each write is its own undoable change; a setter of values
// sets its presence flag last.
class DataEditor : public DataEditorBase {
public:
    using DataEditorBase::DataEditorBase;
    EditorBase* Clone() const override { return new DataEditor(*this); }

    bool HasColor() const { return GetHasColor(); }
    bool HasContrast() const { return GetHasContrast(); }
    bool HasDisplayArea() const { return GetHasDisplayArea(); }
    bool HasImageOffset() const { return GetHasImageOffset(); }
    bool HasDispStatus() const { return GetHasDispStatus(); }

    double GetCommandTime() const { return GetTime(); }
    void SetCommandTime(double seconds) { SetTime(seconds); }
    uint32_t GetDisplayCommand() const { return GetDispStatus(); }
    // Writes "DispStatus", then "HasDispStatus" true. A command above 2 raises the range error of
    // SetDispStatus and leaves "HasDispStatus" as it was.
    void SetDisplayCommand(uint32_t command);

    void GetColorValues(uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2);
    void SetColorValues(uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2);
    void GetContrastValues(uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2);
    void SetContrastValues(uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2);
    void GetDisplayAreaValues(uint32_t& top, uint32_t& left, uint32_t& bottom, uint32_t& right);
    void SetDisplayAreaValues(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right);
    uint32_t GetImageOffsetValue();
    void SetImageOffsetValue(uint32_t line);

    // Bytes of the entry's display-control sequence: 5 (time and link words, end command), + 1 with
    // a display command, + 3 with colours, + 3 with contrasts, + 7 with an area, + 5 with a start
    // line: 5 to 24.
    int32_t GetCommandSize() const;
};

// ---- "SPUTracks": the entries in list order (element class "Data").

class SPUTracksEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SPUTracksEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SPUTracksEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The list, created empty when missing.
    EditorArray<DataEditor> GetSPDCMetaCmds() {
        return EditorArray<DataEditor>(GetChildContainer(SPUTracksKeys::SP_DCMetaCmds));
    }
};

class SPUTracksEditor : public SPUTracksEditorBase {
public:
    using SPUTracksEditorBase::SPUTracksEditorBase;
    EditorBase* Clone() const override { return new SPUTracksEditor(*this); }

    uint32_t GetDataCount();
    // Binds `entry` to the entry at the index and answers it; an index at or past the end raises
    // BadEditorExcept "Not multi-node in container.".
    DataEditor& GetDataAt(uint32_t index, DataEditor& entry);
    // Erases the entry at the index (one undoable change). The list must have an entry there: an
    // index at or past the end raises BadEditorExcept "Not multi-node in container." and erases
    // nothing.
    void EraseDataAt(uint32_t index);
    // A new entry at the end under the next unique name of "Data", bound into `entry`; answers it.
    DataEditor& AppendData(DataEditor& entry);
    // Binds `entry` to the first entry in list order whose time is not earlier than `seconds` when
    // both carry the tolerance 1001/60000 s (its time is at least seconds - 2 x tolerance); unbound
    // when none matches. A probe that is not a number matches nothing, and an entry whose stored
    // time is not a number never matches.
    DataEditor& FindDataAt(double seconds, DataEditor& entry);
};

// ---- "SPUParams": the subpicture parameters of a stream file.

class SPUParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SPUParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SPUParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetAspect() const { return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::Aspect); }
    uint32_t GetHSize() const { return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::H_Size); }
    uint32_t GetMPEGType() const { return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::MPEG_Type); }
    uint32_t GetPXDBottomFieldOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_BottomFieldOffset);
    }
    void SetPXDBottomFieldOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_BottomFieldOffset, v);
    }
    uint32_t GetPXDHeight() const { return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_Height); }
    void SetPXDHeight(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_Height, v); }
    uint32_t GetPXDSize() const { return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_Size); }
    void SetPXDSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_Size, v); }
    uint32_t GetPXDTopFieldOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_TopFieldOffset);
    }
    void SetPXDTopFieldOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_TopFieldOffset, v);
    }
    uint32_t GetPXDWidth() const { return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_Width); }
    void SetPXDWidth(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::PXD_Width, v); }
    uint32_t GetVSize() const { return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::V_Size); }
    // 2 is NTSC; every other value is read as PAL.
    uint32_t GetVideoFormat() const {
        return GetField<StdFieldEditor<uint32_t>>(SPUParamsKeys::Video_Format);
    }

    // Binds the caller's editor to the entries' node (created when missing).
    EditorLocator GetSPUTracksNode() { return GetChildTree(SPUParamsKeys::SPUTracks); }
    SPUTracksEditor& GetSPUTracks(SPUTracksEditor& tracks) {
        tracks = SPUTracksEditor(GetSPUTracksNode());
        return tracks;
    }
};

// The subpicture unit's sizes, lookup by time and the stop entry. Entry 0 starts the display; entry
// 1, when present, is the stop entry.
class SPUParamsEditor : public SPUParamsEditorBase {
public:
    using SPUParamsEditorBase::SPUParamsEditorBase;
    EditorBase* Clone() const override { return new SPUParamsEditor(*this); }

    // FindDataAt of the entries.
    DataEditor& FindDataAt(double seconds, DataEditor& entry);
    // Command size of entry 0, plus that of entry 1 when `withStop` and there are more than 1
    // entries. An empty list raises BadEditorExcept "Not multi-node in container.".
    int32_t GetDCSQSize(bool withStop);
    // GetDCSQSize(withStop) + "PXD_Size" + 4 (the unit's size and sequence-table address).
    int32_t GetSPUSize(bool withStop);
    // More than 1 entry.
    bool HasStopEntry();
    // Seconds above 0: entry 1 (appended when the list has fewer than 2 entries, which makes it
    // entry 0 of an empty list) takes the time and display command 2; its other flags stay. Seconds
    // of 0 or less: entry 1 is erased when there are more than 1 entries, else nothing. A time that
    // is not a number raises std::range_error "FieldEditor<>::Set() : field time out of range" and
    // changes nothing.
    void SetStopTime(double seconds);

    uint32_t GetVideoFormat() const { return SPUParamsEditorBase::GetVideoFormat(); }
    uint32_t GetMPEGType() const { return SPUParamsEditorBase::GetMPEGType(); }
    uint32_t GetAspect() const { return SPUParamsEditorBase::GetAspect(); }
    uint32_t GetHSize() const { return SPUParamsEditorBase::GetHSize(); }
    uint32_t GetVSize() const { return SPUParamsEditorBase::GetVSize(); }
};

// Stores, in this order: the SPUParamsEditor prototype, the entry list's container prototype
// (element class "Data"), DataEditor, ColorEditor, ContrastEditor, DisplayAreaEditor,
// ImageOffsetEditor and SPUTracksEditor.
void RegisterSubpicturePrototypes();

} // namespace Stream
