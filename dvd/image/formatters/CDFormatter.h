// The imager's formatters of Video CD and Super Video CD images: the (S)VCD build run through one
// CSVCDFormatter, the volume described in the image's directory tree, and the files' byte streams.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "dvd/image/formatters/Formatter.h"

class CSVCDFormatter;
class SVCDVolumePlan;

namespace Image {

// The formatter of both (S)VCD kinds; the two classes below only give it their names. Every phase runs
// with the status object switched off (on again when it ends, also by an exception) and reports
// progress through the build's presenter. Every operation after PrepareVolume or ReplanVolume needs
// the (S)VCD build they make; without one GetVolumePlan and WriteVolume raise KV_X 'KVer' 1.
class CDFormatter : public Formatter {
public:
    explicit CDFormatter(TesmarStatus* status);
    ~CDFormatter() override;

    // 2: a new (S)VCD build planned without a medium's capacity (held to the addresses a disc time
    // names only), its volume described below the folder's directory entry (nothing cleared first, no
    // dates set).
    void ReplanVolume(DREditor& project, FileDescriptor& folder) override;
    // 3: asks the verifier question, completes the project with its default menu and movie, and, when
    // the sink is a folder, makes that folder ready (created with its parents; a file in its place is
    // removed after the user agrees to -27315; the movie, segment, control and "EXT" folders of an
    // earlier build in the volume folder are removed after the user agrees to -27316; a refusal raises
    // -19012 "User cancel" with nothing removed, a question nobody answers (TesmarSimpleAlert::
    // ConfirmOrRaise) its own code) and builds there. A volume name that is not one plain
    // folder name raises KV_X 'DVer' -1 "Volume folder outside the output folder." before anything is
    // asked, removed or made. Then the build log opens, the volume is multiplexed and addressed
    // against the sink's capacity (sectors, low 32 bits; 0 for a folder, which has none) and described
    // below the folder's directory entry, which is emptied first and dated with the formatter's time
    // stamp.
    void PrepareVolume(DREditor& project, ImageSink& sink, FileDescriptor& folder) override;
    // 5: writes the control files, then the MPEG track and segment files into the volume folder.
    void WriteVolume() override;
    // 9: the project file kept in the project becomes "build.dr" in the plan's root folder.
    void CompletePlan() override;
    // 17: relinks every chain that is neither a menu nor the first-play chain to its disc file: a menu
    // or slideshow with video to the next entries of the segment folder (after one per menu), any other
    // chain to the next entry of the movie folder. A missing folder raises -19024 naming it.
    void RelinkTitles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) override;
    // 18: for every file of the segment folder, then of the movie folder, a hidden folder of a new
    // unique session-file name in "Velmarin\Sources" holding its hidden ".ses" entry (file type
    // "XqSn", creator "QbWk", ceil(0.005 x the file's sectors) + 8 sectors), the file's "mpegMapPath"
    // naming that entry, and a project session-file entry (SFType 3) referring to
    // "Sources\<name>\<name>.ses". `discFiles` maps each file name to its session name. A missing
    // "Velmarin", "Sources" or format folder raises -19024 naming it.
    void AddDiscSessionFiles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) override;
    // 19: the movie, control, segment and "EXT" folder names.
    void GetFormatFolders(std::set<std::string>& folders) override;
    // 20: the content stream of a track or control file of the build; a non-zero low byte of `value`
    // raises -19024 'DVer'.
    void GetFormatFileStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value) override;
    bool IsStillProgramChain(PGCEditor& pgc) override; // 32: a menu or slideshow with video
    bool IsSilentSlideshow(PGCEditor& pgc) override;   // 33: a slideshow with video and no audio
    // 34: the first four characters, the number in the next four plus one in at least four digits,
    // then the rest from the ninth character: ITEM0007.MPG gives ITEM0008.MPG, ITEM9999.MPG
    // ITEM10000.MPG. A name shorter than eight characters or without digits there is returned as it is.
    std::string NextNumberedName(const std::string& name) override;

    virtual std::string GetMovieFolderName() = 0;   // 35
    virtual std::string GetControlFolderName() = 0; // 36
    virtual std::string GetSegmentFolderName();     // 37: "SEGMENT"
    virtual std::string GetExtFolderName();         // 38: "EXT"
    // 39: a new (S)VCD build from the project (the previous one is deleted): track list, multiplex,
    // size check, play sequence and sector addresses; nothing is written. The size limit is the
    // addresses a disc time names (kSVCDAddressableSectors, to 99:59:74), or a non-zero `capacity`
    // below that: a volume of more sectors logs "Error: Calculated total numbers of sectors = <n> is
    // larger than maximum disc capacity <limit>" and raises -27804 ("Insufficient Space: the disc
    // needs <n> sectors; ..." naming the limit and what sets it); the plan is kept. When the build goes
    // to a folder, a plan that fails here leaves none of the volume's format folders (they hold
    // nothing yet).
    virtual void MultiplexAndNavulate(DREditor& project, uint32_t capacity);

    SVCDVolumePlan& GetVolumePlan();
    // The current build; null before the first plan.
    CSVCDFormatter* GetSVCDFormatter() const noexcept { return svcdFormatter_.get(); }

private:
    std::unique_ptr<CSVCDFormatter> svcdFormatter_;
};

class SVCDFormatter final : public CDFormatter {
public:
    explicit SVCDFormatter(TesmarStatus* status) : CDFormatter(status) {}
    std::string GetDiscKindName() override;      // "SVCD"
    std::string GetMovieFolderName() override;   // "MPEG2"
    std::string GetControlFolderName() override; // "SVCD"
};

class VCDFormatter final : public CDFormatter {
public:
    explicit VCDFormatter(TesmarStatus* status) : CDFormatter(status) {}
    std::string GetDiscKindName() override;      // "VCD"
    std::string GetMovieFolderName() override;   // "MPEGAV"
    std::string GetControlFolderName() override; // "VCD"
};

} // namespace Image
