// The value handles through which the engine reaches streams and sessions: DVDStream owns one stream
// object (copies clone it), DVDSession shares one session object.
#include "dvd/streams/DVDStream.h"

#include "dvd/files/FileRef.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/SubpictureStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {
// A clone of the object, null for null; a clone that yields nothing throws 'KVer' 1.
DVDBaseStream* CloneStreamObject(const DVDBaseStream* stream) {
    // Copying an empty handle is legal and gives another empty handle, so null passes through here
    // instead of counting as a failed clone.
    if (stream == nullptr) return nullptr;
    DVDBaseStream* copy = stream->Clone();
    // Without this check a failed clone would look just like a copy of an empty handle, and the
    // loss would surface later as a "not initialized" error far from its cause.
    if (copy == nullptr) ThrowKVErr(1);
    return copy;
}
} // namespace

// ---- DVDStream

DVDStream::DVDStream(const DVDStream& other) : stream_(CloneStreamObject(other.stream_)) {}

DVDStream& DVDStream::operator=(const DVDStream& other) {
    // Needed because the next step deletes the own object: on self-assignment that would also be
    // the object to clone.
    if (this == &other) return *this;
    // The old object goes before the new one is cloned, so the two do not exist side by side. The
    // price is that a throwing clone leaves this handle empty, with its former stream gone.
    Reset();
    stream_ = CloneStreamObject(other.stream_);
    return *this;
}

// Takes over the other handle's object without cloning, so unlike copy assignment it cannot fail
// for want of a clone. Afterwards the source handle is empty and its checked operations throw.
DVDStream& DVDStream::operator=(DVDStream&& other) noexcept {
    if (this != &other) {
        // For a moment both handles point to the same object. The source has to be cleared right
        // after, or both destructors would delete it.
        Reset(other.stream_);
        other.stream_ = nullptr;
    }
    return *this;
}

DVDStream::~DVDStream() {
    // Deleting null does nothing, so empty and moved-from handles need no test here.
    delete stream_;
}

// Must not be given the object the handle already holds: it would be deleted as the old one while
// stream_ still pointed to it.
void DVDStream::Reset(DVDBaseStream* stream) noexcept {
    // The new pointer is in place before the old object's destructor runs, so code reached from
    // that destructor through this handle does not meet a half-deleted object.
    DVDBaseStream* old = stream_;
    stream_ = stream;
    delete old;
}

// The gate through which the forwarding methods reach the stream. It is const yet returns a
// mutable reference, because a const handle fixes the pointer and not the object behind it; const
// methods of the handle may therefore call non-const methods of the stream.
DVDBaseStream& DVDStream::Checked() const {
    if (stream_ == nullptr) ThrowStreamMessage(kStreamWrapperEmpty);
    return *stream_;
}

const VideoAccessUnit* DVDStream::GetCurrentAccessUnit() {
    return Checked().GetCurrentAccessUnit();
}
bool DVDStream::SeekToTimeEx(double seconds, double& reachedSeconds) {
    return Checked().SeekToTimeEx(seconds, reachedSeconds);
}
// Answers for an empty handle instead of throwing, as GetStartTime and GetStreamInfo do. The
// matching setters go through Checked and do throw.
std::string DVDStream::GetName() const {
    return stream_ != nullptr ? stream_->GetName() : std::string();
}
void DVDStream::SetName(const std::string& name) {
    Checked().SetName(name);
}
double DVDStream::GetStartTime() const {
    return stream_ != nullptr ? stream_->GetStartTime() : 0.0;
}
void DVDStream::SetStartTime(double seconds) {
    Checked().SetStartTime(seconds);
}
uint32_t DVDStream::GetStreamMajorType() const {
    return Checked().GetStreamMajorType();
}
uint32_t DVDStream::GetStreamClassType() const {
    return Checked().GetStreamClassType();
}
uint32_t DVDStream::GetStreamFileType() const {
    return Checked().GetStreamFileType();
}
double DVDStream::GetDuration() const {
    return Checked().GetDuration();
}
uint32_t DVDStream::GetUniqueID() const {
    return Checked().GetUniqueID();
}
uint32_t DVDStream::GetDecoderIDOffset() const {
    return Checked().GetDecoderIDOffset();
}
uint64_t DVDStream::GetSize(bool withOverhead) const {
    return Checked().GetSize(withOverhead);
}
bool DVDStream::SeekToTime(double seconds) {
    return Checked().SeekToTime(seconds);
}
bool DVDStream::NextAccessUnit() {
    return Checked().NextAccessUnit();
}
bool DVDStream::PrevAccessUnit() {
    return Checked().PrevAccessUnit();
}
bool DVDStream::NextGOP() {
    return Checked().NextGOP();
}
bool DVDStream::PrevGOP() {
    return Checked().PrevGOP();
}
const VideoAccessUnit* DVDStream::GetCurrentGOP() {
    return Checked().GetCurrentGOP();
}
int64_t DVDStream::ReadData(void* buffer, int64_t length, int64_t position) {
    return Checked().ReadData(buffer, length, position);
}
void DVDStream::BuildNavigation(DVDProgressProc progress, void* userValue) {
    Checked().BuildNavigation(progress, userValue);
}
// endSeconds is passed on by reference, so the stream object can change the caller's variable;
// startSeconds goes by value.
void DVDStream::WriteRange(rt_stream& out, double startSeconds, double& endSeconds) {
    Checked().WriteRange(out, startSeconds, endSeconds);
}
bool DVDStream::HasSourceFile() const {
    return Checked().HasSourceFile();
}
bool DVDStream::IsDataAvailable() const {
    return Checked().IsDataAvailable();
}
bool DVDStream::IsProxy() const {
    return Checked().IsProxy();
}
void DVDStream::Close() {
    Checked().Close();
}
void DVDStream::SaveSession() {
    Checked().SaveSession();
}
void DVDStream::SetLine21Data(int32_t field1Value, const std::string& field1Path, double field1Start,
                              int32_t field2Value, const std::string& field2Path, double field2Start) {
    Checked().SetLine21Data(field1Value, field1Path, field1Start, field2Value, field2Path, field2Start);
}
uint64_t DVDStream::GetSizeBetween(double startSeconds, double endSeconds, bool wholeUnits) const {
    return Checked().GetSizeBetween(startSeconds, endSeconds, wholeUnits);
}
void DVDStream::PrepareData(int64_t value) {
    Checked().PrepareData(value);
}
EditorBase& DVDStream::GetEncoderParams() {
    return Checked().GetEncoderParams();
}
void DVDStream::SetSourcePixmap(PIPixmap* pixmap, int32_t top, int32_t left, int32_t height, int32_t width) {
    // Only subpicture streams (and the subtitle streams built on them) take a source pixmap.
    auto* subpicture = dynamic_cast<SPUStream*>(&Checked());
    // Checked has already thrown for an empty handle, so a null result of the cast means a stream
    // of another kind. The reference form of the cast would raise std::bad_cast here instead of
    // the engine's own error.
    if (subpicture == nullptr) ThrowDVDErr(kStreamNotSupported);
    subpicture->SetSourcePixmap(pixmap, top, left, height, width);
}
void DVDStream::EncodeSubpicture(const FileSpec& output, DVDEncodeProgressProc progress, void* userValue) {
    Checked().EncodeSubpicture(output, progress, userValue);
}
bool DVDStream::IsVideo() const {
    return Checked().IsVideo();
}
bool DVDStream::IsAudio() const {
    return Checked().IsAudio();
}
bool DVDStream::IsVideoOrStill() const {
    return Checked().IsVideoOrStill();
}
std::string DVDStream::GetDataPath() const {
    return Checked().GetDataPath();
}
bool DVDStream::DataFileExists(int32_t resolveFlags) const {
    return Checked().DataFileExists(resolveFlags);
}
// Forwards to ResolveDataFile, a different name from the handle's method. The flags go through
// unchanged, so whether the user may be asked is the caller's choice here, unlike in
// OpenSystemStreamParts.
FileSpec DVDStream::GetDataFileSpec(int32_t resolveFlags) const {
    return Checked().ResolveDataFile(resolveFlags);
}
void DVDStream::OpenSystemStreamParts(multi_rt_stream& joined) const {
    // The check comes first and its result is kept, so an empty handle throws before `joined` has
    // been touched.
    DVDBaseStream& object = Checked();
    Stream::SystemStreamPartArray parts = object.GetStreamFile().GetSystemStreamParts();
    // Fetched once before the loop, since the references of the parts are all resolved against
    // this one folder.
    const FileSpec folder = object.GetSessionFolderSpec();
    const uint32_t count = parts.GetChildCount();
    // The order of the parts is the order of the joined bytes, so the loop must run upwards. With
    // no parts it adds nothing and returns normally.
    for (uint32_t i = 0; i < count; ++i) {
        Stream::SystemStreamPartEditor part = parts.GetAt(i);
        FileRef reference;
        part.GetFile(reference);
        FileSpec resolved;
        // Masking out the interactive bit keeps the other default flags as they are. It is what
        // lets this run where no dialog may appear.
        reference.ResolveFrom(resolved, folder, GetDefaultResolveFlags() & ~kResolveInteractive, nullptr);
        // AddFile takes the end through a pointer, hence a local variable made anew for each part,
        // so that a value changed by one call cannot reach the next part.
        int64_t to = int64_t(part.GetTo());
        const int32_t result = joined.AddFile(resolved.GetPath().c_str(), int64_t(part.GetFrom()), &to);
        // The code returned by AddFile becomes the exception's code, and the text is asked of
        // `joined` at once, while its last failure is still this one. Parts added earlier are not
        // taken back, so a caller that catches this should not read `joined` as complete.
        if (result != 0) throw KV_X(kDomainKV, result, joined.GetOpenFailure());
    }
}
void DVDStream::SetAUInfoSize(uint32_t size) {
    Checked().SetAUInfoSize(size);
}
void DVDStream::SetAudioFormat(uint32_t sampleRate, uint32_t sampleSize, uint32_t channels,
                               uint64_t fileOffset, uint32_t tcFormat, double startSeconds) {
    Checked().SetAudioFormat(sampleRate, sampleSize, channels, fileOffset, tcFormat, startSeconds);
}
void DVDStream::UpdateFromSource(const FileSpec& spec) {
    Checked().UpdateFromSource(spec);
}
FileSpec DVDStream::GetSessionFileSpec() const {
    return Checked().GetSessionFileSpec();
}
bool DVDStream::GetChapterPointAtTime(double seconds, DVDChapterPoint& out) {
    return Checked().GetChapterPointAtTime(seconds, out);
}
bool DVDStream::GetNextChapterPoint(DVDChapterPoint& inOut) {
    return Checked().GetNextChapterPoint(inOut);
}
void DVDStream::AddChapterPoint(const DVDChapterPoint& point) {
    Checked().AddChapterPoint(point);
}
void DVDStream::RemoveChapterPoint(double seconds) {
    Checked().RemoveChapterPoint(seconds);
}
uint32_t DVDStream::GetChapterPointCount() const {
    return Checked().GetChapterPointCount();
}
void DVDStream::CopyEncoderParams(const EditorBase& params) {
    Checked().CopyEncoderParams(params);
}
bool DVDStream::HasFrameCacheRef(uint32_t frame) const {
    return Checked().HasFrameCacheRef(frame);
}
std::string DVDStream::GetFrameCacheID(uint32_t frame) const {
    return Checked().GetFrameCacheID(frame);
}
void DVDStream::SetFrameCacheID(uint32_t frame, const std::string& id) {
    Checked().SetFrameCacheID(frame, id);
}
std::string DVDStream::GetThumbCacheID(uint32_t frame) const {
    return Checked().GetThumbCacheID(frame);
}
void DVDStream::SetThumbCacheID(uint32_t frame, const std::string& id) {
    Checked().SetThumbCacheID(frame, id);
}
// Returned by value: the caller gets an editor object of its own, and an unbound one for an empty
// handle, so callers that cannot rule out an empty handle must expect that.
Stream::StreamInfoEditor DVDStream::GetStreamInfo() const {
    return stream_ != nullptr ? stream_->GetStreamInfo() : Stream::StreamInfoEditor();
}

// ---- DVDSession

DVDSession::DVDSession(const Stream::SessionFileEditor& summary, const FileSpec& projectFile)
    : session_(new DVDBaseSession(summary, projectFile)) {
    if (!session_) ThrowStreamMessage(kSessionWrapperEmpty);
}

DVDSession::DVDSession() noexcept = default;
DVDSession::DVDSession(const CountedPtr<DVDBaseSession>& session) noexcept : session_(session) {}
DVDSession::DVDSession(const DVDSession& other) noexcept = default;
DVDSession& DVDSession::operator=(const DVDSession& other) noexcept = default;
DVDSession::~DVDSession() = default;

// As with the stream handle, constness covers the holder and not the session. This is why Save,
// Open, AddStream and other changing operations can be const members here.
DVDBaseSession& DVDSession::Checked() const {
    if (!session_) ThrowStreamMessage(kSessionWrapperEmpty);
    return *session_;
}

bool DVDSession::IsReadOnly() const {
    return Checked().IsReadOnly();
}
// The four queries from here to GetSessionFileSpec answer without a session, so code can list or
// count the streams of an empty handle with no test of its own.
Stream::StreamFileArray DVDSession::GetStreamFiles() const {
    return session_ ? session_->GetStreamFiles() : Stream::StreamFileArray();
}
uint32_t DVDSession::GetStreamCount() const {
    return session_ ? session_->GetStreamCount() : 0;
}
Stream::SessionFileEditor DVDSession::GetSessionFile() const {
    return session_ ? session_->GetSessionFile() : Stream::SessionFileEditor();
}
FileSpec DVDSession::GetSessionFileSpec() const {
    return session_ ? session_->GetSessionFileSpec() : FileSpec();
}
// The session is given its own counted holder as the first argument, which a member function could
// not derive from its bare `this`. AddStream and the two import methods do the same.
void DVDSession::GetStreamByUniqueID(uint32_t uniqueID, DVDStream& out) const {
    Checked().GetStreamByUniqueID(session_, uniqueID, out);
}
bool DVDSession::HasStream(uint32_t uniqueID) const {
    return Checked().HasStream(uniqueID);
}
void DVDSession::Save() const {
    Checked().Save();
}
// Handles copied from one another share the session, so marking it modified, saving it or opening
// another file through one of them is seen through the others.
void DVDSession::MarkModified() const {
    Checked().MarkModified();
}
void DVDSession::AddStream(uint32_t streamFileType, uint32_t classType, DVDStream& out) const {
    Checked().AddStream(session_, streamFileType, classType, out);
}
void DVDSession::ImportFile(const FileSpec& media, uint32_t streamFileType, uint32_t classType,
                            std::vector<DVDStream>& out, const Tickler& tickler) const {
    Checked().ImportFile(session_, media, streamFileType, classType, out, tickler);
}
void DVDSession::ImportFromStreamInfo(const FileSpec& media,
                                      const std::vector<Stream::StreamInfoEditor>& descriptions,
                                      std::vector<DVDStream>& out, const Tickler& tickler) const {
    Checked().ImportFromStreamInfo(session_, media, descriptions, out, tickler);
}
bool DVDSession::IsNew() const {
    return Checked().IsNew();
}
void DVDSession::Open(const FileSpec& file) const {
    Checked().Open(file);
}
void DVDSession::SyncSummary() const {
    Checked().SyncSummary();
}
void DVDSession::SetProjectFile(const FileSpec& projectFile) const {
    Checked().SetProjectFile(projectFile);
}

// Goes through the stream files by index, fetches the stream for the unique ID of each, and stops
// at the first whose source has changed. A session that lists no stream files gives true.
bool DescribesItsSources(const DVDSession& session) {
    Stream::StreamFileArray files = session.GetStreamFiles();
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        // Made inside the loop so that the stream object is deleted at the end of each turn
        // instead of staying until the whole session has been checked.
        DVDStream stream;
        session.GetStreamByUniqueID(files.GetAt(i).GetUniqueID(), stream);
        // The order of the tests matters: HasSourceFile throws on an empty handle, so the null
        // test has to come first. A stream without a source file has nothing to compare and does
        // not make the session stale.
        if (stream.Get() != nullptr && stream.HasSourceFile() && stream.Get()->IsSourceModified())
            return false;
    }
    return true;
}
