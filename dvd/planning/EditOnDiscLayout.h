// The title sets of a disc being edited in the volume's VIDEO_TS layout: which title set of the new
// volume comes from which title set on the disc, and whether it can stay where it is.
#pragma once

#include <string>

class CVolumeNode;

// Runs the import of the VOBs preserved from the disc whose VIDEO_TS folder is `editPath` (a text that
// begins every path of the disc's files, e.g. "E:\VIDEO_TS\"), then enters every title set whose title
// program chains play a VOB of that folder into the volume's layout: its disc number from the VOB's
// file name, its rewrite flag set unless its program chains still play that VOB unchanged. An empty
// path does nothing. A title set that cannot be kept whole keeps no preserved VOB: all its VOBs are
// planned from their streams. Call after the VOB planning of every domain and before any VOBU planning.
// Errors of the project, the sessions and EditDisc::errInconsistantDisc pass on.
void ImportEditOnDiscLayout(CVolumeNode& volume, const std::string& editPath);

// Decides, for every title set that the import found on the disc, whether it is kept: it is when it was
// not marked for rewriting and every VOB of its title domain was preserved; its VOBs are then marked
// reused (the disc's packs stay, nothing is multiplexed) and its layout entry unchanged, else the entry
// is marked for rewriting and nothing of it is reused (the import preserves no VOB of a title set it
// does not keep whole). Call after the disc's files were recorded in the layout and before the stream
// planning. A kept title set whose title VOB the disc does not hold, or whose VOBUs do not follow one
// another from sector 0 of that VOB, throws EditDisc::errInconsistantDisc.
void CompareVolumeWithDisc(CVolumeNode& volume);
