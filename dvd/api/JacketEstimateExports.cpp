// The engine's exported C functions that set the disc's jacket picture and estimate the bytes a
// project takes on the disc.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/compilation/PGCSizeEstimate.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

using DR_UTILITIES::RunStatusFramed;

DR_API_EXPORT int32_t DR_SetJacketPicture(DR_Project handle, DR_String* picture) {
    DR_MediaFileInfo info{};
    // Each runs its own frame: the picture is imported only when the project does not hold it yet.
    if (!DR_HasTheMediaFileAdded(handle, picture, &info) && DR_GetLastError() == 0)
        (void)DR_AddMediaFile(handle, picture, &info, nullptr, 0);
    // A failed look-up or import keeps its own report: there is no picture to point at.
    if (DR_GetLastError() != 0) return DR_GetLastError();
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        DR_MediaStream named{};
        std::memcpy(named.name, info.name, sizeof named.name);
        const std::string entry = ExportSupport::EntryName(named);
        BasicSessionFileMgr manager(root, entry);
        DVDStream stream;
        manager.OpenStreamByIndex(info.firstStream, stream);
        StreamRefEditor jacket = root.GetJacket_P();
        jacket.SetSFRef(entry);
        jacket.SetStreamID(static_cast<int32_t>(stream.GetUniqueID()));
    });
}

DR_API_EXPORT int32_t DR_EstimateDR(DR_Project handle, uint64_t* bytes) {
    return RunStatusFramed([&] {
        if (bytes == nullptr) throw std::invalid_argument("no place for the estimate");
        DREditor& root = ExportSupport::RootOf(handle);
        uint64_t sectors = 0;
        PGCArray chains = root.GetPGCArray();
        for (uint32_t i = 0; i < chains.GetCount(); ++i) {
            PGCEditor pgc = chains.GetAt(i);
            // Each chain's estimate is taken as a 32-bit count of sectors.
            sectors += uint32_t(PGCSizeEstimate::EstimatePGCSectors(pgc));
        }
        const uint64_t sectorBytes =
            root.GetProjectType() == 0 ? PGCSizeEstimate::kDVDSectorBytes : PGCSizeEstimate::kCDSectorBytes;
        *bytes = sectors * sectorBytes;
        // Its own frame: a failure there is this export's answer.
        *bytes += DR_ROMEstimate(handle);
    });
}
