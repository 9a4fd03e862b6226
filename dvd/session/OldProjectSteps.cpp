// Raw-tree conversion steps of older project trees.
#include "dvd/session/OldProjectSteps.h"

#include <array>
#include <cstdint>
#include <utility>

#include "dvd/model/DREditor.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/platform/text/NameAtom.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

namespace {

// The older reference keys: string leaves, read through the storage-class dispatch (a tree or
// array child raises the tree's bad cast).
const AVTreeKey kOldSrpReference = AVTreeKey::MakeString("srpIDReference", "", 0, -1);
const AVTreeKey kOldPttReference = AVTreeKey::MakeString("pttIDReference", "", 0, -1);
const AVTreeKey kOldTitleReference = AVTreeKey::MakeString("ttIDReference", "", 0, -1);
// Only ResolveTitleReference reads this key, as a second condition beside the reference text
// itself.
const AVTreeKey kOldEntryType = AVTreeKey::MakeBool("entryType", false, 0, -1);
const AVTreeKey kOldSfReference = AVTreeKey::MakeString("sfReference", "", 0, -1);
const AVTreeKey kOldStreamID = AVTreeKey::MakeInt("streamID", 0, 0, -1);
// The last three keys are the destination side of MoveSegmentStreamReferences. "SFRef" and
// "StreamID" are set on the "streamRef" subtree, not on the segment, and "StreamID" differs from
// the older "streamID" only in case.
const AVTreeKey kNewStreamRef = AVTreeKey::MakeTree("streamRef", -1);
const AVTreeKey kNewSfRef = AVTreeKey::MakeString("SFRef", "", 0, -1);
const AVTreeKey kNewStreamID = AVTreeKey::MakeInt("StreamID", 0, 0, -1);

// The named multi-node child, or null when absent or a leaf.
AVTreeMultiNode* ChildNode(AVTreeMultiNode& node, const char* name) {
    const AVTreeBase::ChildIterator it = node.Find(name);
    return it.IsValid() ? it.AsMultiNode() : nullptr;
}
// Const twin for the resolvers, which only read the program chain array.
const AVTreeMultiNode* ChildNode(const AVTreeMultiNode& node, const char* name) {
    const AVTreeBase::ConstChildIterator it = node.FindConst(name);
    return it.IsValid() ? it.AsMultiNode() : nullptr;
}

// Calls `each` with every multi-node child of the node (leaves are skipped).
template <class Node, class Each> void ForEachChildNode(Node& node, Each each) {
    // The count is read once, so `each` must not add or remove children of `node` itself. Changes
    // further down are fine: MoveCellCommandsToEntryPoints removes a child of the visited program
    // chain, not of the array being walked.
    const uint32_t count = node.ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        auto child = node.GetChildRefAt(i);
        if (auto* multi = child.AsMultiNode()) each(*multi);
    }
}

// An absent child is no error, so a tree that already carries the new names passes through
// unchanged.
void RenameIfPresent(AVTreeMultiNode& node, const char* from, const char* to) {
    const AVTreeBase::ChildIterator it = node.Find(from);
    if (it.IsValid()) node.RenameChild(it->GetNode(), InternName(to));
}

// The menu language units of one older array: both children renamed in every element.
void RenameUnits(AVTreeMultiNode* units, const char* lcd, const char* srp) {
    // Null is accepted so that callers can pass the result of ChildNode straight in.
    if (units == nullptr) return;
    ForEachChildNode(*units, [&](AVTreeMultiNode& unit) {
        RenameIfPresent(unit, lcd, "LCD");
        RenameIfPresent(unit, srp, "LU_PGCI_SRP");
    });
}

// Whether the element's reference key equals the text: the element's node name replaces it.
bool ReplaceWithNameWhen(const AVTreeMultiNode& element, const AVTreeKey& key, std::string& text) {
    // The comparison is exact and case-sensitive. On a match `text` stops being a reference and
    // becomes a node name, so a caller has to stop its search there.
    if (FieldKey::Get<std::string>(key, element) != text) return false;
    text = element.GetNameText();
    return true;
}

} // namespace

// For example, with `text` "srp2" and an element named "PGC_B" whose reference is "srp2", `text`
// becomes "PGC_B". The return at the first match keeps that new name from being compared with the
// references of later elements.
void ResolveSrpReference(const AVTreeMultiNode* array, std::string& text) {
    if (array == nullptr) return;
    const uint32_t count = array->ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const AVTreeMultiNode* element = array->GetChildRefAt(i).AsMultiNode();
        if (element != nullptr && ReplaceWithNameWhen(*element, kOldSrpReference, text)) return;
    }
}

void ResolvePttReferenceWithPGC(const AVTreeMultiNode* pgcArray, std::string& text, std::string& pgcName) {
    if (pgcArray == nullptr) return;
    const uint32_t pgcCount = pgcArray->ChildCount();
    for (uint32_t p = 0; p < pgcCount; ++p) {
        const AVTreeMultiNode* pgc = pgcArray->GetChildRefAt(p).AsMultiNode();
        // A leaf in the array gives a null `pgc`, which leads to null `entries`, so one test skips
        // both leaves and chains without entry points.
        const AVTreeMultiNode* entries = pgc != nullptr ? ChildNode(*pgc, "entryPoint") : nullptr;
        if (entries == nullptr) continue;
        const uint32_t count = entries->ChildCount();
        for (uint32_t i = 0; i < count; ++i) {
            const AVTreeMultiNode* entry = entries->GetChildRefAt(i).AsMultiNode();
            if (entry != nullptr && ReplaceWithNameWhen(*entry, kOldPttReference, text)) {
                // Written only on a match. ConvertCommandList relies on this: it passes an empty
                // `pgcName` and takes a non-empty one as the sign that the reference was found.
                pgcName = pgc->GetNameText();
                return;
            }
        }
    }
}

void ResolvePttReference(const AVTreeMultiNode* pgcArray, std::string& text) {
    std::string pgcName;
    ResolvePttReferenceWithPGC(pgcArray, text, pgcName);
}

void ResolveTitleReference(const AVTreeMultiNode* array, std::string& text) {
    if (array == nullptr) return;
    const uint32_t count = array->ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const AVTreeMultiNode* element = array->GetChildRefAt(i).AsMultiNode();
        // ReplaceWithNameWhen does not fit here, because it would overwrite `text` before
        // "entryType" is looked at. When two elements share a reference, the one whose "entryType"
        // is false is passed over and the search goes on.
        if (element == nullptr || FieldKey::Get<std::string>(kOldTitleReference, *element) != text ||
            !FieldKey::Get<bool>(kOldEntryType, *element))
            continue;
        text = element->GetNameText();
        return;
    }
}

void RenameMenuLanguageUnitChildren(AVTreeMultiNode& project) {
    if (AVTreeMultiNode* vmg = ChildNode(project, "VMG"))
        RenameUnits(ChildNode(*vmg, "VMGM_LU"), "VMGM_LCD", "VMGM_LU_PGCI_SRP");
    if (AVTreeMultiNode* titleSets = ChildNode(project, "VTS")) {
        // "VMG" holds its menu units directly, while "VTS" is an array of title sets that each
        // have their own "VTSM", hence the extra loop.
        ForEachChildNode(*titleSets, [](AVTreeMultiNode& titleSet) {
            if (AVTreeMultiNode* menus = ChildNode(titleSet, "VTSM"))
                RenameUnits(ChildNode(*menus, "VTSM_LU"), "VTSM_LCD", "VTSM_LU_PGCI_SRP");
        });
    }
}

// Belongs before ConvertCommandDestinations, which looks for "CellCommand" under entry points only
// and would not see commands still held by the program chain.
void MoveCellCommandsToEntryPoints(AVTreeMultiNode& pgcArray) {
    ForEachChildNode(pgcArray, [](AVTreeMultiNode& pgc) {
        AVTreeMultiNode* commands = ChildNode(pgc, "CellCommand");
        if (commands == nullptr || commands->ChildCount() == 0) return;
        if (AVTreeMultiNode* entries = ChildNode(pgc, "entryPoint")) {
            ForEachChildNode(*entries, [commands](AVTreeMultiNode& entry) {
                // Commands and entry points are paired by node name, not by position: an entry
                // point "EP_2" takes the child "EP_2", wherever either stands in its array.
                const AVTreeBase::ChildIterator command = commands->Find(entry.GetName());
                if (!command.IsValid()) return;
                AVTreeArray* moved = entry.NewChildArray("CellCommand");
                moved->AddChildCopy(*command);
            });
        }
        // Removed only after the loop over the entry points, since `commands` points into this
        // array and the copies are made from it. Commands whose name matches no entry point go
        // away with it, as does the whole array when the chain has no "entryPoint".
        pgc.RemoveChild("CellCommand");
    });
}

// Meant to run once on a tree. A second pass would read the cleared older fields and write an
// empty "SFRef" and a zero "StreamID" over the values moved by the first.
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
                // Each older field is copied before it is cleared; swapping the two steps would
                // lose the value.
                FieldKey::Set<std::string>(kNewSfRef, *reference,
                                           FieldKey::Get<std::string>(kOldSfReference, segment));
                FieldKey::Set<std::string>(kOldSfReference, segment, std::string());
                FieldKey::Set<int32_t>(kNewStreamID, *reference,
                                       FieldKey::Get<int32_t>(kOldStreamID, segment));
                FieldKey::Set<int32_t>(kOldStreamID, segment, 0);
            });
        });
    });
}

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
    // Names are compared whole and case-sensitively. No current name in the table is also an older
    // one, so mapping a name twice gives the same result as mapping it once: "DefaultCircleWipe"
    // becomes "b_IrisWipe" and then stays.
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
    // Checked before anything is written, so a child of the wrong kind is left as it was when the
    // exception is thrown.
    if (leaf == nullptr || leaf->GetStorageClass() != StorageClass::String) throw TreeBadCast("bad cast");
    // The temporary leaf repeats the existing name and format flags, so the assignment changes the
    // text alone. The flags 0x8000 apply only to leaves inserted above.
    const NodePtr replacement(new AVTreeLeaf(leaf->GetName(), text, leaf->GetFormatFlags()));
    leaf->Assign(*replacement);
}

namespace {

const AVTreeKey kMainDestination = AVTreeKey::MakeString("mainDestination", "", 0, -1);
const AVTreeKey kSubDestination = AVTreeKey::MakeString("subDestination", "", 0, -1);

bool StartsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// "srp", "ptt" and "tt" references of a sub destination, each resolved on its own.
void ResolveOwnReference(const AVTreeMultiNode& pgcArray, std::string& text) {
    // The order of the tests does not matter, because "ptt" does not begin with "tt". Text with
    // none of the three prefixes, such as a node name already resolved, stays as it is.
    if (StartsWith(text, "srp"))
        ResolveSrpReference(&pgcArray, text);
    else if (StartsWith(text, "ptt"))
        ResolvePttReference(&pgcArray, text);
    else if (StartsWith(text, "tt"))
        ResolveTitleReference(&pgcArray, text);
}

void WriteOrRemove(AVTreeMultiNode& components, const char* name, const std::string& text) {
    if (!text.empty())
        SetStringChild(components, name, text);
    else if (components.FindConst(name).IsValid())
        components.RemoveChild(name);
}

} // namespace

// `commands` may lie inside `pgcArray`, as it does for ConvertCommandDestinations. That works
// because only the two destination fields are written, never the node names or reference keys the
// resolvers compare, so the order in which lists are converted does not affect the result.
void ConvertCommandList(const AVTreeMultiNode& pgcArray, AVTreeMultiNode& commands) {
    ForEachChildNode(commands, [&pgcArray](AVTreeMultiNode& command) {
        AVTreeMultiNode* components = ChildNode(command, "components");
        if (components == nullptr) return;
        std::string main = FieldKey::Get<std::string>(kMainDestination, *components);
        std::string sub = FieldKey::Get<std::string>(kSubDestination, *components);
        if (StartsWith(main, "srp")) {
            ResolveSrpReference(&pgcArray, main);
        } else if (StartsWith(main, "ptt")) {
            // The lookup works on a copy, so `main` keeps its reference when nothing matches. For
            // example, if "ptt5" belongs to entry point "EP_2" of chain "PGC_A", `main` becomes
            // "PGC_A" and `sub` becomes "EP_2", replacing whatever sub destination was there.
            std::string entry = main, pgcName;
            ResolvePttReferenceWithPGC(&pgcArray, entry, pgcName);
            if (!pgcName.empty()) {
                main = pgcName;
                sub = entry;
            }
        } else if (StartsWith(main, "tt")) {
            ResolveTitleReference(&pgcArray, main);
        }
        // Also runs on an entry point name just taken over from a "ptt" main destination; without
        // one of the prefixes it passes unchanged.
        ResolveOwnReference(pgcArray, sub);
        WriteOrRemove(*components, "mainDestination", main);
        WriteOrRemove(*components, "subDestination", sub);
    });
}

void ConvertCommandDestinations(AVTreeMultiNode& pgcArray) {
    ForEachChildNode(pgcArray, [&pgcArray](AVTreeMultiNode& pgc) {
        // The whole `pgcArray` is handed down with each list, since a command can refer to a chain
        // other than the one that holds it.
        for (const char* list : {"PreCommand", "PostCommand"})
            if (AVTreeMultiNode* commands = ChildNode(pgc, list)) ConvertCommandList(pgcArray, *commands);
        if (AVTreeMultiNode* entries = ChildNode(pgc, "entryPoint")) {
            ForEachChildNode(*entries, [&pgcArray](AVTreeMultiNode& entry) {
                if (AVTreeMultiNode* commands = ChildNode(entry, "CellCommand"))
                    ConvertCommandList(pgcArray, *commands);
            });
        }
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
                    if (AVTreeMultiNode* commands = ChildNode(button, "Command"))
                        ConvertCommandList(pgcArray, *commands);
                });
            });
        });
    });
}

bool WasEditedByApplication1(DREditor& project) {
    HistoryEditor history = project.GetHistory();
    if (!history.HasEditHistory()) return false;
    HistoryEditorArray records;
    history.GetEditHistoryArray(records);
    // The count is tested first, so an empty array is never indexed. Only the record at index 0
    // decides: applications 1 then 2 give true, 2 then 1 give false.
    return records.GetCount() != 0 && static_cast<uint32_t>(records.GetAt(0).GetApplication()) == 1;
}
