// The remote-control keys and user-operation flags a project gets on the copy that is built.
#pragma once

class DREditor;
class PGCEditor;
class RemoteCommandEditor;

// With a menu in the project, its root key (then its title key) becomes a link to the first menu
// chain when it has no link or its link leads elsewhere (another chain, or an entry point other than
// the menu's first); without menus both keys lose their commands. Then every title and menu chain
// gets its default user operations (SetDefaultUOPs). Edits the project; editor errors pass on.
void ResolveRemoteKeys(DREditor& project);
// All 25 prohibition flags cleared; then flag 11 (call of the root menu) set when the chain's own
// "RootCommand" list is empty and either it does not take the project's root key ("GlobalRCOverride"
// "Root") or the project's "RootCommand" list is empty too.
void SetDefaultUOPs(PGCEditor& pgc, RemoteCommandEditor& projectKeys);
// The pass the formatter runs on the project before it plans a DVD volume: ResolveRemoteKeys.
void LinkMenusForBuild(DREditor& project);
