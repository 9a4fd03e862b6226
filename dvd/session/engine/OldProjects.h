// Brings a project tree of "VersionNumber" 1 to 11, just read and not yet bound, to version 12.
#pragma once

class AVTreeMultiNode;
class DREditor;

// The version-gated conversion of the tree, with v the stored "VersionNumber" (each step when its
// condition holds, in this order): v <= 2 StripObsoleteNodes; v <= 6 the menu language unit renames;
// v <= 5 RestructureSessionFileEntries; v <= 1 the session-file references resolved against the
// project file; v <= 3 cell commands moved to their entry points; v <= 2 RecountTracks and region 7
// of "VMG_CAT" set; v <= 3 the highlight buttons; v <= 4 the command destinations; v <= 11 the
// segment stream references; v <= 8 the session-file entries, segment stream classes, encoder
// parameters, title play times and menu audio; v <= 9 ConvertFadeReferences; v <= 10, when the first
// edit record names application 1, AddChaptersMenus. Then "VersionNumber" := 12, the undo caches
// of the tree emptied (ClearEditorBindings), the modified sessions open in the project's cache saved and the
// cache emptied. Nothing for version 12. An error of a step passes on with the tree partly converted and
// "VersionNumber" as it was (ProjectFile::Open then gives the caller back the tree it had).
void ConvertOldProject(DREditor& root);

// Every program chain loses "breakPoint", every entry point "logicalSequence", "visibleSequence"
// and "pttIDReference", every title of every title set "VTS_PTT" (each when present).
void StripObsoleteNodes(AVTreeMultiNode& project);
// Every entry of the node becomes an entry of the same name holding exactly its former
// "streamDescriptions" (an empty set when it had none) and "SessionFileRef", a copy of the
// rest of the entry.
void RestructureSessionFileEntries(AVTreeMultiNode& sessionFiles);
// Program chains without a valid track count: the audio and subpicture stream counts of their
// domain grown to their tracks, then their tracks brought to their domain's counts and the count
// marked valid.
void RecountTracks(DREditor& root);
// When the root's "Fades" holds entries: it is emptied and every slideshow's transition and the
// transitions of its video segments ("current" and "last") get the current transition names.
void ConvertFadeReferences(DREditor& root);
// Every title's chapter buttons pruned, then a chapters menu made for every button of a menu (not a
// chapters menu) that leads to a title (not a slideshow) with more than one chapter; every menu's
// template map detached after its turn.
void AddChaptersMenus(DREditor& root);
