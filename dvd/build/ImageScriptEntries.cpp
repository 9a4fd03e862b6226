// The VIDEO_TS files of the volume as entries of the disc-image script: names, type and creator codes,
// sector headers, sizes and positions, and the per-file protection additions of a protected disc.
#include "dvd/build/VolumeTree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dvd/build/BuildErrors.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/compilation/StructureEstimator.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VideoTSFileNames.h"

namespace {

// Four-character codes of the files, first character in the most significant byte.
constexpr uint32_t kFileTypeIFO = FourCharCode("dVIF");
constexpr uint32_t kFileTypeVOB = FourCharCode("dVVO");
constexpr uint32_t kFileTypeBUP = FourCharCode("dVBU");
constexpr uint32_t kFileCreator = FourCharCode("ZmTq");
// An original name is compared with its first 256 characters.
constexpr std::size_t kOriginalNameChars = 256;
// A title set's twelve additions: (piece, extension) of VTS_nn_p.ext.
struct TitleSetAddition {
    int32_t piece;
    const char* extension;
};
constexpr TitleSetAddition kTitleSetAdditions[] = {{0, "IFO"}, {0, "BUP"}, {0, "VOB"}, {1, "VOB"},
                                                   {2, "VOB"}, {3, "VOB"}, {4, "VOB"}, {5, "VOB"},
                                                   {6, "VOB"}, {7, "VOB"}, {8, "VOB"}, {9, "VOB"}};

CVolumeNode& VolumeOfNode(const CDomainNode& node) {
    CVolumeNode* volume = node.Volume();
    if (volume == nullptr) ThrowDVDErrMsg(-1, "VIDEOTSLayout::VTS not found.");
    return *volume;
}

// The root's "VIDEO_TS" folder entry: the first entry of that name in any letter case, or a new folder
// entry appended under that name.
Image::DirEntry VideoTSFolder(Image::DirEntry& root) {
    Image::DirEntryArray entries = root.GetEntries();
    Image::DirEntry folder;
    if (entries.Lookup("VIDEO_TS", folder, false)) return folder;
    folder = entries.Append();
    folder.SetName("VIDEO_TS");
    folder.SetIsDirectory(true);
    return folder;
}

// The folder's entry of that name in any letter case, or a new entry appended.
Image::DirEntry NamedFileEntry(Image::DirEntry& folder, const std::string& name) {
    Image::DirEntryArray entries = folder.GetEntries();
    Image::DirEntry file;
    if (entries.Lookup(name, file, false)) return file;
    return entries.Append();
}

// Binds `out` to the first entry of the folder whose original name names the disc file `discName`: the
// disc's files carry their full path there ("E:\VIDEO_TS\VTS_01_1.VOB"), so the file name after the
// last backslash (its first 256 characters) is compared; a bare name is its own file name. An empty
// name names no file of an existing disc and finds nothing.
bool FindByOriginalName(Image::DirEntry& folder, const std::string& discName, Image::DirEntry& out) {
    if (discName.empty()) return false;
    Image::DirEntryArray entries = folder.GetEntries();
    const uint32_t count = entries.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        Image::DirEntry entry = entries.GetAt(i);
        const std::string original = entry.GetOriginalName();
        const std::size_t slash = original.rfind('\\');
        const std::string fileName = slash == std::string::npos ? original : original.substr(slash + 1);
        if (fileName.substr(0, kOriginalNameChars) == discName) {
            out = entry;
            return true;
        }
    }
    return false;
}

void SetFileFields(Image::DirEntry file, const std::string& name, uint32_t type, bool headers,
                   uint32_t sectors, uint32_t extent) {
    file.SetName(name);
    file.SetFileType(type);
    file.SetFileCreator(kFileCreator);
    file.SetHasSectorHeaders(headers);
    file.SetSectors(sectors);
    file.SetExtent(extent);
}

// The IFO, the menu VOB (when `menuSectors` is not 0) and the BUP of a layout entry; positions 0 while
// the layout leaves placement to the image builder.
void AddDomainFiles(Image::DirEntry& folder, const CDomainNode& node, VIDEOTSLayout::VTS& entry, bool headers,
                    bool freePlacement, int64_t menuSectors) {
    SetFileFields(NamedFileEntry(folder, node.IFOFileName()), node.IFOFileName(), kFileTypeIFO, headers,
                  entry.GetIFOSize(), freePlacement ? 0 : entry.GetIFOSector());
    if (menuSectors != 0)
        SetFileFields(NamedFileEntry(folder, node.VOBFileName(0)), node.VOBFileName(0), kFileTypeVOB, headers,
                      entry.GetPieceSize(0), freePlacement ? 0 : entry.GetPieceStart(0));
}

void AddBackupFile(Image::DirEntry& folder, const CDomainNode& node, VIDEOTSLayout::VTS& entry, bool headers,
                   bool freePlacement) {
    SetFileFields(NamedFileEntry(folder, node.BUPFileName()), node.BUPFileName(), kFileTypeBUP, headers,
                  entry.GetIFOSize(), freePlacement ? 0 : entry.GetBUPSector());
}

// Appends one additions record of the name with sector headers and, when `copyrighted`, the CGMS
// value; `css` makes it a protected copyrighted file (type 1).
void AppendAddition(Image::ImageAdditions& additions, const std::string& name, bool copyrighted,
                    uint32_t cgms, bool css) {
    Image::FileInfo record = additions.Append();
    record.SetName(name);
    if (copyrighted) {
        record.SetCgms(cgms);
        if (css) {
            record.SetIsCopyright(true);
            record.SetCssType(static_cast<Image::ProtectionSystemTypes>(1));
        }
    }
    record.SetHasSectorHeaders(true);
}

} // namespace

void CVMGNode::AddDirectoryEntries(Image::DirEntry& root, StructureEstimator* sizes) {
    CVolumeNode& volume = VolumeOfNode(*this);
    VIDEOTSLayout& layout = volume.Layout();
    const bool freePlacement = layout.IsFreePlacement() != 0;
    const bool headers = volume.EncryptionStatus() == 1;
    const int64_t menuSectors =
        sizes != nullptr ? int64_t(sizes->VMGMenuSectors()) : int64_t(menu_.vobs.SectorCount());
    Image::DirEntry folder = VideoTSFolder(root);
    AddDomainFiles(folder, *this, layout.Manager(), headers, freePlacement, menuSectors);
    AddBackupFile(folder, *this, layout.Manager(), headers, freePlacement);
}

void CVTSNode::AddDirectoryEntries(Image::DirEntry& root, StructureEstimator* sizes) {
    CVolumeNode& volume = VolumeOfNode(*this);
    VIDEOTSLayout& layout = volume.Layout();
    VIDEOTSLayout::VTS& entry = layout.Get(name_);
    const int32_t number = TitleSetNumber();
    const bool freePlacement = layout.IsFreePlacement() != 0;
    const bool headers = volume.EncryptionStatus() == 1;
    const std::size_t index = static_cast<std::size_t>(number - 1);
    Image::DirEntry folder = VideoTSFolder(root);

    const int64_t menuSectors =
        sizes != nullptr ? int64_t(sizes->VTSMenuSectors(index)) : int64_t(menu_.vobs.SectorCount());
    AddDomainFiles(folder, *this, entry, headers, freePlacement, menuSectors);

    const int64_t pieceSectors = VIDEOTSLayout::kPieceSectors;
    int64_t titleSectors =
        sizes != nullptr ? int64_t(sizes->VTSTitleSectors(index)) : int64_t(title_.vobs.SectorCount());
    for (int32_t part = 1; titleSectors > 0; ++part, titleSectors -= pieceSectors) {
        const std::string partName = VOBFileName(part);
        Image::DirEntry file;
        if (entry.IsKept()) {
            // A title set kept in place on an edited disc: its file must be there as the layout has it.
            if (!FindByOriginalName(folder, entry.GetDiscVOBName(part), file) ||
                file.GetExtent() != entry.GetPieceStart(part) ||
                file.GetSectors() != entry.GetPieceSize(part))
                throw EditDisc::errInconsistantDisc();
            file.SetName(partName);
            file.SetSkipExtent(true);
        } else {
            if (!(entry.GetRewrite() && FindByOriginalName(folder, entry.GetDiscVOBName(part), file)))
                file = folder.GetEntries().Append();
            file.SetName(partName);
            file.SetSkipExtent(false);
            file.SetHasSectorHeaders(headers);
            file.SetSectors(sizes != nullptr ? uint32_t(std::min(titleSectors, pieceSectors))
                                             : entry.GetPieceSize(part));
            file.SetExtent(freePlacement ? 0 : entry.GetPieceStart(part));
        }
        file.SetName(partName);
        file.SetFileType(kFileTypeVOB);
        file.SetFileCreator(kFileCreator);
    }

    AddBackupFile(folder, *this, entry, headers, freePlacement);
}

void CVMGNode::AddImageAdditions(Image::ImageAdditions& additions) {
    DREditor& project = VolumeOfNode(*this).ProjectTree();
    StreamAttributesEditor attributes = project.GetCopyrightAttributes(2, "");
    const bool copyrighted = attributes.IsValid() && attributes.GetVideo().GetIsCopyrighted();
    const uint32_t cgms = copyrighted ? attributes.GetVideo().GetCopyrights() : 0;
    const bool css = copyrighted && attributes.GetVideo().GetCss();
    AppendAddition(additions, IFOFileName(), copyrighted, cgms, false);
    AppendAddition(additions, VOBFileName(0), copyrighted, cgms, css);
    AppendAddition(additions, BUPFileName(), copyrighted, cgms, false);
}

void CVTSNode::AddImageAdditions(Image::ImageAdditions& additions) {
    DREditor& project = VolumeOfNode(*this).ProjectTree();
    const int32_t number = TitleSetNumber();
    StreamAttributesEditor attributes = project.GetCopyrightAttributes(3, name_);
    const bool copyrighted = attributes.IsValid() && attributes.GetVideo().GetIsCopyrighted();
    const uint32_t cgms = copyrighted ? attributes.GetVideo().GetCopyrights() : 0;
    // The CSS switch comes from the project's title set at the node's number (its place in the
    // project), the copyright values from the title set of the node's name.
    const bool css =
        copyrighted && project.GetVTSAt(uint32_t(number - 1)).GetTitleStreamAttributes().GetVideo().GetCss();
    for (const TitleSetAddition& addition : kTitleSetAdditions) {
        const bool isVOB = std::string(addition.extension) == "VOB";
        AppendAddition(additions, MakeVIDEOTSFileName(number, addition.piece, addition.extension),
                       copyrighted, cgms, css && isVOB);
    }
}

void CVolumeNode::AddToImageScript(Image::DirEntry& root, StructureEstimator* sizes) {
    root.SetName(volumeName_);
    VideoTSFolder(root);
    if (!titleSets_.empty() || !ManagerHasNoMenus()) {
        manager_.AddDirectoryEntries(root, sizes);
        for (CVTSNode& titleSet : titleSets_) titleSet.AddDirectoryEntries(root, sizes);
    }
    std::string fileName;
    uint32_t offset = 0;
    Layout().FindLayerBreak(fileName, offset);
    if (!fileName.empty() && project_.IsValid()) {
        LayerBreakEditor layerBreak;
        project_.GetVolInfo().GetLayerBreak(layerBreak);
        layerBreak.SetFileName(fileName);
        layerBreak.SetLBN(offset);
    }
}

void CVolumeNode::AddImageAdditions(Image::ImageAdditions& additions) {
    const bool protectedDisc =
        project_.IsValid() && static_cast<uint32_t>(project_.GetVolInfo().GetDiscEncryptionStatus()) == 1;
    if (protectedDisc && (!titleSets_.empty() || !ManagerHasNoMenus())) {
        manager_.AddImageAdditions(additions);
        for (CVTSNode& titleSet : titleSets_) titleSet.AddImageAdditions(additions);
    }
    if (!additions.HasSectorHeaders()) return;
    const uint32_t count = additions.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) additions.GetAt(i).SetHasSectorHeaders(true);
}
