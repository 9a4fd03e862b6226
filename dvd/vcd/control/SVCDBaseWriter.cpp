// The control-file writers' shared file output.
#include "dvd/vcd/control/SVCDBaseWriter.h"

#include <ostream>
#include <sstream>

#include "dvd/files/FileError.h"
#include "dvd/model/DREditor.h"
#include "dvd/platform/io/FileStreams.h"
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
    // A file that cannot be opened or written raises FileError naming it, so that a control file the
    // disc needs never silently misses from the volume folder.
    try {
        if (emptyFirst) {
            universal_file_rt_stream created(path.c_str(), kFileStreamWrite | kFileStreamTruncate);
        }
        universal_file_rt_stream out(
            path.c_str(), kFileStreamWrite | (emptyFirst ? kFileStreamAppend : kFileStreamTruncate));
        uint32_t written = 0;
        const int32_t rc = out.Write(data.data(), static_cast<uint32_t>(data.size()), &written);
        if (rc != 0 || written != data.size()) ThrowFileErrorForPath(rc != 0 ? rc : kWriterFileError, path);
    } catch (const FileError&) {
        throw;
    } catch (const KV_X& error) {
        ThrowFileErrorForPath(error.GetError(), path);
    }
}

std::string SVCDBaseWriter::NameForKind(const char* svcdName, const char* vcdName) const {
    return plan->IsSVCD() ? svcdName : vcdName;
}
