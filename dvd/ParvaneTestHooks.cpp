// Queries that only the deliverable's own tests call, built into Parvane when tests are built: they
// show what a fresh load of the library holds, let a test reach the recording module as the engine
// does, and look into the project behind a handle of the C interface.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "dvd/api/ExportSupport.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/streams/pixmaps/PreviewPreferences.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/engine/DiscDataFiles.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/engine/ImagerAPI.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vocabulary/KeyGroup.h"
#include "dvd/vocabulary/MenuCommonKeys.h"
#include "outside/win32/Process.h"

#define PARVANE_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The engine's sleeps while counted: how many and how long, none of them waited.
uint32_t gHookSleeps = 0;
uint64_t gHookSleptMs = 0;
void CountHookSleep(uint32_t milliseconds) {
    ++gHookSleeps;
    gHookSleptMs += milliseconds;
}
void SkipHookPause(uint32_t) {}

} // namespace

// Number of key groups whose prototype slot holds an editor.
PARVANE_TEST_EXPORT int32_t ParvaneTestFilledPrototypeSlots() {
    int32_t filled = 0;
    for (const KeyGroupEntry* entry = AllKeyGroupsBegin(); entry != AllKeyGroupsEnd(); ++entry) {
        if (entry->group->prototype != nullptr && entry->group->prototype->Get() != nullptr) ++filled;
    }
    return filled;
}

// Installs the preview preferences' prototypes, as engine start-up does.
PARVANE_TEST_EXPORT void ParvaneTestRegisterPrototypes() {
    GrenwickPrefs::RegisterPreviewPreferencePrototypes();
}

// The default frame rectangle's edges: left, top, right, bottom.
PARVANE_TEST_EXPORT void ParvaneTestGetDefaultFrame(int32_t edges[4]) {
    const PixelRect frame = GetDefaultFrameRect();
    edges[0] = frame.left;
    edges[1] = frame.top;
    edges[2] = frame.left + frame.width;
    edges[3] = frame.top + frame.height;
}

PARVANE_TEST_EXPORT void ParvaneTestSetDefaultFrame(int32_t left, int32_t top, int32_t right,
                                                    int32_t bottom) {
    SetDefaultFrameRect(PixelRect::FromEdges(left, top, right, bottom));
}

// Entries of the recording module's device list, reached through COM by class id as the engine reaches
// it; -1 when the module's classes cannot be created. Forgets the module's objects afterwards.
PARVANE_TEST_EXPORT int32_t ParvaneTestRecorderDeviceCount() {
    int32_t count = -1;
    try {
        block_device::OstrelDeviceManager manager;
        count = manager.DeviceCount();
    } catch (...) {
        count = -1;
    }
    block_device::OstrelDeviceManager::Reset();
    return count;
}

// ---- Looks into a project behind a handle of the C interface, for the export tests. Each answers
// false (or -1) for a null handle, a project never made or a name of no chain.

namespace {

DREditor* TestRootOf(void* handle) {
    auto* cell = static_cast<DR_UTILITIES::DR**>(handle);
    if (cell == nullptr || *cell == nullptr || !(*cell)->rootEditor) return nullptr;
    return (*cell)->rootEditor.get();
}

PGCEditor TestPGCNamed(void* handle, const char* name) {
    DREditor* root = TestRootOf(handle);
    if (root == nullptr || name == nullptr || name[0] == '\0') return PGCEditor();
    return root->GetPGCByName(name);
}

// Copies a chain name with its zero into a 64-byte buffer; false when it does not fit.
bool TestCopyName(const std::string& name, char* out) {
    if (out == nullptr || name.size() >= 64) return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

} // namespace

// Chain `index` of the project's chain array: its name (64 bytes) and domain code.
PARVANE_TEST_EXPORT bool ParvaneTestPGCAt(void* handle, uint32_t index, char* name, int32_t* domain) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr || index >= root->GetPGCCount()) return false;
        PGCEditor pgc = root->GetPGCAt(index);
        *domain = pgc.GetDomainType();
        return TestCopyName(pgc.GetName(), name);
    } catch (...) {
        return false;
    }
}

// A video-manager menu (menu 3, English) whose highlight track plays one 10 s segment of an entry
// that holds no menu; its name into `name` (64 bytes).
PARVANE_TEST_EXPORT bool ParvaneTestAddMenu(void* handle, char* name) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr) return false;
        PGCEditor menu;
        root->AddPGC(menu);
        NavLayout::PlacePGC(*root, menu, 2, true, std::string(), 0, 3, 0x656E, true);
        TrackEditor hilite;
        if (!menu.FindTrackOfType(4, hilite)) hilite = menu.InsertTrackOfType(4, true);
        hilite.AddSegment("nomenu", 0, "menu", Stream::eStreamClassType(0x40001), 0.0, 10.0);
        return TestCopyName(menu.GetName(), name);
    } catch (...) {
        return false;
    }
}

// The chain's "userPlayTime" and its first entry point's "stillTime".
PARVANE_TEST_EXPORT bool ParvaneTestPGCTiming(void* handle, const char* pgcName, double* userPlayTime,
                                              uint32_t* stillTime) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid() || pgc.GetEntryPointCount() == 0) return false;
        *userPlayTime = pgc.GetUserPlayTime();
        *stillTime = pgc.GetEntryPointAt(0).GetStillTime();
        return true;
    } catch (...) {
        return false;
    }
}

// The movie's end action: its target chain into `target` (64 bytes) and the button highlighted on
// arrival (0 for none); -1 when the movie has no link post-command.
PARVANE_TEST_EXPORT int32_t ParvaneTestEndAction(void* handle, const char* movieName, char* target) {
    try {
        PGCEditor movie = TestPGCNamed(handle, movieName);
        if (!movie.IsValid()) return -1;
        CommandEditor link;
        movie.GetPostCommandArray().FindDestinationCommand(link);
        if (!link.IsValid()) return -1;
        ComponentsEditor components = link.GetComponents();
        if (!TestCopyName(components.GetMainDestination(), target)) return -1;
        return int32_t(components.GetSetSysHL_BTNN());
    } catch (...) {
        return -1;
    }
}

// The number of the chain's tracks of a type code (1 video, 2 audio, 3 subpicture, 4 highlight).
PARVANE_TEST_EXPORT int32_t ParvaneTestTrackCount(void* handle, const char* pgcName, int32_t type) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        return pgc.IsValid() ? int32_t(pgc.CountTracksOfType(type)) : -1;
    } catch (...) {
        return -1;
    }
}

// Entry point `index` of the chain: its time (seconds), whether it is a chapter and its seamless flag.
PARVANE_TEST_EXPORT bool ParvaneTestEntryPoint(void* handle, const char* pgcName, uint32_t index,
                                               double* time, bool* chapter, bool* seamless) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid() || index >= pgc.GetEntryPointCount()) return false;
        EntryPointEditor point = pgc.GetEntryPointAt(index);
        *time = point.GetPgcRelativeTime();
        *chapter = point.GetIsPTT();
        *seamless = point.GetUserSeamlessFlag();
        return true;
    } catch (...) {
        return false;
    }
}

// Track `n` (from 0) of a type code of the chain: its number of segments and, into `endTime`, where
// its last segment ends (seconds); -1 when there is no such track.
PARVANE_TEST_EXPORT int32_t ParvaneTestTrackSegments(void* handle, const char* pgcName, int32_t type,
                                                     uint32_t n, double* endTime) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid()) return -1;
        TrackEditor track = pgc.GetTrackOfType(type, n);
        if (!track.IsValid()) return -1;
        *endTime = track.GetEndTime();
        return int32_t(track.GetSegmentCount());
    } catch (...) {
        return -1;
    }
}

// The number of elements of the media palette's top "Entries" list; with `erase`, they are all
// erased afterwards (as a user deleting them from the palette would). -1 for a bad handle.
PARVANE_TEST_EXPORT int32_t ParvaneTestPaletteEntries(void* handle, bool erase) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr) return -1;
        PaletteEntryArray entries;
        root->GetPalette().GetPaletteEntry().GetEntriesArray(entries);
        const uint32_t count = entries.GetCount();
        if (erase)
            for (uint32_t i = count; i > 0; --i) entries.Erase(i - 1);
        return int32_t(count);
    } catch (...) {
        return -1;
    }
}

// Moves the media palette's top elements into one new group of that name, as the import puts the
// streams of a layered picture; the number moved, -1 for a bad handle.
PARVANE_TEST_EXPORT int32_t ParvaneTestGroupPaletteEntries(void* handle, const char* groupName) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr || groupName == nullptr) return -1;
        PaletteEntryEditor top = root->GetPalette().GetPaletteEntry();
        PaletteEntryArray entries;
        top.GetEntriesArray(entries);
        std::vector<std::pair<std::string, int32_t>> streams;
        for (uint32_t i = 0; i < entries.GetCount(); ++i)
            streams.emplace_back(entries.GetAt(i).GetRef(), entries.GetAt(i).GetStreamID());
        for (uint32_t i = entries.GetCount(); i > 0; --i) entries.Erase(i - 1);
        PaletteEntryEditor group;
        top.AddGroup(group, groupName);
        for (const auto& [ref, id] : streams) {
            PaletteEntryEditor added;
            group.AddStreamEntry(added, ref, id);
        }
        return int32_t(streams.size());
    } catch (...) {
        return -1;
    }
}

// The project's history: the number of records, and the latest one's application kind, date (engine
// seconds) and application name (64 bytes). -1 for a bad handle.
PARVANE_TEST_EXPORT int32_t ParvaneTestLastEdit(void* handle, uint32_t* kind, uint32_t* date,
                                                char* application) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr) return -1;
        HistoryEditor history = root->GetHistory();
        if (!history.HasEditHistory()) return 0;
        HistoryEditorArray records;
        history.GetEditHistoryArray(records);
        DravelCore::eApplication app{};
        uint32_t version = 0, features = 0;
        std::string serial, name;
        history.GetLastEditValues(app, version, *date, serial, name, features);
        *kind = uint32_t(app);
        if (!TestCopyName(name, application)) return -1;
        return int32_t(records.GetCount());
    } catch (...) {
        return -1;
    }
}

// The engine takes `windowsPath` as its host program's path (empty: the real one again), so that the
// message folders beside it are looked for anew, and starts over in English.
PARVANE_TEST_EXPORT void ParvaneTestSetHostProgram(const char* windowsPath) {
    win32::SetHostProgramPathForTesting(windowsPath != nullptr ? windowsPath : "");
    ReleaseAppSpec();
    (void)CErrorMessageFinder::SetLanguage(2);
}

// Stream `index` of the session-file entry gets a chapter point of `type` at `time` seconds, saved
// with its session file; false when the entry or stream cannot be opened.
PARVANE_TEST_EXPORT bool ParvaneTestAddStreamChapter(void* handle, const char* entry, uint32_t index,
                                                     double time, uint32_t type) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr || entry == nullptr) return false;
        BasicSessionFileMgr manager(*root, entry);
        DVDStream stream;
        manager.OpenStreamByIndex(index, stream);
        DVDChapterPoint point;
        point.time = time;
        point.type = type;
        stream.AddChapterPoint(point);
        stream.SaveSession();
        return true;
    } catch (...) {
        return false;
    }
}

// On: the engine's sleeps are counted (from 0) and return at once, and the recorder's own retry
// sleeps and pauses are skipped. Off: real sleeps again.
PARVANE_TEST_EXPORT void ParvaneTestCountSleeps(int32_t on) {
    gHookSleeps = 0;
    gHookSleptMs = 0;
    SetSleepFunction(on ? &CountHookSleep : nullptr);
    mt_fuji_recorder::SetSleepFunction(on ? &SkipHookPause : nullptr);
    mt_fuji_recorder::SetPauseFunction(on ? &SkipHookPause : nullptr);
}

// The engine's sleeps counted since ParvaneTestCountSleeps, and their milliseconds in all.
PARVANE_TEST_EXPORT uint32_t ParvaneTestSleeps() {
    return gHookSleeps;
}
PARVANE_TEST_EXPORT uint64_t ParvaneTestSleptMilliseconds() {
    return gHookSleptMs;
}

// Back to the recorder state of a fresh load: no selection, nothing counted, no module objects kept.
PARVANE_TEST_EXPORT void ParvaneTestForgetRecorders() {
    ExportSupport::ForgetRecorderSelection();
    block_device::OstrelDeviceManager::Reset();
}

namespace {

// The data-file folder of the project's disc-image script.
Image::FileDescriptor TestDataFolder(DREditor& root) {
    Image::ImageScript script = root.GetImageScript();
    Image::ImageSource source;
    script.GetSource(source);
    Image::FileDescriptor data;
    source.GetDataFolder(data);
    return data;
}

} // namespace

// The project's data-file folder lists the file at `windowsPath` and refers to the file's folder on
// the host, as a caller that chose its data files would leave it. False on any failure.
PARVANE_TEST_EXPORT bool ParvaneTestAddDataFile(void* handle, const char* windowsPath) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr || windowsPath == nullptr) return false;
        Image::FileDescriptor data = TestDataFolder(*root);
        const FileSpec file(windowsPath);
        data.SetFileRef(FileSpec(file.GetParentPath()), FileSpec());
        Image::DirEntry top;
        Image::DirEntryArray entries;
        data.GetDirEntry(top).GetEntries(entries);
        AddFileEntry(file, entries);
        return true;
    } catch (...) {
        return false;
    }
}

// The menu a menu chain plays: "IsMotion" of its background item's image layer, its
// "motionDuration" and the background's session-file name (64 bytes); false for no such menu.
PARVANE_TEST_EXPORT bool ParvaneTestMenuState(void* handle, const char* menuName, bool* backgroundMotion,
                                              double* motionDuration, char* backgroundEntry) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, menuName);
        if (!pgc.IsValid()) return false;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        if (!menu.IsValid()) return false;
        *backgroundMotion = menu.IsBackgroundMotion();
        *motionDuration = menu.GetMotionDuration();
        std::string entry;
        uint32_t streamId = 0;
        (void)MenuPGC::GetBackgroundStreamRef(pgc, entry, streamId);
        return TestCopyName(entry, backgroundEntry);
    } catch (...) {
        return false;
    }
}

// The chain's "UseGlobalPalette" and the entries of its own palette ("PGC_PLT"); -1 for no chain.
// With `keep` at or above 0 the palette is first cut down to its first `keep` entries.
PARVANE_TEST_EXPORT int32_t ParvaneTestOwnPalette(void* handle, const char* pgcName, int32_t keep,
                                                  bool* useGlobal) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid()) return -1;
        ColorPaletteArray palette = pgc.GetPGC_PLTArray();
        while (keep >= 0 && palette.GetChildCount() > uint32_t(keep))
            palette.EraseChildAt(palette.GetChildCount() - 1);
        *useGlobal = pgc.GetUseGlobalPalette();
        return int32_t(palette.GetChildCount());
    } catch (...) {
        return -1;
    }
}

// One colour set of the menu a chain plays, back, pat, e1, e2: `which` 0 "SPUColors", 1
// "SPUContrast", else 2 + 4 x (button colour set 1 to 3, less 1) + member (0 "selectionColor",
// 1 "selectionContrast", 2 "actionColor", 3 "actionContrast"). False for no such menu or set.
PARVANE_TEST_EXPORT bool ParvaneTestMenuColourSet(void* handle, const char* menuName, int32_t which,
                                                  uint32_t values[4]) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, menuName);
        if (!pgc.IsValid() || which < 0 || which >= 14) return false;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        MenuCore::ColorInfoEditor info;
        menu.GetColorInfo(info);
        Stream::HLIColorEditor colours;
        if (which < 2) {
            which == 0 ? info.GetSPUColors(colours) : info.GetSPUContrast(colours);
        } else {
            Stream::HLIButtonColorEditor set;
            const int32_t kind = (which - 2) / 4, member = (which - 2) % 4;
            kind == 0   ? info.GetButtonColor1(set)
            : kind == 1 ? info.GetButtonColor2(set)
                        : info.GetButtonColor3(set);
            member == 0   ? set.GetSelectionColor(colours)
            : member == 1 ? set.GetSelectionContrast(colours)
            : member == 2 ? set.GetActionColor(colours)
                          : set.GetActionContrast(colours);
        }
        colours.GetValues(values[0], values[1], values[2], values[3]);
        return true;
    } catch (...) {
        return false;
    }
}

// Item `index` of the menu a chain plays: its pixel bounds in the current menu frame (left, top,
// width, height), its "ButtonNumber", "AutoActivate", the main destination of its first highlight
// command and its text (ASCII, both 64 bytes), and whether its subpicture layer is on. Answers the
// menu's item count; -1 for no such menu or item.
PARVANE_TEST_EXPORT int32_t ParvaneTestMenuItem(void* handle, const char* menuName, uint32_t index,
                                                int32_t bounds[4], uint32_t* number, bool* autoActivate,
                                                char* linkTarget, char* text, bool* subpictureOn) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, menuName);
        if (!pgc.IsValid()) return -1;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        const uint32_t count = menu.GetMenuItemCount();
        if (index >= count) return -1;
        MenuCore::MenuItemEditor item = menu.GetMenuItem(index);
        const PixelRect rect = item.GetPixelBounds();
        bounds[0] = rect.left;
        bounds[1] = rect.top;
        bounds[2] = rect.width;
        bounds[3] = rect.height;
        *number = item.GetButtonNumber();
        MenuCore::HLILayerEditor hli;
        item.GetHLILayer(hli);
        *autoActivate = hli.GetAutoActivate();
        CommandArray commands = hli.GetCommands();
        std::string target;
        if (commands.GetCount() > 0) {
            CommandEditor first = commands.GetAt(0);
            target = first.GetComponents().GetMainDestination();
        }
        MenuCore::TextLayerEditor layer;
        std::string words;
        for (const char16_t unit : item.GetTextLayer(layer).GetText()) words += char(unit);
        MenuCore::SubpictureLayerEditor subpicture;
        *subpictureOn = item.GetSubpictureLayer(subpicture).GetOn();
        if (!TestCopyName(target, linkTarget) || !TestCopyName(words, text)) return -1;
        return int32_t(count);
    } catch (...) {
        return -1;
    }
}

// Hue, saturation and lightness of the colour of the default font of the menu a chain plays.
PARVANE_TEST_EXPORT bool ParvaneTestMenuFontColour(void* handle, const char* menuName, double hsl[3]) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, menuName);
        if (!pgc.IsValid()) return false;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        MenuCore::DefaultsEffectsEditor defaults;
        MenuCore::FontEditor font;
        MenuCore::HSLEditor colour;
        menu.GetDefaults(defaults).GetFont(font).GetColor(colour);
        hsl[0] = colour.GetHue();
        hsl[1] = colour.GetSaturation();
        hsl[2] = colour.GetLightness();
        return true;
    } catch (...) {
        return false;
    }
}

// The main destination (64 bytes) of the first command of the chain's own Menu key ("RootCommand");
// -1 when it has none, else the number of the key's commands.
PARVANE_TEST_EXPORT int32_t ParvaneTestMenuKey(void* handle, const char* pgcName, char* target) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid()) return -1;
        CommandArray commands = pgc.GetRemoteCommand().GetRootCommandArray();
        if (!commands.IsValid() || commands.GetCount() == 0) return -1;
        CommandEditor first = commands.GetAt(0);
        if (!TestCopyName(first.GetComponents().GetMainDestination(), target)) return -1;
        return int32_t(commands.GetCount());
    } catch (...) {
        return -1;
    }
}

// Of item `index` of the menu a chain plays: its highlight commands, and through `highlighted` the
// "SetSysHL_BTNN" of the first; -1 for no such item.
PARVANE_TEST_EXPORT int32_t ParvaneTestButtonCommands(void* handle, const char* menuName, uint32_t index,
                                                      uint32_t* highlighted) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, menuName);
        if (!pgc.IsValid()) return -1;
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        if (index >= menu.GetMenuItemCount()) return -1;
        MenuCore::HLILayerEditor hli;
        CommandArray commands = menu.GetMenuItem(index).GetHLILayer(hli).GetCommands();
        *highlighted = 0;
        if (commands.GetCount() > 0) {
            CommandEditor first = commands.GetAt(0);
            *highlighted = first.GetComponents().GetSetSysHL_BTNN();
        }
        return int32_t(commands.GetCount());
    } catch (...) {
        return -1;
    }
}

// The disc settings: "discEncryptionStatus", "discLayer1Direction", "discLayerCount", "discSide",
// "discSideCount" and the region mask read from "VMG_CAT"; false for no project.
PARVANE_TEST_EXPORT bool ParvaneTestDiscSettings(void* handle, uint32_t values[6]) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr) return false;
        VolInfoEditor info = root->GetVolInfo();
        values[0] = uint32_t(info.GetDiscEncryptionStatus());
        values[1] = uint32_t(info.GetDiscLayer1Direction());
        values[2] = uint32_t(info.GetDiscLayerCount());
        values[3] = uint32_t(info.GetDiscSide());
        values[4] = info.GetDiscSideCount();
        uint8_t mask = 0;
        (void)root->GetVMG().GetRegionMask(mask);
        values[5] = mask;
        return true;
    } catch (...) {
        return false;
    }
}

// The project's data-file folder: whether it refers to a host file or folder, whether its directory
// entry is a folder, and that entry's name (64 bytes). False on any failure.
PARVANE_TEST_EXPORT bool ParvaneTestDataFolder(void* handle, bool* hasFile, bool* isDirectory, char* name) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr) return false;
        Image::FileDescriptor data = TestDataFolder(*root);
        *hasFile = !data.IsUnused(); // a data folder is never the authoring script
        Image::DirEntry top;
        data.GetDirEntry(top);
        *isDirectory = top.GetIsDirectory();
        std::string entryName;
        top.GetName(&entryName);
        return TestCopyName(entryName, name);
    } catch (...) {
        return false;
    }
}

// Whether the chain's domain is marked copyrighted: 1 or 0; -1 for no such chain.
PARVANE_TEST_EXPORT int32_t ParvaneTestCopyrighted(void* handle, const char* pgcName) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid()) return -1;
        return TestRootOf(handle)->GetIsCopyrighted(pgc.GetDomainType(), pgc.GetVtsIDReference()) ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

// The project's jacket-picture reference: its session-file name (64 bytes) and stream id; false for
// no project.
PARVANE_TEST_EXPORT bool ParvaneTestJacket(void* handle, char* entry, int32_t* streamId) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr) return false;
        StreamRefEditor jacket = root->GetJacket_P();
        *streamId = jacket.GetStreamID();
        return TestCopyName(jacket.GetSFRef(), entry);
    } catch (...) {
        return false;
    }
}

// The style settings of the project: the default shadow (opacity, blur, distance, angle, then the
// colour's hue, saturation, lightness), "styleName" (64 bytes), the first-play target's name (64
// bytes, empty without one) and, in `flags`, "enableDropShadow", "VHSNavigation" and whether the
// first-play target is marked selected. False for a bad handle.
PARVANE_TEST_EXPORT bool ParvaneTestStyleState(void* handle, double shadow[7], char* styleName,
                                               char* firstPlay, bool flags[3]) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr) return false;
        DROverViewEditor overview = root->GetOverview();
        MenuCore::HSLEditor colour;
        overview.GetDefaults().GetShadow().GetShadow(colour, shadow[0], shadow[1], shadow[2], shadow[3]);
        shadow[4] = colour.GetHue();
        shadow[5] = colour.GetSaturation();
        shadow[6] = colour.GetLightness();
        PGCEditor target;
        GetFirstPlayTarget(*root, target);
        flags[0] = overview.GetEnableDropShadow();
        flags[1] = overview.GetVHSNavigation();
        flags[2] = target.IsValid() && target.GetOverview().GetSelected();
        return TestCopyName(overview.GetStyleName(), styleName) &&
               TestCopyName(target.IsValid() ? target.GetName() : std::string(), firstPlay);
    } catch (...) {
        return false;
    }
}

// The first segment of the chain's first track of the type: its "esRelativeStart" and
// "pgcRelativePlayTime". False without one.
PARVANE_TEST_EXPORT bool ParvaneTestFirstSegment(void* handle, const char* pgcName, int32_t type,
                                                 double* start, double* playTime) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid() || pgc.CountTracksOfType(type) == 0) return false;
        SegmentEditor segment = pgc.GetTrackOfType(type, 0).GetStreamArray().GetFirstByStartTime();
        if (!segment.IsValid()) return false;
        *start = segment.GetEsRelativeStart();
        *playTime = segment.GetPgcRelativePlayTime();
        return true;
    } catch (...) {
        return false;
    }
}

// The project's whole tree as tree text: at most `size` - 1 bytes of it and a zero go to `text`;
// answers the text's full length, -1 for no project.
PARVANE_TEST_EXPORT int32_t ParvaneTestProjectText(void* handle, char* text, uint32_t size) {
    try {
        DREditor* root = TestRootOf(handle);
        if (root == nullptr || root->GetNode() == nullptr) return -1;
        std::ostringstream out;
        out << *root->GetNode();
        const std::string tree = out.str();
        if (text != nullptr && size > 0) {
            const size_t room = std::min<size_t>(tree.size(), size - 1);
            std::memcpy(text, tree.data(), room);
            text[room] = '\0';
        }
        return int32_t(tree.size());
    } catch (...) {
        return -1;
    }
}

// The write speed chosen for the selected recorder (its record's "speed"); -1 before a selection.
PARVANE_TEST_EXPORT int64_t ParvaneTestSelectedSpeed() {
    try {
        if (!DravelImagerAPI::HasInstance()) return -1;
        Image::DeviceInfo& device = DravelImagerAPI::Instance().GetSelectedDevice();
        if (!device.IsValid()) return -1;
        return int64_t(device.GetSpeed());
    } catch (...) {
        return -1;
    }
}

// The stream segment `index` of the chain's track `n` of `type` plays: its stream reference's unique
// id, and its session-file name (64 bytes) when `entry` is not null; -1 for no such segment.
PARVANE_TEST_EXPORT int64_t ParvaneTestSegmentStream(void* handle, const char* pgcName, int32_t type,
                                                     uint32_t n, uint32_t index, char* entry) {
    try {
        PGCEditor pgc = TestPGCNamed(handle, pgcName);
        if (!pgc.IsValid()) return -1;
        TrackEditor track = pgc.GetTrackOfType(type, n);
        if (!track.IsValid() || index >= track.GetSegmentCount()) return -1;
        StreamRefEditor stream = track.GetSegmentAt(index).GetStreamRef();
        if (entry != nullptr && !TestCopyName(stream.GetSFRef(), entry)) return -1;
        return int64_t(stream.GetStreamID());
    } catch (...) {
        return -1;
    }
}
