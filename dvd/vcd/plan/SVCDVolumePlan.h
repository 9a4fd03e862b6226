// Where an (S)VCD volume lives on disk and what it holds: folders, file names and numbers, the eight
// control-file writers, and the volume's description as disc-image directory entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/model/DREditor.h"

class FileSpec;
class SVCDBaseWriter;
class SVCDEntriesWriter;
class SVCDInfoWriter;
class SVCDLotWriter;
class SVCDLotXWriter;
class SVCDPSDWriter;
class SVCDPSDXWriter;
class SVCDSearchWriter;
class SVCDTracksWriter;
namespace Image {
class DirEntry;
}

// One plan per build, kept by the formatter for the whole build. Not copyable.
class SVCDVolumePlan {
public:
    // Binds a copy of the project editor; an SVCD when the project type is 1. The volume name is
    // "SVCDVolume" or "VCDVolume" until SetUp. All eight writers are made, for both kinds of volume.
    explicit SVCDVolumePlan(const DREditor& project);
    SVCDVolumePlan(const SVCDVolumePlan&) = delete;
    SVCDVolumePlan& operator=(const SVCDVolumePlan&) = delete;
    // Deletes the writers in the reverse order of their making, then the project editor.
    virtual ~SVCDVolumePlan();

    // The root folder: `folder` when given and set, else the project's directory reference, else the
    // project's "TempBuilds" folder. With `create`: a volume name that is not one plain folder name
    // raises KV_X 'DVer' -1 "Volume folder outside the output folder." before anything is removed;
    // otherwise the folder root\name is removed with everything in it (an empty name removes
    // nothing), then the control folder is made with its parents and the MPEG track, "SEGMENT" and
    // "EXT" folders when missing. File-layer failures raise its KV_X.
    void SetUp(const FileSpec* folder, const std::string& volumeName, bool create);

    std::string GetRootFolder() const { return root_; }
    const std::string& GetVolumeName() const noexcept { return volumeName_; }
    bool IsSVCD() const noexcept { return isSVCD_; }
    uint32_t GetSectorPayload() const noexcept { return sectorPayload_; }

    // root\volume name\sub, or root\sub with an empty volume name (JoinPath).
    std::string GetFolderPath(const std::string& sub) const;
    std::string GetControlFilePath(const std::string& name) const;
    std::string GetExtFilePath(const std::string& name) const;
    // "ITEM" + (n + 1) in four digits / "AVSEQ" + (n + 1) in two digits, with ".MPG" (SVCD) or ".DAT".
    std::string GetItemFileName(uint32_t n) const;
    std::string GetTrackFileName(uint32_t n) const;
    std::string GetItemFilePath(uint32_t n) const;
    std::string GetTrackFilePath(uint32_t n) const;
    // The folder names of the volume's kind.
    const char* ControlFolder() const noexcept { return isSVCD_ ? "SVCD" : "VCD"; }
    const char* TrackFolder() const noexcept { return isSVCD_ ? "MPEG2" : "MPEGAV"; }

    // The project file kept in the project cache becomes root\"build.dr".
    void SetBuildProjectFile();
    // Describes the volume under the volume root entry (named after the volume): the control folder
    // with its files, the MPEG track and segment folders with the tracks' files, "EXT". An entry that
    // already exists is left as it is with its contents; nothing is removed.
    void FillDirectory(Image::DirEntry& volumeRoot);

    DREditor& GetProject() noexcept { return project_; }
    // The writers; virtual so that the image layer's control-file stream can be shown other content.
    virtual SVCDBaseWriter* GetInfoWriter();
    virtual SVCDBaseWriter* GetLotWriter();
    virtual SVCDBaseWriter* GetLotXWriter();
    virtual SVCDBaseWriter* GetSearchWriter();
    virtual SVCDBaseWriter* GetEntriesWriter();
    virtual SVCDBaseWriter* GetTracksWriter();
    virtual SVCDBaseWriter* GetPSDWriter();
    virtual SVCDBaseWriter* GetPSDXWriter();
    // The writer of a control file by its name on the disc: base name "INFO", "ENTRIES", "LOT" or
    // "PSD"; on an SVCD "SEARCH.DAT" and "TRACKS.SVD", on a VCD "LOT_X.VCD" and "PSD_X.VCD"; null for
    // any other name.
    SVCDBaseWriter* WriterForFile(const std::string& fileName);

private:
    std::string root_;
    std::string volumeName_;
    DREditor project_;
    bool isSVCD_;
    std::unique_ptr<SVCDInfoWriter> info_;
    std::unique_ptr<SVCDLotWriter> lot_;
    std::unique_ptr<SVCDLotXWriter> lotX_;
    std::unique_ptr<SVCDSearchWriter> search_;
    std::unique_ptr<SVCDEntriesWriter> entries_;
    std::unique_ptr<SVCDTracksWriter> tracks_;
    std::unique_ptr<SVCDPSDWriter> psd_;
    std::unique_ptr<SVCDPSDXWriter> psdX_;
    uint32_t sectorPayload_ = 2324;
};
