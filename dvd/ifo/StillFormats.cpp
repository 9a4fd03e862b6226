// Still formats and blank still streams.
#include "dvd/ifo/StillFormats.h"

#include <new>
#include <ostream>
#include <sstream>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Error code of a stream that failed to open without a code of its own.
constexpr int32_t kStillFormatsOpenFailed = -19016;
// File kind of an imported media file.
constexpr uint32_t kStillFormatsMediaFile = 2;

// Opens stream `index` into `stream`; 0, or the error code of the failure.
int32_t StillFormatsOpenAt(BasicSessionFileMgr& files, uint32_t index, DVDStream& stream) {
    // Failures become codes here so that the search in FindOrCreateBlankStill can pass over one
    // bad stream and go on.
    try {
        files.OpenStreamByIndex(index, stream);
        return 0;
    } catch (const KV_X& error) {
        // A code of 0 would read as success to the caller, so an error without a code gets the
        // general one.
        return error.GetError() != 0 ? error.GetError() : kStillFormatsOpenFailed;
    } catch (...) {
        return kStillFormatsOpenFailed;
    }
}

} // namespace

StillEncoder::~StillEncoder() = default;

// Joins the parts without separators: type 1, aspect 1, system 2, 720 by 480 gives
// "mp24x3NTSC720x480". A value outside the listed ones adds nothing, while the size is always
// written.
void StillFormatText(std::ostream& out, const StillFormat& format) {
    if (format.mpegType == 0) out << "mp1";
    if (format.mpegType == 1) out << "mp2";
    if (format.aspectRatio == 0) out << "1x1";
    if (format.aspectRatio == 1) out << "4x3";
    if (format.aspectRatio == 2) out << "16x9";
    if (format.tvSystem == 1) out << "PAL";
    if (format.tvSystem == 2) out << "NTSC";
    out << format.width << 'x' << format.height;
}

std::string StillFormatText(const StillFormat& format) {
    std::ostringstream out;
    StillFormatText(out, format);
    return out.str();
}

// Right and bottom edges serve as width and height, which holds for a frame that starts at 0,0.
StillFormat StillFormatOfStream(const DVDStream& stream) {
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    StillFormat format;
    format.mpegType = static_cast<int32_t>(info.GetCompression());
    format.tvSystem = static_cast<int32_t>(info.GetTVSystem());
    format.width = static_cast<uint16_t>(info.GetFrameRight());
    format.height = static_cast<uint16_t>(info.GetFrameBottom());
    format.aspectRatio = static_cast<int32_t>(info.GetAspectRatio());
    return format;
}

std::unique_ptr<BasicSessionFileMgr> OpenDummySessionFiles(DREditor& project) {
    return std::make_unique<BasicSessionFileMgr>(project.GetOrAddSessionFile("dummy"));
}

// Only std::bad_alloc becomes null; other exceptions pass through.
std::unique_ptr<WinPIPixmap> CreateStillPixmap(uint16_t width, uint16_t height) {
    try {
        return std::make_unique<WinPIPixmap>(width, height, 32);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Reuses a stream of the same format or encodes and imports a new one. The name is set at once,
// but streamID only on success.
void FindOrCreateBlankStill(std::string& name, uint32_t& streamID, const StillFormat& format,
                            DREditor& project, StillEncoder& encoder) {
    name = "dummy";
    std::unique_ptr<BasicSessionFileMgr> files = OpenDummySessionFiles(project);
    const uint32_t count = files->GetStreamCount();
    for (uint32_t i = 0; i < count; ++i) {
        DVDStream stream;
        if (StillFormatsOpenAt(*files, i, stream) != 0) continue;
        // The emptiness test comes first, so the format is read only from a stream with content.
        if (!stream.IsEmpty() && StillFormatOfStream(stream) == format) {
            streamID = stream.GetUniqueID();
            return;
        }
    }

    StillEncodeSettings settings;
    settings.videoMode = format.tvSystem;
    settings.aspect = format.aspectRatio;
    settings.format = format.mpegType;
    settings.width = format.width;
    settings.height = format.height;
    settings.progressive = project.GetProjectType() == static_cast<eProjectType>(2);
    settings.quality = 1;
    std::unique_ptr<WinPIPixmap> picture = CreateStillPixmap(format.width, format.height);
    // Ends the call before any folder or file has been touched.
    if (!picture) throw std::bad_alloc();

    // A project made without imported video has no "Video" folder yet: the encoder writes into it.
    FileSpec folder = project.GetProjectFolder().GetChild("Video");
    if (!folder.Exists()) folder.CreateFolder();
    FileSpec file = folder.GetChild(StillFormatText(format) + ".mpg");
    // A file can be left here without a matching stream, for example after a failed import; it is
    // removed before the encoder writes the same name.
    if (file.Exists()) file.Remove();
    encoder.EncodeFile(file, settings, *picture);

    std::vector<DVDStream> made;
    // The import goes into the session that was searched above, so a later call for this format
    // can find the stream there.
    files->GetSession().ImportFile(file, kStillFormatsMediaFile,
                                   static_cast<uint32_t>(Stream::eStreamClassStillMPEG), made, Tickler());
    // An import can return without a stream, and front() on an empty vector is undefined.
    if (made.empty()) ThrowDVDErr(-19803);
    streamID = made.front().GetUniqueID();
}
