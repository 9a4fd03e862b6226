// The control-file writers' shared file output and the least bodies of the eight writers.
#include "dvd/vcd/control/SVCDBaseWriter.h"

#include <ostream>
#include <sstream>

#include "dvd/model/DREditor.h"
#include "dvd/platform/streams/FileStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// The engine's code for a file that could not be written.
constexpr int32_t kWriterFileError = -19013;

} // namespace

SVCDBaseWriter::~SVCDBaseWriter() = default;

void SVCDBaseWriter::WriteFileAt(const std::string& path, bool emptyFirst) {
    std::ostringstream bytes;
    WriteTo(bytes);
    const std::string data = bytes.str();
    // Opening failures raise the file layer's KV_X; a short or failed write is raised here, so that a
    // control file the disc needs never silently misses from the volume folder.
    if (emptyFirst) {
        universal_file_rt_stream created(path.c_str(), kFileStreamWrite | kFileStreamTruncate);
    }
    universal_file_rt_stream out(path.c_str(),
                                 kFileStreamWrite | (emptyFirst ? kFileStreamAppend : kFileStreamTruncate));
    uint32_t written = 0;
    const int32_t rc = out.Write(data.data(), static_cast<uint32_t>(data.size()), &written);
    if (rc != 0 || written != data.size()) ThrowDVDErr(rc != 0 ? rc : kWriterFileError);
}

std::string SVCDBaseWriter::NameForKind(const char* svcdName, const char* vcdName) const {
    return plan->IsSVCD() ? svcdName : vcdName;
}

// ---- Least bodies: no content until the file's own writer builds it.

#define SVCD_CONTENTLESS(Writer, svcdName, vcdName, emptyFirst)                                              \
    void Writer::Prepare() {}                                                                                \
    void Writer::WriteTo(std::ostream&) {}                                                                   \
    void Writer::Write() {                                                                                   \
        WriteFileAt(plan->GetControlFilePath(NameForKind(svcdName, vcdName)), emptyFirst);                   \
    }                                                                                                        \
    uint32_t Writer::GetSize() {                                                                             \
        return 0;                                                                                            \
    }

SVCD_CONTENTLESS(SVCDInfoWriter, "INFO.SVD", "INFO.VCD", false)
SVCD_CONTENTLESS(SVCDEntriesWriter, "ENTRIES.SVD", "ENTRIES.VCD", false)
SVCD_CONTENTLESS(SVCDLotWriter, "LOT.SVD", "LOT.VCD", false)
SVCD_CONTENTLESS(SVCDPSDWriter, "PSD.SVD", "PSD.VCD", true)
SVCD_CONTENTLESS(SVCDSearchWriter, "SEARCH.DAT", "SEARCH.DAT", false)
SVCD_CONTENTLESS(SVCDTracksWriter, "TRACKS.SVD", "TRACKS.SVD", false)

#undef SVCD_CONTENTLESS

void SVCDLotXWriter::Write() {
    WriteFileAt(plan->GetExtFilePath("LOT_X.VCD"), false);
}

void SVCDPSDXWriter::Write() {
    WriteFileAt(plan->GetExtFilePath("PSD_X.VCD"), true);
}

void SVCDSearchWriter::PrepareScanPoints(const std::vector<uint32_t>&) {}
