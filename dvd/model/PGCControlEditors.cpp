// The control records of a program chain: the stream-control table operations with their size
// limits, and the start-up registration of the control and command classes.
#include "dvd/model/PGCControlEditors.h"

#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace {

// The edit error of an index or count outside a stream-control table's limit.
constexpr int32_t kIllegalStreamControlIndex = -53000;

// Checks the list editor, then refuses an entry index at or above the table's limit.
void RequireStreamControlIndex(const EditorContainerBase& table, uint32_t index, uint32_t limit,
                               const char* message) {
    // An invalid list fails here first, so the caller gets that error even when the index is out
    // of range as well.
    table.CheckValid();
    // The limit itself is already outside: with the audio limit of 8, index 7 passes and index 8
    // throws.
    if (index >= limit) ThrowIfEditError(kIllegalStreamControlIndex, message);
}

// Checks the list editor, then refuses a table size above the table's limit.
void RequireStreamControlCount(const EditorContainerBase& table, uint32_t count, uint32_t limit,
                               const char* message) {
    table.CheckValid();
    // Unlike an index, a count may equal the limit: 8 fills the audio table completely, and 9
    // throws.
    if (count > limit) ThrowIfEditError(kIllegalStreamControlIndex, message);
}

// Appends empty entries until the table holds `count`, then erases from the last down to it.
template <class Table> void ResizeStreamControlTable(Table& table, uint32_t count) {
    while (table.GetChildCount() < count) table.AppendNew();
    while (table.GetChildCount() > count) table.EraseChildAt(table.GetChildCount() - 1);
}

} // namespace

void SPStreamControlEditor::RegisterPrototypes() {
    DravelCore::SPStreamControlEditorBase::kSchema.SetPrototype(SPStreamControlEditor());
}

void AudStreamControlEditor::RegisterPrototypes() {
    DravelCore::AudStreamControlEditorBase::kSchema.SetPrototype(AudStreamControlEditor());
}

void GlobalRCOverrideEditor::RegisterPrototypes() {
    DravelCore::GlobalRCOverrideEditorBase::kSchema.SetPrototype(GlobalRCOverrideEditor());
}

void NavigationControlEditor::RegisterPrototypes() {
    DravelCore::NavigationControlEditorBase::kSchema.SetPrototype(NavigationControlEditor());
}

void AudStreamControlArray::SetCount(uint32_t count) {
    // The check has to come before the resize, which changes the table one entry at a time. From
    // three entries, a count of 5 appends two, and a count of 1 erases index 2 and then index 1.
    RequireStreamControlCount(*this, count, kMaxEntries, "SetAudStreamControlCount() - Illegal count value");
    ResizeStreamControlTable(*this, count);
}

void AudStreamControlArray::GetControl(uint32_t index, bool& available, uint32_t& stream) const {
    // Both outputs are set before any return, so the caller's old values never survive. An index
    // past the end and an entry marked unavailable give the same answer: false and 0.
    available = false;
    stream = 0;
    // Reading past the end is no error, unlike in SetControl; even an index above kMaxEntries
    // simply reads as unavailable.
    if (index >= GetChildCount()) return;
    const AudStreamControlEditor entry = GetAt(index);
    available = entry.GetAvailabilityFlag();
    if (available) stream = entry.GetDecodingAudioStreamNumber();
}

void AudStreamControlArray::SetControl(uint32_t index, bool available, uint32_t stream) {
    // This check also bounds the append loop below. On a table of two entries, index 5 appends
    // entries 2 to 5, and entries 2 to 4 stay empty.
    RequireStreamControlIndex(*this, index, kMaxEntries, "SetAudStreamControl() - Illegal index value");
    while (index >= GetChildCount()) AppendNew();
    AudStreamControlEditor entry = GetAt(index);
    entry.SetAvailabilityFlag(available);
    // The number is written even when the stream is unavailable, so that no earlier number stays
    // in the entry: SetControl(1, false, 6) stores 0.
    entry.SetDecodingAudioStreamNumber(available ? stream : 0);
}

void SPStreamControlArray::SetCount(uint32_t count) {
    // The subpicture limit is 32, so a count of 32 is accepted and 33 is refused with the table
    // unchanged.
    RequireStreamControlCount(*this, count, kMaxEntries, "SetSPStreamControlCount() - Illegal count value");
    ResizeStreamControlTable(*this, count);
}

void SPStreamControlArray::GetControl(uint32_t index, bool& available, uint32_t& stream4To3,
                                      uint32_t& streamWide, uint32_t& streamLetterbox,
                                      uint32_t& streamPanScan) const {
    available = false;
    // Cleared ahead of the two early returns below, which leave all four numbers at 0.
    stream4To3 = streamWide = streamLetterbox = streamPanScan = 0;
    if (index >= GetChildCount()) return;
    const SPStreamControlEditor entry = GetAt(index);
    available = entry.GetAvailabilityFlag();
    // Numbers stored in an unavailable entry are not passed out, so a caller may see 0 where the
    // node holds something else.
    if (!available) return;
    stream4To3 = entry.GetDecodingSPStream4To3();
    streamWide = entry.GetDecodingSPStreamWide();
    streamLetterbox = entry.GetDecodingSPStreamLetterbox();
    streamPanScan = entry.GetDecodingSPStreamPanScan();
}

void SPStreamControlArray::SetControl(uint32_t index, bool available, uint32_t stream4To3,
                                      uint32_t streamWide, uint32_t streamLetterbox, uint32_t streamPanScan) {
    // Refused before the append loop runs, so an illegal index adds no entries.
    RequireStreamControlIndex(*this, index, kMaxEntries, "SetSPStreamControl() - Illegal index value");
    while (index >= GetChildCount()) AppendNew();
    SPStreamControlEditor entry = GetAt(index);
    entry.SetAvailabilityFlag(available);
    // All four numbers follow the flag: an unavailable entry is written with four zeros, whatever
    // the caller passed.
    entry.SetDecodingSPStream4To3(available ? stream4To3 : 0);
    entry.SetDecodingSPStreamWide(available ? streamWide : 0);
    entry.SetDecodingSPStreamLetterbox(available ? streamLetterbox : 0);
    entry.SetDecodingSPStreamPanScan(available ? streamPanScan : 0);
}

void PGCControlEditors::RegisterPrototypes() {
    // PGCEditor::RegisterPrototypes installs the same classes itself in its steps 4 to 8 and does
    // not call this function. A class exchanged here has to be exchanged there too, or the
    // registration that runs last decides.
    GlobalRCOverrideEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::PGCKeys::PGC_AST_CTLTElement, AudStreamControlArray());
    AudStreamControlEditor::RegisterPrototypes();
    NavigationControlEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::PGCKeys::PGC_PLTElement, ColorPaletteArray());
    ColorPaletteEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::PGCKeys::PGC_SPST_CTLTElement, SPStreamControlArray());
    SPStreamControlEditor::RegisterPrototypes();
    // The two command lists share one array class but have separate element records, so each
    // record needs its own registration.
    SetElementPrototype(DravelCore::PGCKeys::PreCommandElement, CommandArray());
    SetElementPrototype(DravelCore::PGCKeys::PostCommandElement, CommandArray());
    CommandEditor::RegisterPrototypes();
}
