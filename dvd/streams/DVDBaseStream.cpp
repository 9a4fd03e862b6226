// The stream object base: one stream record of a session file, its shared per-stream state, and the
// default answers of every stream operation.
#include "dvd/streams/DVDBaseStream.h"

#include "dvd/files/PathText.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

// ---- DVDStreamData

DVDStreamData::~DVDStreamData() = default;

// Stream objects of one ID read their record through this single editor, so one assignment here
// moves them all to the new record at once.
void DVDStreamData::Rebind(const Stream::StreamFileEditor& file) {
    streamFile = file;
}

// Start and stop share one stamp in the shared data, so a second start before the stop replaces
// the first.
void DVDStreamData::StartTiming() {
    startStamp = GetMicroseconds();
}

void DVDStreamData::StopTiming() {
    // The sum keeps the low 32 bits: a start at 1,000,000 and a stop at 1,250,000 add 250,000, and
    // the total wraps to 0 after 2^32 microseconds, about 71.6 minutes.
    navigationTime += static_cast<uint32_t>(GetMicroseconds() - startStamp);
}

StreamDataMaker::~StreamDataMaker() = default;

// The constructor of DVDBaseStream puts the raw pointer straight into a CountedPtr, which then
// owns it. A maker that answers null ends in an error there, before anything is registered.
DVDBaseStreamData* StreamDataMaker::Make() const {
    return new DVDBaseStreamData();
}

// ---- Construction

DVDBaseStream::DVDBaseStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                             const StreamDataMaker& maker)
    : uniqueID_(uniqueID), session_(session) {
    if (!session_) ThrowStreamMessage(kSessionWrapperEmpty);
    // Data already registered for the ID is joined as it is, and the maker is not called. Two
    // objects of one stream therefore share the cached data file, its date and the record editor.
    data_ = session_->GetStreamData(uniqueID);
    if (!data_) {
        CountedPtr<DVDStreamData> made(maker.Make());
        if (!made) ThrowKVErr(1);
        Stream::StreamFileEditor file;
        // The result is not tested: for an unknown ID the editor stays unbound, the data is
        // registered all the same, and GetStreamInfo answers with an unbound editor until a Rebind
        // supplies a record.
        session_->FindStreamFile(uniqueID, file);
        made->Rebind(file);
        session_->SetStreamData(uniqueID, made);
        data_ = made;
    }
    // Counted last, after every step that can throw, because the destructor that takes the count
    // back does not run for an object whose constructor failed.
    ++data_->openCount;
}

// Position and the navigation flag are left out on purpose of the member defaults: the copy starts
// at 0 and closed even when the source object is open.
DVDBaseStream::DVDBaseStream(const DVDBaseStream& other)
    : uniqueID_(other.uniqueID_), session_(other.session_), data_(other.data_) {
    // The cast is needed because GetStreamInfo re-attaches a member and so cannot be const; the
    // copy takes the freshly attached editor.
    streamInfo_ = const_cast<DVDBaseStream&>(other).GetStreamInfo();
    if (data_) ++data_->openCount;
}

DVDBaseStream::~DVDBaseStream() {
    // The test for zero keeps the unsigned count from wrapping to 4294967295.
    if (data_ && data_->openCount > 0) --data_->openCount;
    try {
        // In a destructor virtual calls stop at this class, so this runs the base CloseData and
        // CloseNavigation. Data that a derived class opened has to be released in that class's own
        // destructor.
        Close();
    } catch (...) {
        // A destructor never throws: whatever Close reports is dropped.
    }
}

DVDBaseStream* DVDBaseStream::Clone() const {
    return new DVDBaseStream(*this);
}

// ---- Access to records

void DVDBaseStream::LoadSession() {
    session_->Load();
}

// Null when the registered data is of another kind. Callers test for it and then work without the
// cache, resolving the file or reading its date each time.
DVDBaseStreamData* DVDBaseStream::GetBaseData() const noexcept {
    return dynamic_cast<DVDBaseStreamData*>(data_.Get());
}

void DVDBaseStream::MarkSessionModified() {
    session_->MarkModified();
}

Stream::StreamFileEditor& DVDBaseStream::GetStreamFile() {
    return data_->streamFile;
}

// The editor is attached anew on every call because a load can rebind the shared record between
// two calls. The returned reference is to a member, so a later call changes what an earlier
// reference views.
Stream::StreamInfoEditor& DVDBaseStream::GetStreamInfo() {
    Stream::StreamFileEditor& file = GetStreamFile();
    if (file.IsValid()) {
        file.GetStreamInfo(streamInfo_);
    } else {
        // Reset, so that the editor does not go on viewing a record the stream no longer has.
        streamInfo_ = Stream::StreamInfoEditor();
    }
    return streamInfo_;
}

std::string DVDBaseStream::GetName() {
    return GetStreamInfo().GetName();
}

// The load comes first because, until then, the record in view may be the summary's. After it the
// shared editor is bound to the loaded record, and GetStreamInfo must be called afterwards to pick
// that up. The other setters keep the same order.
void DVDBaseStream::SetName(const std::string& name) {
    LoadSession();
    GetStreamInfo().SetName(name);
}

double DVDBaseStream::GetStartTime() {
    return GetStreamInfo().GetStartTime();
}

void DVDBaseStream::SetStartTime(double seconds) {
    LoadSession();
    GetStreamInfo().SetStartTime(seconds);
}

uint32_t DVDBaseStream::GetDecoderIDOffset() {
    return GetStreamInfo().GetDecoderIDOffset();
}

uint32_t DVDBaseStream::GetStreamFileType() {
    return static_cast<uint32_t>(GetStreamInfo().GetStreamFileType());
}

uint32_t DVDBaseStream::GetStreamClassType() {
    return static_cast<uint32_t>(GetStreamInfo().GetStreamClassType());
}

uint32_t DVDBaseStream::GetStreamMajorType() {
    return Stream::StreamMajorType(GetStreamClassType());
}

bool DVDBaseStream::IsVideo() {
    return Stream::IsVideoClass(GetStreamClassType());
}

bool DVDBaseStream::IsAudio() {
    return Stream::IsAudioClass(GetStreamClassType());
}

bool DVDBaseStream::IsVideoOrStill() {
    return Stream::IsVideoOrStillClass(GetStreamClassType());
}

// ---- Virtual operations with record answers

double DVDBaseStream::GetDuration() {
    return GetStreamInfo().GetDuration();
}

void DVDBaseStream::SetDuration(double seconds) {
    LoadSession();
    GetStreamInfo().SetDuration(seconds);
}

// Answers from the record, not from uniqueID_, the ID this object was made with; an object without
// a record still has the latter.
uint32_t DVDBaseStream::GetUniqueID() {
    return GetStreamInfo().GetUniqueID();
}

// Tells whether the record names a file, not whether that file exists; IsProxy and DataFileExists
// answer that.
bool DVDBaseStream::HasSourceFile() {
    FileRef reference;
    GetFileRef(reference);
    return !reference.IsEmpty();
}

bool DVDBaseStream::IsDataAvailable() {
    return false;
}

// The overhead flag makes no difference here; the recorded size is the answer either way.
uint64_t DVDBaseStream::GetSize(bool) {
    return GetStreamInfo().GetSize();
}

void DVDBaseStream::GetFileRef(FileRef& out) {
    GetStreamFile().GetFirstPartFile(out);
}

void DVDBaseStream::SetFileRef(const FileRef& reference) {
    LoadSession();
    GetStreamFile().SetSingleSourceFile(reference);
    // The cached specification belongs to the old reference. ResolveDataFile prefers the cache, so
    // without this it would go on answering with the previous file.
    if (DVDBaseStreamData* data = GetBaseData()) data->dataFile = FileSpec();
}

// ---- Not supported in the base

int64_t DVDBaseStream::GetAverageBitRate() {
    // This and the operations below throw instead of answering zero or false, so a caller can tell
    // an unsupported operation from an ordinary end or miss. A stream class overrides the ones it
    // supports.
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::SeekToTime(double) {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::NextAccessUnit() {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::PrevAccessUnit() {
    ThrowDVDErr(kStreamNotSupported);
}
const VideoAccessUnit* DVDBaseStream::GetCurrentAccessUnit() {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::SeekToTimeEx(double, double&) {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::NextGOP() {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::PrevGOP() {
    ThrowDVDErr(kStreamNotSupported);
}
const VideoAccessUnit* DVDBaseStream::GetCurrentGOP() {
    ThrowDVDErr(kStreamNotSupported);
}
int64_t DVDBaseStream::ReadData(void*, int64_t, int64_t) {
    ThrowDVDErr(kStreamNotSupported);
}
void DVDBaseStream::WriteRange(rt_stream&, double, double&) {
    ThrowDVDErr(kStreamNotSupported);
}
void DVDBaseStream::OpenData() {
    ThrowDVDErr(kStreamNotSupported);
}
uint64_t DVDBaseStream::GetSizeBetween(double, double, bool) {
    ThrowDVDErr(kStreamNotSupported);
}
EditorBase& DVDBaseStream::GetEncoderParams() {
    ThrowDVDErr(kStreamNotSupported);
}
void DVDBaseStream::SetAUInfoSize(uint32_t) {
    ThrowDVDErr(kStreamNotSupported);
}
void DVDBaseStream::SetAudioFormat(uint32_t, uint32_t, uint32_t, uint64_t, uint32_t, double) {
    ThrowDVDErr(kStreamNotSupported);
}
void DVDBaseStream::EncodeSubpicture(const FileSpec&, DVDEncodeProgressProc, void*) {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::CreateTempFile() {
    ThrowDVDErr(kStreamNotSupported);
}
void DVDBaseStream::GetAuxiliaryFile(FileSpec&) {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::HasAuxiliaryFile() {
    ThrowDVDErr(kStreamNotSupported);
}
bool DVDBaseStream::AreThumbsEncoded() {
    ThrowDVDErr(kStreamNotSupported);
}
// Raises its own message code, not the general "not supported" one of its neighbours.
void DVDBaseStream::SetLine21Data(int32_t, const std::string&, double, int32_t, const std::string&, double) {
    ThrowStreamMessage(kStreamNoLine21);
}

// ---- No effect or fixed answers in the base

void DVDBaseStream::BuildNavigation(DVDProgressProc, void*) {}
// Unlike OpenData this does nothing instead of throwing, which lets Close and the destructor run
// on a stream that never opened its data.
void DVDBaseStream::CloseData() {}
void DVDBaseStream::PrepareData(int64_t) {}
void DVDBaseStream::RefreshFromDataFile() {}
void DVDBaseStream::CopyEncoderParams(const EditorBase&) {}
void DVDBaseStream::PrepareNavigation() {}
void DVDBaseStream::LoadNavigation() {}
std::string DVDBaseStream::GetDataFileExtension() {
    return std::string();
}
uint64_t DVDBaseStream::GetOffsetAtTime(double) {
    return 0;
}
double DVDBaseStream::GetDataStartTime() {
    return 0.0;
}
double DVDBaseStream::GetStartTimeTolerance() {
    return 0.0;
}

// ---- Open and close

void DVDBaseStream::OpenNavigation() {
    // Makes repeated opens harmless: the preparation and loading below run once until
    // CloseNavigation clears the flag.
    if (navigationOpen_) return;
    if (IsProxy()) ThrowStreamMessage(kStreamProxyUnsupported);
    // In this class the answer is the exact opposite of IsProxy, so this error is reached where a
    // derived class overrides one of the two, for example for a file that exists but has no
    // navigation yet.
    if (!HasNavigationData())
        ThrowStreamMessageWithContext(kStreamNotEncoded, "Navigation services are not available");
    try {
        LoadSession();
        // Set before the two hooks run, so an OpenNavigation call made from inside them returns at
        // once instead of recursing.
        navigationOpen_ = true;
        data_->StartTiming();
        PrepareNavigation();
        LoadNavigation();
        data_->StopTiming();
    } catch (...) {
        data_->StopTiming();
        // Clears the flag set above, so a failed open does not pass for an open one and can be
        // tried again.
        CloseNavigation();
        throw;
    }
}

void DVDBaseStream::CloseNavigation() {
    navigationOpen_ = false;
}

// Navigation opens before data. When OpenData throws, as the base version does, navigation stays
// open until Close or CloseNavigation is called.
void DVDBaseStream::Open() {
    OpenNavigation();
    OpenData();
}

void DVDBaseStream::Close() {
    try {
        CloseData();
    } catch (...) {
        // Navigation is closed on both paths; a failure to close the data still reaches the
        // caller, but only after that.
        CloseNavigation();
        throw;
    }
    CloseNavigation();
}

// ---- Session

bool DVDBaseStream::IsSessionReadOnly() {
    return session_->IsReadOnly();
}

void DVDBaseStream::SaveSession() {
    session_->Save();
}

FileSpec DVDBaseStream::GetSessionFileSpec() {
    return session_->GetSessionFileSpec();
}

FileSpec DVDBaseStream::GetSessionFolderSpec() {
    return session_->GetSessionFolderSpec();
}

SourceList* DVDBaseStream::GetSourceList() {
    // The session builds the list from the loaded file's tape list and has none before, so the
    // load has to come first.
    LoadSession();
    return session_->GetSourceList();
}

void DVDBaseStream::CollectDataFiles(std::vector<std::string>& paths) {
    // The entry is a message, not a path, and it is added before the throw, so a caller that
    // catches the error finds it in the list.
    paths.push_back("stream type not implemented stream=(" + GetSessionFolderSpec().GetPath() + GetName() +
                    ".str)");
    ThrowDVDErr(kStreamNotSupported);
}

// ---- Data file

FileSpec DVDBaseStream::ResolveDataFile(int32_t resolveFlags) {
    DVDBaseStreamData* data = GetBaseData();
    // A cached file wins whatever flags are passed; the flags matter just for the first successful
    // resolution. The cache is shared, so one object's result serves every object of the stream.
    if (data != nullptr && data->dataFile.IsSet()) return data->dataFile;
    FileRef reference;
    GetFileRef(reference);
    if (reference.IsEmpty()) return data != nullptr ? data->dataFile : FileSpec();
    const FileSpec folder = GetSessionFolderSpec();
    FileSpec resolved;
    if (reference.ExistsFrom(folder, resolveFlags)) {
        reference.ResolveFrom(resolved, folder, resolveFlags, GetLocateChooser());
    }
    // An unset result is stored too but does not count as cached, since the test above asks for a
    // set one. A file that was missing is therefore looked for again on the next call and found
    // once it appears.
    if (data != nullptr) data->dataFile = resolved;
    return resolved;
}

bool DVDBaseStream::IsProxy() {
    // Readers ask before every read: a data file already resolved answers without copying its file object.
    if (const DVDBaseStreamData* data = GetBaseData(); data != nullptr && data->dataFile.IsSet())
        return false;
    // The interactive flag is taken out so that a mere query does not ask the user to locate the
    // file.
    return !ResolveDataFile(GetDefaultResolveFlags() & ~kResolveInteractive).IsSet();
}

bool DVDBaseStream::DataFileExists(int32_t resolveFlags) {
    return ResolveDataFile(resolveFlags).IsSet();
}

bool DVDBaseStream::HasNavigationData() {
    return DataFileExists(GetDefaultResolveFlags() & ~kResolveInteractive);
}

// The cache takes the specification as given, without checking that the file exists, so later
// look-ups return it directly. An unset one clears both the cache and the recorded reference.
void DVDBaseStream::SetDataFile(const FileSpec& spec) {
    LoadSession();
    if (DVDBaseStreamData* data = GetBaseData()) data->dataFile = spec;
    // The reference is made on a node of its own; the part copies it.
    NodePtr node(new AVTree(InternName("File")));
    FileRef reference(node->AsMultiNode());
    // An unset specification leaves the stream without a data file (an empty reference).
    if (spec.IsSet()) reference.SetFromSpec(spec, GetSessionFolderSpec());
    GetStreamFile().SetSingleSourceFile(reference);
}

uint32_t DVDBaseStream::GetDataModDate() {
    DVDBaseStreamData* data = GetBaseData();
    // INT_MAX marks a date not yet read. A failed read stores 0, which is a cached answer like any
    // other and stays until the mark is put back.
    if (data != nullptr && data->dataFileDate != DVDBaseStreamData::kDateUnread) return data->dataFileDate;
    if (!HasSourceFile()) return 0;
    uint32_t date = 0;
    try {
        // Here the default flags are used whole, unlike in IsProxy, so any interactive flag among
        // them stays in force.
        const FileSpec file = ResolveDataFile(GetDefaultResolveFlags());
        if (file.IsSet() && file.Exists()) date = static_cast<uint32_t>(file.GetModifiedDate());
    } catch (...) {
        date = 0; // an unreadable data file has no date
    }
    if (data != nullptr) data->dataFileDate = date;
    return date;
}

bool DVDBaseStream::IsSourceModified() {
    if (!data_) ThrowStreamMessageWithContext(kStreamNotInitialized, "no stream data available");
    // With no source, or in a read-only session, the answer is false even when the file on disk
    // has changed.
    if (!HasSourceFile() || IsSessionReadOnly()) return false;
    // The file on disk now, not the date read when the stream was opened: the source may have been
    // replaced since.
    if (DVDBaseStreamData* data = GetBaseData()) data->dataFileDate = DVDBaseStreamData::kDateUnread;
    // With the mark put back above, GetDataModDate reads the disk again. A file that cannot be
    // read gives 0, so a recorded date other than 0 then counts as modified.
    if (GetStreamInfo().GetAssetModDate() != GetDataModDate()) return true;
    // A whole file the session mapped (a part from its first byte) keeps the length it had then; a
    // source replaced within the same second of its date still shows by its size.
    auto parts = GetStreamFile().GetSystemStreamParts();
    const FileSpec folder = GetSessionFolderSpec();
    for (uint32_t i = 0; i < parts.GetCount(); ++i) {
        Stream::SystemStreamPartEditor part = parts.GetAt(i);
        // Only a part that starts at byte 0 and has an end can be compared with a file length. A
        // part from 0 to 5000 whose file now has 5200 bytes reports a change; a part from 2048 is
        // passed over.
        if (part.GetFrom() != 0 || part.GetTo() == 0) continue;
        FileRef reference;
        part.GetFile(reference);
        if (reference.IsEmpty()) continue;
        try {
            const int32_t flags = GetDefaultResolveFlags() & ~kResolveInteractive;
            // A part whose file is missing does not count as a change here; the date comparison
            // has already decided that case.
            if (!reference.ExistsFrom(folder, flags)) continue;
            FileSpec file;
            reference.ResolveFrom(file, folder, flags, nullptr);
            if (file.IsSet() && file.Exists() && file.GetSize() != part.GetTo()) return true;
        } catch (const KV_X&) {
            // A part that cannot be resolved is the proxy case the date above already answers.
        }
    }
    return false;
}

// The order matters: the new file is set, the old date is dropped, and the date read afresh is
// recorded. IsSourceModified then compares equal until the file changes again. A specification
// that does not exist leaves the recorded size as it was.
void DVDBaseStream::UpdateFromSource(const FileSpec& spec) {
    LoadSession();
    SetDataFile(spec);
    if (DVDBaseStreamData* data = GetBaseData()) data->dataFileDate = DVDBaseStreamData::kDateUnread;
    GetStreamInfo().SetAssetModDate(GetDataModDate());
    if (spec.Exists()) GetStreamInfo().SetSize(spec.GetSize());
}

std::string DVDBaseStream::GetDataPath() {
    // A proxy still has a path to show: the one stored in the reference, which need not exist on
    // this machine. Only a stream with no reference at all throws.
    if (IsProxy()) {
        FileRef reference;
        GetFileRef(reference);
        if (reference.IsEmpty()) ThrowStreamMessage(kStreamFileNotLocated);
        return reference.GetStoredPath();
    }
    return ResolveDataFile(GetDefaultResolveFlags()).GetPath();
}

std::string DVDBaseStream::GetDataFileName() {
    static constexpr size_t kMaxBaseName = 256 - 8;
    std::string base = ::GetBaseName(GetName());
    // The base name is cut to 248 characters before the suffix is added, so the ID and extension
    // survive a long name.
    if (base.size() > kMaxBaseName) base.resize(kMaxBaseName);
    // A base name "Intro" with ID 12 and extension "m2v" gives "Intro_12.m2v". The ID keeps
    // streams of equal name in one session apart.
    const std::string name = base + "_" + std::to_string(uniqueID_) + "." + GetDataFileExtension();
    return JoinPath(GetSessionFileSpec().GetParentPath(), name);
}

// ---- Thumbnails

void DVDBaseStream::SetThumbFile(const FileSpec& file) {
    LoadSession();
    GetStreamFile().SetThumbFileSpec(file);
}

FileSpec DVDBaseStream::GetThumbFile() {
    return GetStreamFile().GetThumbFileSpec();
}

bool DVDBaseStream::HasThumbFile() {
    return GetStreamFile().HasThumbFile();
}

// ---- Chapter points

bool DVDBaseStream::GetChapterPointAtTime(double seconds, DVDChapterPoint& out) {
    const FuzzyTime probe(seconds, kChapterTolerance);
    Stream::ChapterPointEditor point;
    GetStreamFile().FindChapterPointAtOrAfter(probe, point);
    // The search may land on a later point, so the time is checked again: with a point at 10.0, a
    // probe of 9.999997 is accepted, while 9.5 finds the same point and is refused.
    if (!point.IsValid() || !point.MatchesTime(probe)) return false;
    out.time = point.GetTime();
    out.thumbnailOffset = point.GetThumbnailOffset();
    out.type = point.GetType();
    // The same variable is the target, passed by value, and the result, passed by reference, so
    // the caller receives the time the seek reached instead of the stored one. A failed seek
    // answers false with the fields already filled in.
    if (HasSourceFile()) return SeekToTimeEx(out.time, out.time);
    return true;
}

bool DVDBaseStream::GetNextChapterPoint(DVDChapterPoint& inOut) {
    const FuzzyTime probe(inOut.time, kChapterTolerance);
    Stream::ChapterPointEditor point;
    GetStreamFile().FindChapterPointAfter(probe, point);
    // When no later point exists the caller's values are left untouched.
    if (!point.IsValid()) return false;
    inOut.time = point.GetTime();
    inOut.thumbnailOffset = point.GetThumbnailOffset();
    inOut.type = point.GetType();
    if (HasSourceFile()) return SeekToTimeEx(inOut.time, inOut.time);
    return true;
}

void DVDBaseStream::AddChapterPoint(const DVDChapterPoint& point) {
    LoadSession();
    DVDChapterPoint record = point;
    // Seeking before the record is made means that a time past the end adds nothing. It also
    // replaces the requested time with the one reached, which is then both looked up and stored,
    // and it moves this object's cursor.
    if (HasSourceFile() && !SeekToTimeEx(record.time, record.time)) ThrowStreamMessage(kStreamEndReached);
    Stream::ChapterPointEditor added;
    GetStreamFile().AddChapterPoint(FuzzyTime(record.time, kChapterTolerance), added);
    added.SetType(record.type);
    added.SetThumbnailOffset(record.thumbnailOffset);
    added.SetTime(record.time);
    MarkSessionModified();
}

void DVDBaseStream::RemoveChapterPoint(double seconds) {
    LoadSession();
    GetStreamFile().RemoveChapterPoint(FuzzyTime(seconds, kChapterTolerance));
    // The session is marked modified whether or not a point matched the time.
    MarkSessionModified();
}

uint32_t DVDBaseStream::GetChapterPointCount() {
    return GetStreamFile().GetChapterPointCount();
}

// ---- Frame-cache references

bool DVDBaseStream::HasFrameCacheRef(uint32_t frame) {
    return GetStreamFile().GetFrameCacheRefs().HasFrame(frame);
}

// A look-up does not create an entry. An empty answer can mean an absent entry or an empty ID;
// HasFrameCacheRef tells the two apart.
std::string DVDBaseStream::GetFrameCacheID(uint32_t frame) {
    const Stream::FrameCacheRefEditor entry = GetStreamFile().GetFrameCacheRefs().FindFrame(frame);
    return entry.IsValid() ? entry.GetFrameCacheID() : std::string();
}

void DVDBaseStream::SetFrameCacheID(uint32_t frame, const std::string& id) {
    LoadSession();
    // The frame ID and the thumbnail ID of a frame live in one entry, so setting either for frame
    // 30 makes HasFrameCacheRef(30) true.
    GetStreamFile().GetFrameCacheRefs().FindOrCreateFrame(frame).SetFrameCacheID(id);
}

std::string DVDBaseStream::GetThumbCacheID(uint32_t frame) {
    const Stream::FrameCacheRefEditor entry = GetStreamFile().GetFrameCacheRefs().FindFrame(frame);
    return entry.IsValid() ? entry.GetThumbCacheID() : std::string();
}

void DVDBaseStream::SetThumbCacheID(uint32_t frame, const std::string& id) {
    LoadSession();
    GetStreamFile().GetFrameCacheRefs().FindOrCreateFrame(frame).SetThumbCacheID(id);
}
