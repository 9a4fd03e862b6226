// Start-up registration of the project's prototype editors: the table of the project's steps and the
// engine-wide entry.
#include "dvd/model/EditorPrototypes.h"

#include <iterator>

#include "dvd/model/DREditor.h"
#include "dvd/model/EditorShells.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SmallEditors.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/model/GrenwickPrefs.h"
#include "dvd/vocabulary/ProjectRootKeys.h"
#include "dvd/vocabulary/TitleSetKeys.h"
#include "dvd/vocabulary/TrackKeys.h"
#include "dvd/vocabulary/VideoManagerKeys.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"

namespace {

// A default editor of the class becomes the prototype of its schema class.
template <class Editor> void RegisterEditorClass() {
    Editor::kSchema.SetPrototype(Editor());
}

// The stream attributes of a domain: their video block, the list of stream records, the attributes.
void RegisterStreamAttributesGroup() {
    RegisterEditorClass<VideoAttributeEditor>();
    StreamAttributesEditor::RegisterPrototypes();
}

// The audio manager's registration: information block, language units, title groups and titles,
// stream attributes, text data, then the manager.
void RegisterAMGGroup() {
    AMGEditor::RegisterPrototypes();
}

// The audio zone's registration: title sets with their objects and program chains, the still-video
// set, then the zone.
void RegisterAOSGroup() {
    AOSEditor::RegisterPrototypes();
}

// The encode clips' list prototype and class, then the auto-DVD settings.
void RegisterAutoDVDGroup() {
    SetElementPrototype(DravelCore::AutoDVDKeys::encodeClipsElement, EncodeClipArray());
    EncodeClipEditor::RegisterPrototypes();
    RegisterEditorClass<AutoDVDEditor>();
}

// The CMD prototype, the "bf" list prototype, the bit-field record's prototype.
void RegisterCMDGroup() {
    CMDEditor::RegisterPrototypes();
}

void RegisterOverview() {
    RegisterEditorClass<DROverViewEditor>();
}

void RegisterPGCList() {
    SetElementPrototype(DravelCore::DRKeys::PGCElement, PGCArray());
}

// The program chain's registration: entry points, time markers, overview, slideshow and timeline,
// control records, colour palette, command lists, tracks (with their segments, audio channels and
// text data), then the program chain.
void RegisterPGCGroup() {
    PGCEditor::RegisterPrototypes();
}

void RegisterSFList() {
    SetElementPrototype(DravelCore::DRKeys::sessionFilesElement, SFSet());
}

void RegisterSFGroup() {
    SFEditor::RegisterPrototypes();
}

void RegisterPaletteGroup() {
    PaletteEditor::RegisterPrototypes();
}

void RegisterToDo() {
    RegisterEditorClass<ToDoEditor>();
}

// The video manager's registration: stream attributes, overview, parental tables, text data,
// manager information, language units, then the video manager.
void RegisterVMGGroup() {
    VMGEditor::RegisterPrototypes();
}

// The volume's registration: layer break, primary volume descriptors, the volume, its text data.
void RegisterVolInfoGroup() {
    VolInfoEditor::RegisterPrototypes();
}

void RegisterTranscodeParams() {
    TranscodeParamsEditor::RegisterPrototypes();
}

void RegisterMMenuEncParms() {
    MMenuEncParmsEditor::RegisterPrototype();
}

void RegisterVTSList() {
    SetElementPrototype(DravelCore::DRKeys::VTSElement, VTSArray());
}

void RegisterVTSGroup() {
    RegisterStreamAttributesGroup();
    SetElementPrototype(DravelCore::VTSKeys::VTS_PGCI_SRPElement, SRPArray());
    SRPEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::VTSKeys::VTSTTElement, TTArray());
    TTEditor::RegisterPrototypes();
    RegisterEditorClass<VTSEditor>();
}

void RegisterHistoryGroup() {
    HistoryEditor::RegisterPrototypes();
}

void RegisterRoot() {
    RegisterEditorClass<DREditor>();
}

// clang-format off
constexpr ProjectPrototypeStep kProjectPrototypeSteps[] = {
    {1, "group AMG: AMGI, language units, title groups and titles, stream attributes, text data, AMGEditor", &RegisterAMGGroup},
    {2, "group AOS: audio title sets, still-video set, AOSEditor", &RegisterAOSGroup},
    {3, "group AutoDVD: encode clips, AutoDVDEditor", &RegisterAutoDVDGroup},
    {4, "group CMD: CMDEditor, GPRMBitFieldArray for \"bf\", GPRMBitFieldEditor", &RegisterCMDGroup},
    {5, "DROverViewEditor", &RegisterOverview},
    {6, "PGCArray for \"pgc\"", &RegisterPGCList},
    {7, "group PGC: entry points, time markers, overview, slideshow, timeline, control records, palette, commands, tracks, PGCEditor", &RegisterPGCGroup},
    {8, "SFSet for \"sf\"", &RegisterSFList},
    {9, "group SF: StreamRefEditor, SFEditor, the stream schema", &RegisterSFGroup},
    {10, "group Palette: palette entries, PaletteEditor", &RegisterPaletteGroup},
    {11, "ToDoEditor", &RegisterToDo},
    {12, "group VMG: stream attributes, VMG overview, parental tables, text data, VMGI, language units, VMGEditor", &RegisterVMGGroup},
    {13, "group VolInfo: layer break, primary volume descriptors, VolInfoEditor, text data", &RegisterVolInfoGroup},
    {14, "TranscodeParamsEditor", &RegisterTranscodeParams},
    {15, "MMenuEncParmsEditor", &RegisterMMenuEncParms},
    {16, "VTSArray for \"vts\"", &RegisterVTSList},
    {17, "group VTS: stream attributes, search pointers, titles, VTSEditor", &RegisterVTSGroup},
    {18, "group History: HistoryEditor, edit records", &RegisterHistoryGroup},
    {19, "DREditor", &RegisterRoot},
};
// clang-format on

} // namespace

const ProjectPrototypeStep* ProjectPrototypeStepsBegin() noexcept {
    return std::begin(kProjectPrototypeSteps);
}

const ProjectPrototypeStep* ProjectPrototypeStepsEnd() noexcept {
    return std::end(kProjectPrototypeSteps);
}

void DREditor::RegisterPrototypes() {
    for (const ProjectPrototypeStep* step = ProjectPrototypeStepsBegin(); step != ProjectPrototypeStepsEnd();
         ++step) {
        step->run();
    }
}

void RegisterProjectEditorPrototypes() {
    DREditor::RegisterPrototypes();
    RegisterMenuEditorPrototypes();
    RegisterImageEditorPrototypes();
    RegisterStreamEditorPrototypes();
    // The preferences document's classes, which the sessions load beside their projects.
    GrenwickPrefs::RegisterPreferencePrototypes();
}
