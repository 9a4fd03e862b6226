// The version-gated conversion of older project trees and the steps of it that live here.
#include "dvd/session/engine/OldProjects.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/session/engine/MenuCreation.h"
#include "dvd/session/engine/OldEncoderParams.h"
#include "dvd/session/engine/OldProjectSteps.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/streams/SessionUpgrade.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

namespace {

// Region 7 of the manager's "VMG_CAT": set for every converted project of version 2 and older.
constexpr uint8_t kOldProjectRegionBit = 1u << 6;
// Template button categories.
constexpr int32_t kChapterCategory = 6;
constexpr int32_t kFolderCategory = 7;
// Read through the storage-class dispatch: a fade name stored as another scalar reads as text, and
// SetStringChild then refuses to write it back into that leaf.
const AVTreeKey kFadeReference = AVTreeKey::MakeString("fadeReference", "", 0, -1);

// Null covers both an absent child and one that is no multi-node, so callers need a single test
// before they use the result.
AVTreeMultiNode* NamedChild(AVTreeMultiNode& node, const char* name) {
    const AVTreeBase::ChildIterator it = node.Find(name);
    return it.IsValid() ? it.AsMultiNode() : nullptr;
}

// The lookup comes first so that RemoveChild is never asked for a name the node lacks; trees that
// lost the child earlier pass through unchanged.
void RemoveIfPresent(AVTreeMultiNode& node, const char* name) {
    if (node.FindConst(name).IsValid()) node.RemoveChild(name);
}

// Calls `each` with every multi-node element of the named array child (nothing when absent).
template <class Each> void ForEachElement(AVTreeMultiNode& node, const char* name, Each each) {
    AVTreeMultiNode* array = NamedChild(node, name);
    if (array == nullptr) return;
    // The count is read once, before the first callback. A callback may therefore change the
    // inside of its element, but must not add or remove elements of the array itself.
    const uint32_t count = array->ChildCount();
    for (uint32_t i = 0; i < count; ++i)
        if (AVTreeMultiNode* element = array->GetChildRefAt(i).AsMultiNode()) each(*element);
}

// The transition's "fadeReference" as the current transition name (nothing without one).
void MapFadeReference(AVTreeMultiNode* transition) {
    // A null transition is accepted, so the result of NamedChild can be passed in without a test.
    // MapTransitionName then works on the local string, and the result goes back under the same
    // key.
    if (transition == nullptr || !transition->FindConst("fadeReference").IsValid()) return;
    std::string name = FieldKey::Get<std::string>(kFadeReference, *transition);
    MapTransitionName(name);
    SetStringChild(*transition, "fadeReference", name);
}

// The "current" and "last" entries of a segment's transition.
void MapTransitionEntries(AVTreeMultiNode* transition) {
    // The names sit two levels down: the transition holds "TransitionSet", and its "current" and
    // "last" children each carry a "fadeReference" of their own. Either one may be missing.
    AVTreeMultiNode* entries = transition != nullptr ? NamedChild(*transition, "TransitionSet") : nullptr;
    if (entries == nullptr) return;
    for (const char* which : {"current", "last"}) MapFadeReference(NamedChild(*entries, which));
}

} // namespace

void StripObsoleteNodes(AVTreeMultiNode& project) {
    // The nested walks only take children off the elements, never the elements themselves, which
    // keeps the counts taken by ForEachElement valid.
    ForEachElement(project, "PGC", [](AVTreeMultiNode& pgc) {
        RemoveIfPresent(pgc, "breakPoint");
        ForEachElement(pgc, "entryPoint", [](AVTreeMultiNode& entry) {
            for (const char* name : {"logicalSequence", "visibleSequence", "pttIDReference"})
                RemoveIfPresent(entry, name);
        });
    });
    ForEachElement(project, "VTS", [](AVTreeMultiNode& titleSet) {
        ForEachElement(titleSet, "VTSTT", [](AVTreeMultiNode& title) { RemoveIfPresent(title, "VTS_PTT"); });
    });
}

void RestructureSessionFileEntries(AVTreeMultiNode& sessionFiles) {
    // The entries are rebuilt in place, so the walk goes by index over a count that does not change.
    const uint32_t count = sessionFiles.ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        AVTreeMultiNode* entry = sessionFiles.GetChildRefAt(i).AsMultiNode();
        if (entry == nullptr) continue;
        NodePtr descriptions;
        // The descriptions are copied and then removed before the entry itself is cloned below. In
        // the other order the "SessionFileRef" copy would contain them a second time.
        if (const AVTreeBase::ConstChildIterator it = entry->FindConst("streamDescriptions"); it.IsValid()) {
            descriptions = NodePtr(it->GetNode()->Clone());
            entry->RemoveChild("streamDescriptions");
        } else {
            // An entry without descriptions still gets an empty set, so both children are present
            // in each rebuilt entry.
            descriptions = NodePtr(new AVTree(InternName("streamDescriptions")));
        }
        NodePtr reference(entry->Clone());
        reference->Rename("SessionFileRef");
        // As an example, an entry X with the children streamDescriptions, a and b ends as X with
        // streamDescriptions and SessionFileRef, the latter holding a and b. The new node takes
        // over the entry's name, because Assign below puts its content in place of the old one.
        const NodePtr replacement(new AVTree(entry->GetName()));
        AVTreeMultiNode& fresh = *replacement->AsMultiNode();
        fresh.AddChild(descriptions.Detach());
        fresh.AddChild(reference.Detach());
        // Assigning into the existing node keeps the entry at its index in the parent, which the
        // loop relies on.
        entry->Assign(fresh);
    }
}

void RecountTracks(DREditor& root) {
    const uint32_t count = root.GetPGCCount();
    // Growing and syncing are separate passes because chains can share a domain. If one chain has
    // one audio track and a later one has three, the count must have reached three before the
    // first chain is synced, or it would be matched to a count that still changes.
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = root.GetPGCAt(i);
        if (pgc.GetValidtrkcount()) continue;
        GrowStreamAttributeCount(2, root, pgc);
        GrowStreamAttributeCount(3, root, pgc);
    }
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = root.GetPGCAt(i);
        if (pgc.GetValidtrkcount()) continue;
        (void)NavLayout::SyncTracks(pgc);
        // The mark is set in the second pass only; set in the first, it would make the test above
        // skip the sync.
        pgc.SetValidtrkcount(true);
    }
}

void ConvertFadeReferences(DREditor& root) {
    AVTreeMultiNode& project = *root.GetNode();
    AVTreeMultiNode* fades = NamedChild(project, "Fades");
    // Entries in "Fades" are the sign that names still need mapping. The list is emptied below, so
    // a further call returns here.
    if (fades == nullptr || fades->ChildCount() == 0) return;
    while (fades->ChildCount() != 0) fades->Erase(fades->ChildBegin());
    const uint32_t count = root.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = root.GetPGCAt(i);
        if (!pgc.IsSlideshow()) continue;
        // The slideshow's own transition is mapped before the video track is looked at, so a
        // slideshow without a video track still gets this part.
        MapFadeReference(NamedChild(*pgc.GetSlideshow().GetNode(), "transition"));
        TrackEditor video = pgc.GetVideoTrack();
        if (!video.IsValid()) continue;
        ForEachElement(*video.GetNode(), "Stream", [](AVTreeMultiNode& segment) {
            MapTransitionEntries(NamedChild(segment, "Transition"));
        });
    }
}

void AddChaptersMenus(DREditor& root) {
    for (uint32_t i = 0; i < root.GetPGCCount(); ++i) {
        PGCEditor pgc = root.GetPGCAt(i);
        if (pgc.IsTitle() && !pgc.IsSlideshow()) (void)MenuPGC::PruneMovieChapterButtons(pgc);
    }
    // Chapters menus made here join the array; being chapters menus, they are passed over.
    for (uint32_t i = 0; i < root.GetPGCCount(); ++i) {
        PGCEditor menu = root.GetPGCAt(i);
        if (!menu.IsMenu()) continue;
        if (!menu.IsChaptersMenu()) {
            // Buttons of both categories share one numbering that starts at 1: three folder
            // buttons and two chapter buttons give n from 1 to 5.
            const uint32_t buttons = MenuPGC::CountEnabledButtons(menu, kFolderCategory) +
                                     MenuPGC::CountEnabledButtons(menu, kChapterCategory);
            for (uint32_t n = 1; n <= buttons; ++n) {
                PGCEditor target;
                EntryPointEditor entry;
                MenuPGC::GetButtonTarget(target, entry, menu, n, true);
                // A button that leads to another menu, to a slideshow or to a title with a single
                // chapter gets no chapters menu.
                if (target.IsValid() && target.IsTitle() && !target.IsSlideshow() && target.GetPTTCount() > 1)
                    MenuPGC::CreateChaptersMenuForButton(menu, n, target);
            }
        }
        MenuPGC::InvalidateTemplateMap(menu);
    }
}

void ConvertOldProject(DREditor& root) {
    // The stored number is read once and serves all the gates below. With v = 3, for example, the
    // stripping, reference resolving, recount and search pointer steps are passed over, while the
    // other steps run, the last one subject to its own test.
    const uint32_t v = root.GetVersionNumber();
    if (v >= 12) return;
    AVTreeMultiNode& project = *root.GetNode();
    if (v <= 2) StripObsoleteNodes(project);
    if (v <= 6) RenameMenuLanguageUnitChildren(project);
    if (v <= 5)
        if (AVTreeMultiNode* sessionFiles = NamedChild(project, "sessionFiles"))
            RestructureSessionFileEntries(*sessionFiles);
    // A version 1 project goes through both session-file steps, and this one meets the entries
    // already in their restructured form.
    if (v <= 1)
        if (AVTreeMultiNode* sessionFiles = NamedChild(project, "sessionFiles"))
            ResolveSessionFileRefs(*sessionFiles, root.GetProjectFile());
    if (v <= 3)
        if (AVTreeMultiNode* pgcs = NamedChild(project, "PGC")) MoveCellCommandsToEntryPoints(*pgcs);
    if (v <= 2) {
        RecountTracks(root);
        VMGEditor vmg = root.GetVMG();
        uint8_t mask = 0;
        (void)vmg.GetRegionMask(mask);
        // The bit is added to the regions already set: a mask of 0x01 becomes 0x41, and one that
        // was not found becomes 0x40.
        vmg.SetRegionMask(static_cast<uint8_t>(mask | kOldProjectRegionBit));
    }
    if (v <= 3) ConvertHiliteButtons(project);
    if (v <= 4)
        if (AVTreeMultiNode* pgcs = NamedChild(project, "PGC")) ConvertCommandDestinations(*pgcs);
    if (v <= 2 && root.GetPGCCount() > 0) NavLayout::RebuildSearchPointers(root);
    // Versions from 12 up have returned above, so this step runs for each project that gets here.
    if (v <= 11) MoveSegmentStreamReferences(project);
    if (v <= 8) {
        ConvertOldSessionFileEntries(root);
        SetSegmentStreamClassTypes(root);
        ConvertOldEncoderParameters(root);
        FixTitlePlayTimes(root);
        FixMenuAudio(root);
    }
    if (v <= 9) ConvertFadeReferences(root);
    if (v <= 10 && WasEditedByApplication1(root)) AddChaptersMenus(root);

    root.SetVersionNumber(12);
    // The undo caches: the tree is bound to the current schema next.
    ClearEditorBindings(&project);
    // Saving has to come before the cache is emptied, since the modified sessions are reached
    // through that cache.
    SessionFileMgrCache::SaveModified(root);
    root.ClearSessionFileCache();
}
