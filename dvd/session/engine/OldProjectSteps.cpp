// Conversion steps of older project trees, on the raw tree and through the project's editors.
#include "dvd/session/engine/OldProjectSteps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <utility>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/session/engine/MenuCreation.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/LegacyProjectEntries.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/SessionUpgrade.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// The older reference keys: string leaves, read through the storage-class dispatch (a tree or
// array child raises the tree's bad cast).
const AVTreeKey kOldSrpReference = AVTreeKey::MakeString("srpIDReference", "", 0, -1);
const AVTreeKey kOldPttReference = AVTreeKey::MakeString("pttIDReference", "", 0, -1);
const AVTreeKey kOldTitleReference = AVTreeKey::MakeString("ttIDReference", "", 0, -1);
// The default is false, so an element that has no "entryType" is passed over by
// ResolveTitleReference even when its reference matches.
const AVTreeKey kOldEntryType = AVTreeKey::MakeBool("entryType", false, 0, -1);
// Read from two places: the segments in MoveSegmentStreamReferences, which then empties it, and
// the highlight stream elements in ReadHighlightButtons.
const AVTreeKey kOldSfReference = AVTreeKey::MakeString("sfReference", "", 0, -1);
const AVTreeKey kOldStreamID = AVTreeKey::MakeInt("streamID", 0, 0, -1);
// The new pair "SFRef" and "StreamID" lives inside this subtree of a segment, while the older pair
// sits directly on the segment.
const AVTreeKey kNewStreamRef = AVTreeKey::MakeTree("streamRef", -1);
const AVTreeKey kNewSfRef = AVTreeKey::MakeString("SFRef", "", 0, -1);
const AVTreeKey kNewStreamID = AVTreeKey::MakeInt("StreamID", 0, 0, -1);

// The named multi-node child, or null when absent or a leaf.
AVTreeMultiNode* ChildNode(AVTreeMultiNode& node, const char* name) {
    const AVTreeBase::ChildIterator it = node.Find(name);
    return it.IsValid() ? it.AsMultiNode() : nullptr;
}
const AVTreeMultiNode* ChildNode(const AVTreeMultiNode& node, const char* name) {
    const AVTreeBase::ConstChildIterator it = node.FindConst(name);
    return it.IsValid() ? it.AsMultiNode() : nullptr;
}

// Calls `each` with every multi-node child of the node (leaves are skipped).
template <class Node, class Each> void ForEachChildNode(Node& node, Each each) {
    // The count is taken once, before the first call, so a callback may change what lies below its
    // child but must not add or remove children of this node. A return inside the callback ends
    // the work on that one child, and the loop goes on with the next.
    const uint32_t count = node.ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        auto child = node.GetChildRefAt(i);
        if (auto* multi = child.AsMultiNode()) each(*multi);
    }
}

// Does nothing when the older name is absent, so a tree that already has the current names passes
// through unchanged.
void RenameIfPresent(AVTreeMultiNode& node, const char* from, const char* to) {
    const AVTreeBase::ChildIterator it = node.Find(from);
    if (it.IsValid()) node.RenameChild(it->GetNode(), InternName(to));
}

// The menu language units of one older array: both children renamed in every element.
void RenameUnits(AVTreeMultiNode* units, const char* lcd, const char* srp) {
    // Null is accepted so that callers can hand over the result of ChildNode without testing it.
    if (units == nullptr) return;
    ForEachChildNode(*units, [&](AVTreeMultiNode& unit) {
        RenameIfPresent(unit, lcd, "LCD");
        RenameIfPresent(unit, srp, "LU_PGCI_SRP");
    });
}

// Whether the element's reference key equals the text: the element's node name replaces it.
bool ReplaceWithNameWhen(const AVTreeMultiNode& element, const AVTreeKey& key, std::string& text) {
    // The text is both the search value and the result. After a true return it holds a node name
    // and no longer a reference, so a caller has to stop searching at once.
    if (FieldKey::Get<std::string>(key, element) != text) return false;
    text = element.GetNameText();
    return true;
}

} // namespace

// Stopping at the first match matters for more than speed. If "srp2" has been replaced by the node
// name "A", going on would compare "A" with the remaining references and could replace it a second
// time.
void ResolveSrpReference(const AVTreeMultiNode* array, std::string& text) {
    if (array == nullptr) return;
    const uint32_t count = array->ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const AVTreeMultiNode* element = array->GetChildRefAt(i).AsMultiNode();
        if (element != nullptr && ReplaceWithNameWhen(*element, kOldSrpReference, text)) return;
    }
}

// The name of the program chain is written only on a match, so a caller that passes an empty
// string can tell from it whether anything was found. ConvertCommandList relies on this.
void ResolvePttReferenceWithPGC(const AVTreeMultiNode* pgcArray, std::string& text, std::string& pgcName) {
    if (pgcArray == nullptr) return;
    const uint32_t pgcCount = pgcArray->ChildCount();
    for (uint32_t p = 0; p < pgcCount; ++p) {
        const AVTreeMultiNode* pgc = pgcArray->GetChildRefAt(p).AsMultiNode();
        const AVTreeMultiNode* entries = pgc != nullptr ? ChildNode(*pgc, "entryPoint") : nullptr;
        // A program chain without entry points ends just its own turn; the search goes on with the
        // next chain.
        if (entries == nullptr) continue;
        const uint32_t count = entries->ChildCount();
        for (uint32_t i = 0; i < count; ++i) {
            const AVTreeMultiNode* entry = entries->GetChildRefAt(i).AsMultiNode();
            if (entry != nullptr && ReplaceWithNameWhen(*entry, kOldPttReference, text)) {
                // By now the text holds the name of the entry point, so the owning chain has to be
                // reported through the second string.
                pgcName = pgc->GetNameText();
                return;
            }
        }
    }
}

// For callers that need just the entry point: the name of the owning chain is found as well and
// dropped.
void ResolvePttReference(const AVTreeMultiNode* pgcArray, std::string& text) {
    std::string pgcName;
    ResolvePttReferenceWithPGC(pgcArray, text, pgcName);
}

void ResolveTitleReference(const AVTreeMultiNode* array, std::string& text) {
    if (array == nullptr) return;
    const uint32_t count = array->ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const AVTreeMultiNode* element = array->GetChildRefAt(i).AsMultiNode();
        // Both conditions are tested before the text is touched, which is why ReplaceWithNameWhen
        // is not used here. An element with the right reference but a false "entryType" is
        // skipped, and a later element with the same reference can still match.
        if (element == nullptr || FieldKey::Get<std::string>(kOldTitleReference, *element) != text ||
            !FieldKey::Get<bool>(kOldEntryType, *element))
            continue;
        text = element->GetNameText();
        return;
    }
}

void RenameMenuLanguageUnitChildren(AVTreeMultiNode& project) {
    // "VMG" holds its language units directly, while "VTS" is an array of title sets, so the
    // second branch goes one level deeper before it reaches the units.
    if (AVTreeMultiNode* vmg = ChildNode(project, "VMG"))
        RenameUnits(ChildNode(*vmg, "VMGM_LU"), "VMGM_LCD", "VMGM_LU_PGCI_SRP");
    if (AVTreeMultiNode* titleSets = ChildNode(project, "VTS")) {
        ForEachChildNode(*titleSets, [](AVTreeMultiNode& titleSet) {
            if (AVTreeMultiNode* menus = ChildNode(titleSet, "VTSM"))
                RenameUnits(ChildNode(*menus, "VTSM_LU"), "VTSM_LCD", "VTSM_LU_PGCI_SRP");
        });
    }
}

// Has to run before ConvertCommandDestinations, which looks for "CellCommand" below the entry
// points and not on the program chain itself; commands still on the chain would keep their older
// destinations.
void MoveCellCommandsToEntryPoints(AVTreeMultiNode& pgcArray) {
    ForEachChildNode(pgcArray, [](AVTreeMultiNode& pgc) {
        AVTreeMultiNode* commands = ChildNode(pgc, "CellCommand");
        if (commands == nullptr || commands->ChildCount() == 0) return;
        if (AVTreeMultiNode* entries = ChildNode(pgc, "entryPoint")) {
            ForEachChildNode(*entries, [commands](AVTreeMultiNode& entry) {
                // The link between a command and its entry point is the node name alone: the
                // command named like the entry point is the one that belongs to it. Position in
                // the array plays no part.
                const AVTreeBase::ChildIterator command = commands->Find(entry.GetName());
                if (!command.IsValid()) return;
                AVTreeArray* moved = entry.NewChildArray("CellCommand");
                // A copy is needed because the source array is removed from the chain once its
                // entry points are done.
                moved->AddChildCopy(*command);
            });
        }
        // This comes after the loop because the lambda above still reads through the pointer to
        // this array. It is also reached when the chain has no "entryPoint" array.
        pgc.RemoveChild("CellCommand");
    });
}

// Meant to run once on a tree. With "streamID" 3 the first run writes "StreamID" 3 and sets the
// older field to 0; a second run would then copy that 0 over the 3.
void MoveSegmentStreamReferences(AVTreeMultiNode& project) {
    AVTreeMultiNode* pgcs = ChildNode(project, "PGC");
    if (pgcs == nullptr) return;
    ForEachChildNode(*pgcs, [](AVTreeMultiNode& pgc) {
        AVTreeMultiNode* tracks = ChildNode(pgc, "track");
        if (tracks == nullptr) return;
        ForEachChildNode(*tracks, [](AVTreeMultiNode& track) {
            AVTreeMultiNode* segments = ChildNode(track, "Stream");
            if (segments == nullptr) return;
            ForEachChildNode(*segments, [](AVTreeMultiNode& segment) {
                AVTree* reference = FieldKey::Locate(kNewStreamRef, segment);
                FieldKey::Set<std::string>(kNewSfRef, *reference,
                                           FieldKey::Get<std::string>(kOldSfReference, segment));
                // The older field is emptied after its value has been copied. In the opposite
                // order the new field would receive the cleared value.
                FieldKey::Set<std::string>(kOldSfReference, segment, std::string());
                FieldKey::Set<int32_t>(kNewStreamID, *reference,
                                       FieldKey::Get<int32_t>(kOldStreamID, segment));
                FieldKey::Set<int32_t>(kOldStreamID, segment, 0);
            });
        });
    });
}

// The whole name must match, including case: "DefaultCrossfade" becomes "a_CrossFade", while a
// name that merely begins that way stays. No current name in the table is also an older one, so
// mapping a name twice gives the same result as mapping it once.
void MapTransitionName(std::string& name) {
    static constexpr std::array<std::pair<const char*, const char*>, 8> kNames{{
        {"DefaultNoTransition", "NoTransition"},
        {"DefaultRandom", "RandomTransition"},
        {"DefaultCrossfade", "a_CrossFade"},
        {"DefaultLRBarWipe", "a_HorizWipe"},
        {"DefaultTBBarWipe", "a_VertWipe"},
        {"DefaultDiagonalWipe", "a_DiagonalWipe"},
        {"DefaultCircleWipe", "b_IrisWipe"},
        {"DefaultClockWipe", "a_ClockWipe"},
    }};
    for (const auto& [older, current] : kNames) {
        if (name == older) {
            name = current;
            return;
        }
    }
}

void SetStringChild(AVTreeMultiNode& tree, const char* name, const std::string& text) {
    const AVTreeBase::ChildIterator it = tree.Find(name);
    if (!it.IsValid()) {
        tree.AddChild(new AVTreeLeaf(InternName(name), text, 0x8000));
        return;
    }
    AVTreeLeaf* leaf = it->GetNode() != nullptr ? it->GetNode()->AsLeaf() : nullptr;
    // The type is checked before anything is assigned, so a child of another kind is left as it
    // was when the error is raised.
    if (leaf == nullptr || leaf->GetStorageClass() != StorageClass::String) throw TreeBadCast("bad cast");
    // The replacement takes its name and format flags from the existing leaf, so that assigning it
    // changes the text and nothing else. The flags 0x8000 are used just for a leaf that is newly
    // inserted.
    const NodePtr replacement(new AVTreeLeaf(leaf->GetName(), text, leaf->GetFormatFlags()));
    leaf->Assign(*replacement);
}

namespace {

const AVTreeKey kMainDestination = AVTreeKey::MakeString("mainDestination", "", 0, -1);
const AVTreeKey kSubDestination = AVTreeKey::MakeString("subDestination", "", 0, -1);

// A reverse search that starts at position 0 can match nowhere but at the beginning, so the rest
// of the text is not scanned.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// "srp", "ptt" and "tt" references of a sub destination, each resolved on its own.
void ResolveOwnReference(const AVTreeMultiNode& pgcArray, std::string& text) {
    // The order of the three tests is free, because "ptt" does not begin with "tt" and no text can
    // satisfy two of them. A text with none of the prefixes is taken as already resolved and
    // stays.
    if (StartsWith(text, "srp"))
        ResolveSrpReference(&pgcArray, text);
    else if (StartsWith(text, "ptt"))
        ResolvePttReference(&pgcArray, text);
    else if (StartsWith(text, "tt"))
        ResolveTitleReference(&pgcArray, text);
}

// A field that is empty and absent stays absent, so a command that had no sub destination does not
// gain an empty one.
void WriteOrRemove(AVTreeMultiNode& components, const char* name, const std::string& text) {
    if (!text.empty())
        SetStringChild(components, name, text);
    else if (components.FindConst(name).IsValid())
        components.RemoveChild(name);
}

} // namespace

void ConvertCommandList(const AVTreeMultiNode& pgcArray, AVTreeMultiNode& commands) {
    ForEachChildNode(commands, [&pgcArray](AVTreeMultiNode& command) {
        AVTreeMultiNode* components = ChildNode(command, "components");
        if (components == nullptr) return;
        // Both destinations are worked on as local copies and written back at the end, since a
        // "ptt" main destination changes the two together.
        std::string main = FieldKey::Get<std::string>(kMainDestination, *components);
        std::string sub = FieldKey::Get<std::string>(kSubDestination, *components);
        if (StartsWith(main, "srp")) {
            ResolveSrpReference(&pgcArray, main);
        } else if (StartsWith(main, "ptt")) {
            // The search runs on a copy, so the main destination keeps its older text when nothing
            // matches. For example, "ptt4" found at entry point "B" of program chain "A" gives
            // main destination "A" and sub destination "B".
            std::string entry = main, pgcName;
            ResolvePttReferenceWithPGC(&pgcArray, entry, pgcName);
            if (!pgcName.empty()) {
                main = pgcName;
                // Whatever sub destination the command had before is replaced here, because the
                // entry point now takes that place.
                sub = entry;
            }
        } else if (StartsWith(main, "tt")) {
            ResolveTitleReference(&pgcArray, main);
        }
        // This also sees an entry point name that was just put into the sub destination; such a
        // name passes unchanged unless it begins with one of the three prefixes.
        ResolveOwnReference(pgcArray, sub);
        WriteOrRemove(*components, "mainDestination", main);
        WriteOrRemove(*components, "subDestination", sub);
    });
}

// The same array is walked and searched. That works because the conversion edits the "components"
// of commands and leaves node names and reference keys alone, so later lists resolve against the
// same data as earlier ones.
void ConvertCommandDestinations(AVTreeMultiNode& pgcArray) {
    ForEachChildNode(pgcArray, [&pgcArray](AVTreeMultiNode& pgc) {
        for (const char* list : {"PreCommand", "PostCommand"})
            if (AVTreeMultiNode* commands = ChildNode(pgc, list)) ConvertCommandList(pgcArray, *commands);
        if (AVTreeMultiNode* entries = ChildNode(pgc, "entryPoint")) {
            ForEachChildNode(*entries, [&pgcArray](AVTreeMultiNode& entry) {
                if (AVTreeMultiNode* commands = ChildNode(entry, "CellCommand"))
                    ConvertCommandList(pgcArray, *commands);
            });
        }
        // Tracks come last because a chain without them returns here, and its command lists must
        // be done by then.
        AVTreeMultiNode* tracks = ChildNode(pgc, "track");
        if (tracks == nullptr) return;
        ForEachChildNode(*tracks, [&pgcArray](AVTreeMultiNode& track) {
            // A track without "trackType" raises the tree's lookup error.
            if (track.GetChild("trackType").GetString() != "HILITE") return;
            AVTreeMultiNode* streams = ChildNode(track, "stream");
            if (streams == nullptr) return;
            ForEachChildNode(*streams, [&pgcArray](AVTreeMultiNode& stream) {
                AVTreeMultiNode* buttons = ChildNode(stream, "buttons");
                if (buttons == nullptr) return;
                ForEachChildNode(*buttons, [&pgcArray](AVTreeMultiNode& button) {
                    // ConvertHiliteButtons builds the "buttons" arrays anew from the sessions, so
                    // it has to run before this step; otherwise the destinations converted here
                    // would be replaced by older ones.
                    if (AVTreeMultiNode* commands = ChildNode(button, "Command"))
                        ConvertCommandList(pgcArray, *commands);
                });
            });
        });
    });
}

// Records are kept newest first, so the first one tells about the latest edit. Ask before
// AddHistoryRecord runs, as that puts a new record in front.
bool WasEditedByApplication1(DREditor& project) {
    HistoryEditor history = project.GetHistory();
    if (!history.HasEditHistory()) return false;
    HistoryEditorArray records;
    history.GetEditHistoryArray(records);
    // The count is tested first because a history may exist and still hold no records, and then
    // there is no element 0 to read.
    return records.GetCount() != 0 && static_cast<uint32_t>(records.GetAt(0).GetApplication()) == 1;
}

namespace {

// The engine-wide resolve flags while the session-file references of an older project resolve.
constexpr int32_t kOldReferenceResolveFlags = 50;
// The tolerance of a stream duration compared with a title's play time, seconds.
constexpr double kPlayTimeTolerance = 5e-06;

// Puts the engine-wide resolve flags back when the step ends, also on an error.
class ResolveFlagsScope {
public:
    // Setting the flags returns the previous value, which is kept here for the destructor.
    explicit ResolveFlagsScope(int32_t flags) : saved_(SetDefaultResolveFlags(flags)) {}
    // A copy would put the flags back a second time, possibly over a value set in between, so
    // copying is ruled out.
    ResolveFlagsScope(const ResolveFlagsScope&) = delete;
    ResolveFlagsScope& operator=(const ResolveFlagsScope&) = delete;
    ~ResolveFlagsScope() { (void)SetDefaultResolveFlags(saved_); }

private:
    int32_t saved_;
};

} // namespace

// Belongs before ConvertOldSessionFileEntries, which removes "SessionFileRef" from media session
// and menu entries. After that, the lookup below would fail for them and the failure would be
// ignored.
void ResolveSessionFileRefs(AVTreeMultiNode& sessionFiles, const FileSpec& projectFile) {
    // The object must live until the loop ends, because the flags are read back from the engine at
    // each Resolve call. The setting is engine-wide, so other code that asks for the default flags
    // in the meantime gets 50 too.
    const ResolveFlagsScope flags(kOldReferenceResolveFlags);
    ForEachChildNode(sessionFiles, [&projectFile](AVTreeMultiNode& entry) {
        // The try block stands inside the callback, so an error ends one entry and not the whole
        // loop.
        try {
            AVTreeMultiNode* node = entry.GetChild("SessionFileRef").AsMultiNode();
            if (node == nullptr) return;
            FileRef reference(node);
            // The base has to be set before resolving, so that the reference is looked up from the
            // project file.
            reference.SetBaseFolder(projectFile);
            FileSpec resolved;
            (void)reference.Resolve(resolved, GetDefaultResolveFlags(), nullptr);
        } catch (...) {
            // One entry's reference that cannot be resolved leaves the others to go on.
        }
    });
}

// Reads the session name and stream number from "streamRef", so segments must have been given that
// subtree beforehand, as MoveSegmentStreamReferences does for older ones.
void SetSegmentStreamClassTypes(DREditor& project) {
    const uint32_t count = project.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        ForEachSegment(pgc, [&project](SegmentEditor& segment) {
            StreamRefEditor reference = segment.GetStreamRef();
            // A manager is opened for each segment and closed at the end of the callback, so two
            // segments that play the same stream open it twice.
            BasicSessionFileMgr manager(project, reference.GetSFRef(), reference.GetStreamID());
            segment.SetStreamClassType(
                static_cast<Stream::eStreamClassType>(manager.GetStream().GetStreamClassType()));
        });
    }
}

void FixTitlePlayTimes(DREditor& project) {
    if (!project.GetOverview().GetIsEgg()) return;
    const uint32_t count = project.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (!pgc.IsTitle() || pgc.IsSlideshow()) continue;
        TrackEditor video = pgc.GetVideoTrack();
        // With a single video segment the length of its stream can stand for the whole title. With
        // several segments no one stream gives that length, so such titles are left alone.
        if (!video.IsValid() || video.GetSegmentCount() != 1) continue;
        SegmentEditor segment = video.GetSegmentAt(0);
        StreamRefEditor reference = segment.GetStreamRef();
        BasicSessionFileMgr manager(project, reference.GetSFRef(), reference.GetStreamID());
        const double duration = FuzzyTime(manager.GetStream().GetDuration(), kPlayTimeTolerance).GetValue();
        const double playTime = segment.GetPgcRelativePlayTime();
        // This comparison is exact; the tolerance of 5e-06 seconds has its effect within FuzzyTime
        // alone.
        if (duration == playTime) continue;
        DebugStream() << "Found mismatched PGC relative start time vs. stream duration; stream = " << duration
                      << "; pgc = " << playTime << std::endl;
        // The value goes to the segments of all tracks, not just the video one, so that they
        // agree. With a stream of 12.5 seconds and a stored 12.0, audio segments get 12.5 as well.
        ForEachSegment(pgc, [duration](SegmentEditor& each) { each.SetPgcRelativePlayTime(duration); });
    }
}

void FixMenuAudio(DREditor& project) {
    EnsureMenuAudioAttribute(project);
    const uint32_t count = project.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (pgc.IsMenu()) EnsureAudioTrack(pgc);
    }
}

namespace {

// Same name and default as kOldStreamID, but read from the stream elements of highlight tracks
// instead of from segments.
const AVTreeKey kHiliteStreamID = AVTreeKey::MakeInt("streamID", 0, 0, -1);

// The button count of the stream's highlight and its "buttons1" array (null when absent).
struct HighlightButtons {
    // The count and the array come from separate fields and may disagree, so a reader has to take
    // the smaller of the two.
    uint32_t count = 0;
    NodePtr buttons; // a copy of "buttons1", so that it outlives the session manager
};

HighlightButtons ReadHighlightButtons(DREditor& project, const AVTreeMultiNode& stream) {
    const std::string session = FieldKey::Get<std::string>(kOldSfReference, stream);
    const auto id = static_cast<uint32_t>(FieldKey::Get<int32_t>(kHiliteStreamID, stream));
    BasicSessionFileMgr manager(project, session, id);
    // The pointer form of the cast gives null for a stream with another kind of encoder
    // parameters, which the next line turns into an error.
    auto* params = dynamic_cast<Stream::HLIParamsEditor*>(&manager.GetStream().GetEncoderParams());
    if (params == nullptr) ThrowKVErr(kErrOutOfMemory);
    Stream::HLIEditor highlight;
    params->GetHLI(highlight);
    HighlightButtons read;
    read.count = highlight.GetButtonCount();
    const AVTreeMultiNode* node = highlight.GetNode();
    const AVTreeMultiNode* buttons = node != nullptr ? ChildNode(*node, "buttons1") : nullptr;
    if (buttons != nullptr) read.buttons = NodePtr(buttons->Clone());
    return read;
}

} // namespace

void ConvertHiliteButtons(AVTreeMultiNode& project) {
    DREditor editor(&project, AVUndoAccessor());
    AVTreeMultiNode* pgcs = ChildNode(project, "PGC");
    if (pgcs == nullptr) return;
    ForEachChildNode(*pgcs, [&editor](AVTreeMultiNode& pgc) {
        AVTreeMultiNode* tracks = ChildNode(pgc, "track");
        if (tracks == nullptr) return;
        ForEachChildNode(*tracks, [&editor, &pgc](AVTreeMultiNode& track) {
            if (track.GetChild("trackType").GetString() != "HILITE") return;
            AVTreeMultiNode* streams = ChildNode(track, "stream");
            if (streams == nullptr) return;
            ForEachChildNode(*streams, [&editor, &pgc](AVTreeMultiNode& stream) {
                // The session is read before the element is changed. If it cannot be opened, the
                // error leaves this element's "buttons" as they were, while elements handled
                // earlier stay converted.
                const HighlightButtons read = ReadHighlightButtons(editor, stream);
                if (stream.FindConst("buttons").IsValid()) stream.RemoveChild("buttons");
                AVTreeArray* buttons = stream.NewChildArray("buttons");
                const AVTreeMultiNode* source = read.buttons ? read.buttons->AsMultiNode() : nullptr;
                // A count beyond the array names buttons that were never stored: none is read.
                const uint32_t made = std::min(read.count, source != nullptr ? source->ChildCount() : 0u);
                // With a count of 5 and three stored buttons, three are made; without a "buttons1"
                // array none is made, and the new "buttons" stays empty.
                for (uint32_t j = 0; j < made; ++j) {
                    AVTree* button = buttons->NewChildTree();
                    const AVTreeMultiNode* old = source->GetChildRefAt(j).AsMultiNode();
                    const AVTreeBase::ConstChildIterator command =
                        old != nullptr ? old->FindConst("buttonCommand") : AVTreeBase::ConstChildIterator();
                    // Either way the button ends up with a "Command" child: the older commands
                    // under their new name, or an empty array.
                    if (command.IsValid())
                        button->AddChildNamed(command->Unconst(), "Command");
                    else
                        button->NewChildArray("Command");
                }
                AVTreeMultiNode* menu = ChildNode(pgc, "menu");
                if (menu == nullptr) return;
                if (const AVTreeMultiNode* events = ChildNode(*menu, stream.GetName().Text().c_str())) {
                    // Events and buttons are paired by index, and the event list may be the
                    // shorter one. Buttons beyond its end get no "eDVDEvent".
                    const uint32_t n = std::min(made, events->ChildCount());
                    for (uint32_t j = 0; j < n; ++j) {
                        const AVTreeMultiNode* element = events->GetChildRefAt(j).AsMultiNode();
                        if (element == nullptr) continue;
                        const AVTreeBase::ConstChildIterator event = element->FindConst("eDVDEvent");
                        if (!event.IsValid()) continue;
                        // The index is below the number of buttons made above, and each of those
                        // is a tree, so the element exists and is a multi-node.
                        AVTreeMultiNode* target = buttons->GetChildRefAt(j).AsMultiNode();
                        target->AddChildCopy(event->Unconst());
                    }
                }
                pgc.RemoveChild("menu");
            });
        });
    });
}

void AddHistoryRecord(DREditor& project, const HistoryRecordValues& values) {
    project.GetHistory().RecordEdit(static_cast<DravelCore::eApplication>(values.application), values.version,
                                    values.modDate, values.serialNumber, values.applicationName,
                                    values.features);
}

namespace {

// A media session still in the older layout: loading it converts it.
constexpr uint32_t kOlderSessionVersion = 5;

// One older stream record into a new stream file of the entry.
void ConvertOldStreamRecord(OldSF::SFStreamEditor& record, SFEditor& entry) {
    Stream::StreamFileEditor file;
    // Adding the stream file also binds the local editor to it, so the setters that follow write
    // into the entry. This must therefore come first.
    entry.AddStreamFile(static_cast<uint32_t>(record.GetId()), file);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    info.SetDecoderIDOffset(record.GetDecoderIDOffset());
    info.SetName(record.GetName());
    info.SetSize(record.GetSize());
    info.SetSizeEnd(record.GetSizeEnd());
    info.SetSizeLine21(record.GetSizeLine21());
    info.SetSizeStart(record.GetSizeStart());
    FileRef source;
    record.GetSourceFileRef(source);
    file.SetSingleSourceFile(source);

    // The measured parameters are spread over several older groups. The basic group applies to any
    // record, and the class code comes from it; the picture and audio groups are read just for
    // records of that kind.
    OldStreams::SrcBasicParamsEditor basic;
    record.GetBasicParams(basic);
    CopySourceBasicParams(basic, info);
    info.SetStreamClassType(static_cast<Stream::eStreamClassType>(basic.GetStreamClassType()));
    if (record.IsVideoStream() || record.IsStillStream()) {
        OldStreams::SrcVideoParamsEditor picture;
        record.GetVideoParams(picture);
        // The MPEG values are nested within the picture parameters, so their editor is opened on a
        // position inside that group and not on the record.
        OldStreams::SrcMPEGVideoParamsEditor mpeg(picture.GetSrcMPEGVideoParamsLocator());
        CopySourcePictureParams(picture, mpeg, info);
        info.SetMissingSeqHdr(mpeg.GetMissingSeqHdr());
    }
    if (record.IsAudioStream()) {
        OldStreams::SrcAudioParamsEditor format;
        record.GetAudioParams(format);
        OldStreams::SrcMPEGAudioParamsEditor mpeg(format.GetSrcMPEGAudioParamsLocator());
        CopySourceAudioParams(format, mpeg, info);
    }
}

void ClearOlderRecords(AVTreeMultiNode& entry) {
    // The first child is erased until none is left, so the "streamDescriptions" node itself
    // remains, empty. Anything still needed from the records has to be read before this.
    if (AVTreeMultiNode* records = ChildNode(entry, "streamDescriptions"))
        while (records->ChildCount() != 0) records->Erase(records->ChildBegin());
}

void ClearOlderReference(AVTreeMultiNode& entry) {
    if (entry.FindConst("SessionFileRef").IsValid()) entry.RemoveChild("SessionFileRef");
}

// A media session: saved where it is, or moved into the project's sources when it cannot stay.
void ConvertOlderMediaSession(DREditor& project, SFEditor& entry, AVTreeMultiNode& node) {
    Stream::SessionFileEditor session;
    entry.GetSession(session);
    // A second view of the same entry, through the older schema, because the file reference is
    // still stored under its older name.
    OldSF::SFEditor older(entry.GetLocator());
    FileRef reference;
    older.GetSessionFileRef(reference);
    session.SetSessionFileRef(reference);
    session.SetCurrentVersion(kOlderSessionVersion);
    // The older reference may go now that the session has received it; removing it earlier would
    // lose the path of the file.
    ClearOlderReference(node);
    ClearOlderRecords(node);
    {
        // The version was set before the manager is opened, because it is the loading of a version
        // 5 session that converts it. The block closes the manager and the session before the
        // cache entry is dropped.
        BasicSessionFileMgr manager(entry);
        DVDSession opened = manager.GetSession();
        const FileSpec file = opened.GetSessionFileSpec();
        if (file.IsSet() && opened.IsReadOnly()) {
            const FileSpec sources = ProjectFolders::Sources(project);
            std::string name = file.GetParent().GetName();
            // If a folder of that name exists, a number from the clock is added: at 1234567
            // milliseconds "Clips" becomes "Clips-12345".
            if (sources.GetChild(name).Exists())
                name += "-" + std::to_string(static_cast<uint32_t>(GetMilliseconds()) / 100u);
            FileSpec folder = sources.GetChild(name);
            // Tested again because the name may have changed since the first test, and the
            // numbered folder could exist too.
            if (!folder.Exists()) folder.CreateFolder();
            opened.Open(FileSpec(folder.GetPath()).GetChild(file.GetName()));
        } else {
            opened.Save();
        }
    }
    // A project may have no cache. Where there is one, the session is dropped by entry name, so
    // that the cache does not keep it from before the conversion.
    if (SessionFileMgrCache* cache = project.GetSessionFileMgrCache())
        cache->RemoveSessionFromCache(entry.GetName());
}

// A menu entry: the stream records of its session made again after the menu program chain that
// plays the menu; a menu no program chain plays is left as it is.
void RemakeMenuStreams(SFEditor& entry, const AVTreeMultiNode& node) {
    if (!node.FindConst("menu").IsValid()) return;
    MenuCore::MenuEditor menu;
    entry.GetMenu(menu);
    PGCEditor pgc;
    // The editor stays invalid when no program chain plays the menu, which is how the next line
    // recognises that case.
    MenuPGC::FindByMenu(menu, pgc);
    if (pgc.IsValid()) StreamFiles::UpdateMenuStreams(pgc, menu);
}

} // namespace

void ConvertOldSessionFileEntries(DREditor& project) {
    SFSet set = project.GetSessionFilesSet();
    const uint32_t count = set.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        SFEditor entry = set.GetAt(i);
        OldSF::SFEditor older(entry.GetLocator());
        // The type is read through the older view before the current view writes it, and the
        // branches below use this saved number. An entry of a type other than 0, 1 or 2 gets its
        // "SFType" written and nothing more.
        const int32_t type = older.GetSFType();
        entry.SetSFType(static_cast<DravelCore::SFType>(type));
        AVTreeMultiNode& node = *entry.GetNode();
        if (type == 2) {
            entry.SetSessionCurrentVersion();
            OldSF::SFStreamSet records = older.GetstreamDescriptions();
            const uint32_t recordCount = records.GetCount();
            for (uint32_t r = 0; r < recordCount; ++r) {
                OldSF::SFStreamEditor record = records.GetAt(r);
                ConvertOldStreamRecord(record, entry);
            }
            // Cleared once the loop is done, since the record editors read from these nodes while
            // the stream files are being made.
            ClearOlderRecords(node);
        } else if (type == 0) {
            ConvertOlderMediaSession(project, entry, node);
        } else if (type == 1) {
            // Menu streams are made again from the menu itself, so the older file reference is
            // dropped without being carried over, unlike that of a media session.
            ClearOlderReference(node);
            RemakeMenuStreams(entry, node);
        }
    }
}
