// Descriptors of the subpicture parameters; entry commands, unit sizes, lookup by time and the stop entry.
#include "dvd/schemas/stream/SubpictureParams.h"

#include <cmath>
#include <iterator>

#include "dvd/platform/base/system/MovieTime.h"

namespace Stream {

namespace {

// One field at 59.94 Hz: the tolerance both times carry when the entries are searched.
constexpr double kSubpictureTimeTolerance = 0.01668333333333333; // 1001/60000

// The entry's time is not earlier than the probe when both carry the tolerance. Neither time may be
// NaN: a NaN would compare as "not earlier" with everything.
bool SubpictureEntryMatches(double entry, double probe) {
    // An entry without a valid time is skipped and the search goes on; a NaN probe matches nothing
    // at all.
    if (std::isnan(entry) || std::isnan(probe)) return false;
    // This is an ordering test, not equality. For a probe of 1.0 an entry at 2.0 matches, and for
    // a probe of 2.0 an entry at 1.0 does not.
    return !FuzzyTime(entry, kSubpictureTimeTolerance).IsLess(FuzzyTime(probe, kSubpictureTimeTolerance));
}

// Command byte sizes of one display-control sequence.
constexpr int32_t kSequenceFrameBytes = 5; // time and link words (4 bytes) and the end command
// Each size below includes the command byte itself. Color and contrast add two bytes for four
// 4-bit values, the display area six bytes for four 12-bit coordinates, and the pixel address two
// 16-bit addresses.
constexpr int32_t kDisplayCommandBytes = 1;
constexpr int32_t kColorCommandBytes = 3;
constexpr int32_t kContrastCommandBytes = 3;
constexpr int32_t kDisplayAreaCommandBytes = 7;
constexpr int32_t kPixelAddressCommandBytes = 5;
// The unit's size word and the address of its sequence table.
constexpr uint32_t kUnitHeaderBytes = 4;

// clang-format off
constinit const SchemaChild kSPUParamsChildren[] = {
    {&SPUParamsKeys::SPUTracks, SchemaChildKind::Tree, &SPUTracksEditorBase::kSchema, nullptr},
};
// An Array child carries a second key, the one its elements are stored under; Tree children leave
// that slot null.
constinit const SchemaChild kSPUTracksChildren[] = {
    {&SPUTracksKeys::SP_DCMetaCmds, SchemaChildKind::Array, &DataEditorBase::kSchema, &SPUTracksKeys::SP_DCMetaCmdsElement},
};
// These four children hold values only. Whether a command counts is decided by the entry's
// separate Has flags.
constinit const SchemaChild kDataChildren[] = {
    {&DataKeys::Color, SchemaChildKind::Tree, &ColorEditorBase::kSchema, nullptr},
    {&DataKeys::Contrast, SchemaChildKind::Tree, &ContrastEditorBase::kSchema, nullptr},
    {&DataKeys::DisplayArea, SchemaChildKind::Tree, &DisplayAreaEditorBase::kSchema, nullptr},
    {&DataKeys::ImageOffset, SchemaChildKind::Tree, &ImageOffsetEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass ColorEditorBase::kSchema{"Stream::ColorEditorBase", &ColorKeys::kGroup, nullptr, nullptr};
// Two null pointers stand for an empty child range: this class and the two after it have fields
// only.
constinit const SchemaClass ContrastEditorBase::kSchema{"Stream::ContrastEditorBase", &ContrastKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass DisplayAreaEditorBase::kSchema{"Stream::DisplayAreaEditorBase", &DisplayAreaKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ImageOffsetEditorBase::kSchema{"Stream::ImageOffsetEditorBase", &ImageOffsetKeys::kGroup, nullptr, nullptr};
// The range is taken from the table itself, so a row added to kDataChildren is picked up without a
// count to maintain.
constinit const SchemaClass DataEditorBase::kSchema{"Stream::DataEditorBase", &DataKeys::kGroup,
    std::begin(kDataChildren), std::end(kDataChildren)};
constinit const SchemaClass SPUTracksEditorBase::kSchema{"Stream::SPUTracksEditorBase", &SPUTracksKeys::kGroup,
    std::begin(kSPUTracksChildren), std::end(kSPUTracksChildren)};
constinit const SchemaClass SPUParamsEditorBase::kSchema{"Stream::SPUParamsEditorBase", &SPUParamsKeys::kGroup,
    std::begin(kSPUParamsChildren), std::end(kSPUParamsChildren)};
// clang-format on

// ---- Entry ---------------------------------------------------------------------------------------------

void DataEditor::SetDisplayCommand(uint32_t command) {
    // The check comes before the first write, so it is made while both fields still have their old
    // values.
    CheckValid();
    SetDispStatus(command);
    // GetCommandSize looks at this flag and not at the status, so a command value of 0 still
    // counts once the flag is set.
    SetHasDispStatus(true);
}

namespace {

// The four entries (background, pattern, emphasis 1 and 2) of a "Color" or "Contrast" node, which
// have the same keys.
template <class Entries>
void ReadSubpictureEntries(const Entries& entries, uint32_t& back, uint32_t& pat, uint32_t& e1,
                           uint32_t& e2) {
    back = entries.GetBack();
    pat = entries.GetPat();
    e1 = entries.GetE1();
    e2 = entries.GetE2();
}

template <class Entries>
void WriteSubpictureEntries(Entries& entries, uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2) {
    entries.SetBack(back);
    entries.SetPat(pat);
    entries.SetE1(e1);
    entries.SetE2(e2);
}

} // namespace

// Does not consult HasColor: the stored values are answered even for an entry whose color command
// is switched off.
void DataEditor::GetColorValues(uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2) {
    ColorEditor colors;
    GetColor(colors);
    ReadSubpictureEntries(colors, back, pat, e1, e2);
}

void DataEditor::SetColorValues(uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2) {
    ColorEditor colors;
    GetColor(colors);
    WriteSubpictureEntries(colors, back, pat, e1, e2);
    // Set after the four values, so an exception while writing them leaves the flag as it was.
    // From here on the entry's command size includes the 3 color bytes.
    SetHasColor(true);
}

void DataEditor::GetContrastValues(uint32_t& back, uint32_t& pat, uint32_t& e1, uint32_t& e2) {
    ContrastEditor contrasts;
    GetContrast(contrasts);
    ReadSubpictureEntries(contrasts, back, pat, e1, e2);
}

void DataEditor::SetContrastValues(uint32_t back, uint32_t pat, uint32_t e1, uint32_t e2) {
    ContrastEditor contrasts;
    GetContrast(contrasts);
    WriteSubpictureEntries(contrasts, back, pat, e1, e2);
    SetHasContrast(true);
}

// The order is top, left, bottom, right. All four are uint32_t, so the compiler does not notice
// swapped arguments.
void DataEditor::GetDisplayAreaValues(uint32_t& top, uint32_t& left, uint32_t& bottom, uint32_t& right) {
    DisplayAreaEditor area;
    GetDisplayArea(area);
    top = area.GetTop();
    left = area.GetLeft();
    bottom = area.GetBottom();
    right = area.GetRight();
}

void DataEditor::SetDisplayAreaValues(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right) {
    DisplayAreaEditor area;
    GetDisplayArea(area);
    area.SetTop(top);
    area.SetLeft(left);
    area.SetBottom(bottom);
    area.SetRight(right);
    SetHasDisplayArea(true);
}

uint32_t DataEditor::GetImageOffsetValue() {
    ImageOffsetEditor offset;
    return GetImageOffset(offset).GetTopLine();
}

void DataEditor::SetImageOffsetValue(uint32_t line) {
    ImageOffsetEditor offset;
    GetImageOffset(offset).SetTopLine(line);
    SetHasImageOffset(true);
}

// An entry with every command takes 5 + 1 + 3 + 3 + 7 + 5 = 24 bytes; one with only a display
// command takes 5 + 1 = 6.
int32_t DataEditor::GetCommandSize() const {
    CheckValid();
    int32_t size = kSequenceFrameBytes;
    if (HasDispStatus()) size += kDisplayCommandBytes;
    if (HasColor()) size += kColorCommandBytes;
    if (HasContrast()) size += kContrastCommandBytes;
    if (HasDisplayArea()) size += kDisplayAreaCommandBytes;
    if (HasImageOffset()) size += kPixelAddressCommandBytes;
    return size;
}

// ---- Entries -------------------------------------------------------------------------------------------

uint32_t SPUTracksEditor::GetDataCount() {
    return GetSPDCMetaCmds().GetCount();
}

DataEditor& SPUTracksEditor::GetDataAt(uint32_t index, DataEditor& entry) {
    entry = GetSPDCMetaCmds().GetAt(index);
    return entry;
}

// On an empty list the count is 0, so every index throws.
void SPUTracksEditor::EraseDataAt(uint32_t index) {
    EditorArray<DataEditor> entries = GetSPDCMetaCmds();
    // The tree's erase clamps the index to the last child: an index past the end would erase
    // another entry.
    if (index >= entries.GetCount()) throw BadEditorExcept("Not multi-node in container.");
    entries.Erase(index);
}

DataEditor& SPUTracksEditor::AppendData(DataEditor& entry) {
    entry = GetSPDCMetaCmds().AppendNew();
    return entry;
}

DataEditor& SPUTracksEditor::FindDataAt(double seconds, DataEditor& entry) {
    // Cleared first, so that a search without a match answers an unbound editor and not the
    // caller's previous entry.
    entry = DataEditor();
    const EditorArray<DataEditor> entries = GetSPDCMetaCmds();
    const uint32_t count = entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        DataEditor candidate = entries.GetAt(i);
        // The first match in list order wins, not the nearest in time. With entries at 0.0 and
        // 3.0, a probe of 1.0 finds the second and a probe of 5.0 finds none.
        if (SubpictureEntryMatches(candidate.GetTime(), seconds)) {
            entry = candidate;
            break;
        }
    }
    return entry;
}

// ---- Parameters ----------------------------------------------------------------------------------------

DataEditor& SPUParamsEditor::FindDataAt(double seconds, DataEditor& entry) {
    SPUTracksEditor tracks;
    return GetSPUTracks(tracks).FindDataAt(seconds, entry);
}

// Entry 0 is expected to exist; entry 1 is the stop entry and is added only if present. With sizes
// 24 and 6 the answer is 30 with the stop and 24 without it.
int32_t SPUParamsEditor::GetDCSQSize(bool withStop) {
    SPUTracksEditor tracks;
    GetSPUTracks(tracks);
    DataEditor entry;
    int32_t size = tracks.GetDataAt(0, entry).GetCommandSize();
    if (withStop && tracks.GetDataCount() > 1) size += tracks.GetDataAt(1, entry).GetCommandSize();
    return size;
}

// For sequences of 30 bytes and 1000 bytes of pixel data the unit takes 30 + 1000 + 4 = 1034
// bytes.
int32_t SPUParamsEditor::GetSPUSize(bool withStop) {
    // The sequence sizes are at most 48; the sum is formed unsigned so that a stored pixel-data
    // size near 2^32 wraps instead of overflowing a signed value.
    const uint32_t size = static_cast<uint32_t>(GetDCSQSize(withStop)) + GetPXDSize() + kUnitHeaderBytes;
    // Sums above 2147483647 come out negative.
    return static_cast<int32_t>(size);
}

bool SPUParamsEditor::HasStopEntry() {
    SPUTracksEditor tracks;
    return GetSPUTracks(tracks).GetDataCount() > 1;
}

void SPUParamsEditor::SetStopTime(double seconds) {
    // Tested first because NaN <= 0.0 is false: NaN would otherwise pass the removal branch and be
    // stored as a time.
    if (std::isnan(seconds)) ThrowFieldOutOfRange(DataKeys::time);
    SPUTracksEditor tracks;
    GetSPUTracks(tracks);
    const uint32_t count = tracks.GetDataCount();
    if (seconds <= 0.0) {
        // Zero or a negative time removes the stop entry. Without one this does nothing, so the
        // call can be repeated.
        if (count > 1) tracks.EraseDataAt(1);
        return;
    }
    DataEditor stop;
    if (count >= 2) {
        // An existing stop entry is reused, which keeps its other commands and avoids a second
        // stop.
        tracks.GetDataAt(1, stop);
    } else {
        tracks.AppendData(stop);
    }
    stop.SetCommandTime(seconds);
    // In DVD subpicture commands 2 stops the display. The call also sets the flag that makes the
    // command count in the sizes.
    stop.SetDisplayCommand(2);
}

// Each schema defined above gets an instance of the derived editor, not of its Base class. A
// schema added to this group needs its own line here.
void RegisterSubpicturePrototypes() {
    SPUParamsEditorBase::kSchema.SetPrototype(SPUParamsEditor());
    // The array is registered by the element key that kSPUTracksChildren names, so the two have to
    // stay the same key.
    SetElementPrototype(SPUTracksKeys::SP_DCMetaCmdsElement, EditorArray<DataEditor>());
    DataEditorBase::kSchema.SetPrototype(DataEditor());
    ColorEditorBase::kSchema.SetPrototype(ColorEditor());
    ContrastEditorBase::kSchema.SetPrototype(ContrastEditor());
    DisplayAreaEditorBase::kSchema.SetPrototype(DisplayAreaEditor());
    ImageOffsetEditorBase::kSchema.SetPrototype(ImageOffsetEditor());
    SPUTracksEditorBase::kSchema.SetPrototype(SPUTracksEditor());
}

} // namespace Stream
