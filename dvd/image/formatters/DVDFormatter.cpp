// DVD-Video formatter: the folder sink's questions, session file estimates and the size table.
#include "dvd/image/formatters/DVDFormatter.h"

#include <cmath>
#include <iomanip>
#include <ostream>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/operations/SimpleAlert.h"
#include "dvd/planning/VolumeFolders.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

namespace Image {

namespace {

constexpr int32_t kDvdNotAFolderQuestion = -27315;
constexpr int32_t kDvdExistingFolderQuestion = -27316;
constexpr int32_t kDvdUserCancel = -19012;
constexpr double kDvdSessionBytesPerSector = 0.005;
constexpr uint32_t kDvdSessionBaseSectors = 8;

const TesmarMessage& DvdFormatterMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, code);
}

// Asks the question; Cancel throws "User cancel".
void ConfirmOrCancel(int32_t question) {
    TesmarSimpleAlert alert;
    if (!alert.Confirm(&DvdFormatterMessage(question), 0, 0, 0))
        ThrowTesmarMessage(DvdFormatterMessage(kDvdUserCancel));
}

} // namespace

void PrepareFolderSink(const std::string& outputPath, const std::string& volumeName) {
    // The folders the writing pass will make; a name leading out of outputPath is refused here.
    const std::string video = VolumeFolderPath(outputPath, volumeName, VolumeLayoutNames::kVideoFolder);
    const std::string audio = VolumeFolderPath(outputPath, volumeName, VolumeLayoutNames::kAudioFolder);

    if (!FileSpec(outputPath).Exists()) CreateFolderTree(outputPath);
    FileSpec folder(outputPath);
    if (!folder.IsFolder()) {
        ConfirmOrCancel(kDvdNotAFolderQuestion);
        const int32_t result = folder.Remove();
        if (result != 0) ThrowFileErrorForPath(result, outputPath);
        CreateFolderTree(outputPath);
    }

    FileSpec videoFolder(video);
    FileSpec audioFolder(audio);
    if (!videoFolder.Exists() && !audioFolder.Exists()) return;
    ConfirmOrCancel(kDvdExistingFolderQuestion);
    if (videoFolder.Exists()) RemoveTreeOf(videoFolder);
    if (audioFolder.Exists()) RemoveTreeOf(audioFolder);
}

uint32_t SessionFileSectors(uint64_t vobSectors) {
    return static_cast<uint32_t>(std::ceil(static_cast<double>(vobSectors) * kDvdSessionBytesPerSector)) +
           kDvdSessionBaseSectors;
}

void PrintSizeTable(std::ostream& out, const VolumeSizeTable& sizes) {
    out << '\n';
    out << "VMGM_IFO " << std::setw(19) << sizes.managerIfo << '\n';
    out << "VMGM_VOBS" << std::setw(19) << sizes.managerMenuVobs << '\n';
    for (std::size_t i = 0; i < sizes.titleSets.size(); ++i) {
        const VolumeSizeTable::TitleSet& set = sizes.titleSets[i];
        out << "VTS_IFO    " << std::setw(2) << i << std::setw(15) << set.ifo << '\n';
        out << "VTSM_VOBS  " << std::setw(2) << i << std::setw(15) << set.menuVobs << '\n';
        out << "VTS_TT_VOBS" << std::setw(2) << i << std::setw(15) << set.titleVobs << '\n';
    }
    out << "Total:    " << std::setw(18) << sizes.total << '\n';
    out << "Total+FS: " << std::setw(18) << sizes.totalWithFileSystem << '\n';
    out << '\n';
}

} // namespace Image
