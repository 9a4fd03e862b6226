// Remote keys to the first menu and the default user operations of titles and menus.
#include "dvd/operations/compilation/RemoteKeys.h"

#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/session/model/CommandLinks.h"

namespace {

// Points the root and title keys at the project's first menu chain, or strips both keys when there
// is no menu, and then resets the user-operation flags of title and menu chains. The keys have to
// be settled first, since SetDefaultUOPs reads the project's root command list to decide on flag
// 11.
constexpr uint32_t kTitleKey = 0;
constexpr uint32_t kRootKey = 1;
constexpr uint32_t kUOPCount = 25;
constexpr uint32_t kRootMenuCallUOP = 11;

// Whether the key's link already leads to the menu (and, when it names an entry point, to the
// menu's first one).
bool LeadsToMenu(RemoteCommandEditor& keys, uint32_t key, const std::string& menuName,
                 const std::string& firstEntryName) {
    CommandEditor link;
    CommandLinks::GetRCKeyCommand(keys, key, link);
    if (!link.IsValid()) return false;
    ComponentsEditor components = link.GetComponents();
    if (components.GetMainDestination() != menuName) return false;
    const std::string sub = components.GetSubDestination();
    // An empty name means the link targets the chain without naming an entry point. A menu without
    // entry points passes an empty firstEntryName, so no named entry can match.
    return sub.empty() || sub == firstEntryName;
}

} // namespace

void SetDefaultUOPs(PGCEditor& pgc, RemoteCommandEditor& projectKeys) {
    for (uint32_t flag = 0; flag < kUOPCount; ++flag) pgc.SetUOP(flag, false);
    RemoteCommandEditor own = pgc.GetRemoteCommand();
    // A root command of the chain's own leaves flag 11 cleared, whatever the project's keys hold.
    if (own.GetRootCommandArray().GetCount() != 0) return;
    GlobalRCOverrideEditor override = pgc.GetGlobalRCOverride();
    if (!override.GetRoot() || projectKeys.GetRootCommandArray().GetCount() == 0)
        pgc.SetUOP(kRootMenuCallUOP, true);
}

void ResolveRemoteKeys(DREditor& project) {
    RemoteCommandEditor keys = project.GetRemoteCommand();
    PGCArray pgcs = project.GetPGCArray();
    PGCEditor firstMenu;
    for (uint32_t i = 0; i < pgcs.GetCount() && !firstMenu.IsValid(); ++i) {
        PGCEditor pgc = pgcs.GetAt(i);
        if (pgc.IsMenu()) firstMenu = pgc;
    }
    if (firstMenu.IsValid()) {
        EntryPointArray entries = firstMenu.GetEntryPointArray();
        const std::string firstEntry = entries.GetCount() > 0 ? entries.GetAt(0).GetName() : std::string();
        const std::string menuName = firstMenu.GetName();
        for (uint32_t key : {kRootKey, kTitleKey}) {
            // A link that already fits is left as it is, including one naming the first entry
            // point; otherwise the key gets a link to the menu with no entry point chosen.
            if (LeadsToMenu(keys, key, menuName, firstEntry)) continue;
            EntryPointEditor none;
            CommandLinks::SetRCKeyToPGC(keys, key, firstMenu, none);
        }
    } else {
        CommandLinks::RemoveRCKeyCommand(keys, kRootKey);
        CommandLinks::RemoveRCKeyCommand(keys, kTitleKey);
    }
    for (uint32_t i = 0; i < pgcs.GetCount(); ++i) {
        PGCEditor pgc = pgcs.GetAt(i);
        // Chains that are neither title nor menu keep the flags they had.
        if (pgc.IsTitle() || pgc.IsMenu()) SetDefaultUOPs(pgc, keys);
    }
}

void LinkMenusForBuild(DREditor& project) {
    ResolveRemoteKeys(project);
}
