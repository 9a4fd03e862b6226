// Duplicating a program chain with its own menu session files.
#include "dvd/session/streams/NavDuplicate.h"

#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/StreamFiles.h"

namespace {

// Copies a program chain and gives the copy its own menu session files: placement is cleared
// first, then the session files in use are collected, the menu ones duplicated, and the references
// switched last. The placing variant builds on this.
constexpr uint32_t kMenuSessionFileType = 1;

} // namespace

PGCEditor& NavLayout::DuplicatePGC(DREditor& project, PGCEditor& source, PGCEditor& output) {
    output = project.AppendPGCCopy(source);
    output.SetDomain("");
    output.SetTtIDReference("");
    output.SetVtsIDReference("");
    output.SetSrpIDReference("");
    output.SetSelected(false);

    SFReferenceSet used;
    // Collected from the copy, whose references still carry the source's names here.
    output.CollectSessionFileRefs(used);
    SFReferenceMap renames;
    SFSet set = project.GetSessionFilesSet();
    for (const std::string& name : used) {
        if (name.empty()) continue;
        SFEditor entry = set.Find(name);
        // Names without a valid entry and other file types never enter the map, so their
        // references stay as copied.
        if (!entry.IsValid() || static_cast<uint32_t>(entry.GetSFType()) != kMenuSessionFileType) continue;
        SFEditor duplicate = set.AddCopy(entry);
        MenuCore::MenuEditor menu;
        duplicate.GetMenu(menu);
        StreamFiles::UpdateMenuStreams(output, menu);
        renames[name] = duplicate.GetName();
    }
    if (!renames.empty()) output.RemapSessionFileRefs(renames);
    return output;
}

PGCEditor& NavLayout::DuplicateAndPlacePGC(DREditor& project, PGCEditor& source, PGCEditor& output,
                                           int32_t domain) {
    // Must run first: it binds `output` and clears the placement fields.
    DuplicatePGC(project, source, output);
    PlaceDuplicate(project, source, output, domain);
    return output;
}
