// Video encoder stream objects: duration before and after the encode, output size estimate, the
// session folder's room check, thumbnails and encoder parameter copies.
#include "dvd/streams/MPVEncoderStream.h"

#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/files/PathText.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/stream/StreamFileSchemas.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/streams/Sources.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Characters of the stream name kept in the probe file's name.
constexpr size_t kProbeNameLength = 27;
// The size read back differs from the size set.
constexpr int32_t kProbeSizeMismatch = -19027;
constexpr int32_t kThumbFileMissing = -19019;

} // namespace

MPVEncoderStream::MPVEncoderStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                                   const StreamDataMaker& maker)
    : MPEGVideoStreamAVTree(session, uniqueID, maker) {}

MPVEncoderStream::~MPVEncoderStream() = default;

DVDBaseStream* MPVEncoderStream::Clone() const {
    return new MPVEncoderStream(*this);
}

// A proxy takes the source-list branch even when it has a source file. The result also feeds
// GetEstimatedFileSize, so an error raised here reaches that caller too.
double MPVEncoderStream::GetDuration() {
    if (HasSourceFile() && !IsProxy()) {
        OpenNavigation();
        RequireContainers();
        // The sort key of the last sequence entry counts fields, so turning it into seconds needs
        // the video format.
        return FieldsToSeconds(seqs_->Last()->sort.key, GetVideoFormat());
    }
    const SourceList* sources = GetSourceList();
    return sources != nullptr ? sources->GetTotalDuration() : 0.0;
}

uint64_t MPVEncoderStream::GetEstimatedFileSize() {
    // With 60 seconds this gives 614400 + 10485760 = 11100160 bytes; a zero duration still gives
    // 10485760.
    const double bytes = GetDuration() * 10240.0 + 10485760.0;
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends as
    // 0.
    if (!(bytes > 0.0)) return 0;
    // As a double the literal rounds to 2^64, the first value uint64_t cannot hold; converting it
    // or anything larger would be undefined.
    if (bytes >= 18446744073709551615.0) return UINT64_MAX;
    return uint64_t(bytes);
}

// Both the output stream and the end position are left untouched, which is why the parameters have
// no names.
void MPVEncoderStream::WriteRange(rt_stream&, double, double&) {
    OpenNavigation();
    GetNavigationParams();
    Stream::MPVEPARAMEditor params;
    GetStreamFile().GetMPEGVideoParams(params);
    RequireContainers();
    if (!HasNavigationData()) ThrowDVDErr(-20400);
    HasAuxiliaryFile();
    ThrowDVDErr(kStreamNotSupported);
}

bool MPVEncoderStream::CreateTempFile() {
    FileSpec probe;
    bool created = false;
    try {
        std::string name = DotsToUnderscores(GetStreamInfo().GetName());
        // Separators would lead the probe into another folder.
        for (char& c : name)
            if (c == '\\' || c == '/' || c == ':') c = '_';
        // The cut comes before the extension is added, so ".tmp" survives: at most 27 + 4 = 31
        // characters.
        if (name.size() > kProbeNameLength) name.resize(kProbeNameLength);
        name += ".tmp";
        probe = FileSpec(JoinPath(GetSessionFolderSpec().GetPath(), name));
        // An existing file of that name belongs to someone else: never open, resize or remove it.
        if (probe.Exists()) return false;
        probe.CreateFile();
        // Set only once the file has been made, so the handler below never removes a file this
        // call did not create.
        created = true;
        const uint64_t size = GetEstimatedFileSize();
        universal_file_rt_stream file(&probe, kFileStreamRead | kFileStreamWrite);
        if (file.GetError() != 0) throw KV_X(kDomainDVD, file.GetError());
        if (const int32_t rc = file.SetSize(int64_t(size))) throw KV_X(kDomainDVD, rc);
        int64_t back = 0;
        if (const int32_t rc = file.GetSize(&back)) throw KV_X(kDomainDVD, rc);
        // A resize that reports success but leaves another length counts as failure; like the
        // other codes thrown here, this one ends as a plain false.
        if (uint64_t(back) != size) throw KV_X(kDomainOS, kProbeSizeMismatch);
        created = false;
        return file.RemoveFile() == 0;
    } catch (...) {
        // Unwinding has already destroyed the stream object, so the removal goes through the
        // FileSpec declared outside the try block.
        if (created) {
            try {
                probe.Remove();
            } catch (...) {
            }
        }
        return false;
    }
}

FileSpec MPVEncoderStream::GetThumbFile() {
    if (!HasThumbFile()) ThrowDVDErr(kThumbFileMissing);
    return MPEGVideoStreamAVTree::GetThumbFile();
}

bool MPVEncoderStream::AreThumbsEncoded() {
    if (!HasThumbFile()) return false;
    auto* params = dynamic_cast<Stream::MPVEPARAMEditor*>(&GetEncoderParams());
    if (params == nullptr) ThrowKVErr(kErrOutOfMemory);
    return params->GetTHUMBSENCODED();
}

void MPVEncoderStream::CopyEncoderParams(const EditorBase& streamFile) {
    auto* params = dynamic_cast<Stream::MPVEPARAMEditor*>(&GetEncoderParams());
    if (params == nullptr) ThrowKVErr(kErrOutOfMemory);
    Stream::MPVSTATICITEMEditor mine;
    // Leaving here, before the target is opened, means no empty item is created in it.
    if (!params->GetFirstStaticItem(mine, false)) return;
    Stream::StreamFileEditor target(streamFile.GetLocator());
    Stream::MPVEPARAMEditor theirs;
    target.GetMPEGVideoParams(theirs);
    Stream::MPVSTATICITEMEditor item;
    // Passing true creates the item when the target has none, so the setters below have a node to
    // write to.
    theirs.GetFirstStaticItem(item, true);
    Stream::MPVSEditor settings;
    mine.GetMPVSTATICENTRY(settings);
    item.SetMPVSTATICENTRY(settings);
    item.SetPASSSTYLE(mine.GetPASSSTYLE());
    item.SetSEGMENT(mine.GetSEGMENT());
}
