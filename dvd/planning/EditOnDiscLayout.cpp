// Title sets of a disc being edited: their entries in the VIDEO_TS layout and whether they are kept.
#include "dvd/planning/EditOnDiscLayout.h"

#include <cstdint>
#include <map>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildErrors.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/planning/PreservedVOBs.h"

namespace {

// The file name of a full path (after its last backslash or slash).
std::string EditLayoutFileName(const std::string& path) {
    // Both separators count, so mixed paths work too. A path without any is returned whole, and
    // one that ends in a separator gives an empty name.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void ImportEditOnDiscLayout(CVolumeNode& volume, const std::string& editPath) {
    if (editPath.empty()) return;
    // The import runs in this constructor, before any VOB file is looked up below, and the named
    // object stays alive until the function returns.
    PreservedVOBImport import(volume, editPath);
    VIDEOTSLayout& layout = volume.Layout();
    for (CVTSNode& titleSet : volume.TitleSets()) {
        const auto file = volume.VOBFiles().find(titleSet.VOBFileName(1));
        // A title set whose first VOB file is unknown or has no source path gets no layout entry
        // here, and its disc number stays as it was.
        if (file == volume.VOBFiles().end() || file->second.SourcePath.empty()) continue;
        VIDEOTSLayout::VTS& entry = layout.GetOrCreate(titleSet.Name());
        entry.SetDiscNumberFromFileName(EditLayoutFileName(file->second.SourcePath));
        entry.SetRewrite(file->second.Rebuild);
    }
}

void CompareVolumeWithDisc(CVolumeNode& volume) {
    VIDEOTSLayout& layout = volume.Layout();
    for (CVTSNode& titleSet : volume.TitleSets()) {
        VIDEOTSLayout::VTS& entry = layout.GetOrCreate(titleSet.Name());
        if (entry.GetDiscNumber() == VIDEOTSLayout::kUnassigned) continue;
        std::size_t count = 0;
        std::size_t preserved = 0;
        for (CBlockNode& block : titleSet.Title().vobs.Blocks())
            for (const auto& vob : block.VOBs()) {
                ++count;
                if (vob->Preserved) ++preserved;
            }
        // One VOB that was not preserved is enough: with 3 VOBs of which 2 are preserved the whole
        // title set is rewritten. A title set without VOBs has preserved == 0 and is rewritten as
        // well.
        if (preserved == 0 || preserved != count || entry.GetRewrite()) {
            entry.SetRewrite(true);
            continue;
        }
        // The disc's title VOB must be where the layout found it, its VOBUs one after the other.
        if (entry.GetStart() == 0) throw EditDisc::errInconsistantDisc();
        // The sector at which the next VOBU must begin, counted on across blocks, VOBs and cells.
        // VOBUs of 100 and 50 packs must stand at 0 and 100, which leaves next at 150.
        uint64_t next = 0;
        for (CBlockNode& block : titleSet.Title().vobs.Blocks())
            for (const auto& vob : block.VOBs())
                for (const CCellNode& cell : vob->Cells())
                    for (const CVobuNode& vobu : cell.VOBUs()) {
                        if (vobu.PackCount == 0 || vobu.LBNumber != next)
                            throw EditDisc::errInconsistantDisc();
                        next += vobu.PackCount;
                    }
        // Marked in a second walk, so that a title set that fails the check above has none of its
        // VOBs marked as reused.
        for (CBlockNode& block : titleSet.Title().vobs.Blocks())
            for (const auto& vob : block.VOBs()) vob->Reused = true;
        entry.SetRewrite(false);
    }
}
