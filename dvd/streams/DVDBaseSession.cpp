// The session object: a project's record of one session file, the file read lazily and saved when
// changed, the per-stream shared data, and the factory of stream objects.
#include "dvd/streams/DVDBaseSession.h"

#include <exception>
#include <sstream>
#include <utility>

#include "dvd/files/FileRef.h"
#include "dvd/files/PathText.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/streams/AudioStream.h"
#include "dvd/streams/AudioStreamMPEGMap.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/MPEGStillStream.h"
#include "dvd/streams/MPEGVideoStreamAVTree.h"
#include "dvd/streams/MPEGVideoStreamMPEGMap.h"
#include "dvd/streams/MPVEncoderStream.h"
#include "dvd/streams/Sources.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/SubpictureStreams.h"
#include "dvd/streams/SubtitleStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

// Resolve flags of the session file's own reference.
constexpr int32_t kSessionRefResolveFlags = 0x30;
// Flags of SessionFileEditor::BindSchema: bind the whole tree.
constexpr uint32_t kBindRecursively = 10;

// The stream classes of this engine that have no class of their own yet are plain stream objects.
DVDBaseStream* MakePlainStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new DVDBaseStream(session, uniqueID, StreamDataMaker());
}

DVDBaseStream* MakeVideoAVTree(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new MPEGVideoStreamAVTree(session, uniqueID);
}

DVDBaseStream* MakeVideoEncoder(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new MPVEncoderStream(session, uniqueID);
}

DVDBaseStream* MakeMPEGAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new MPEGAudioStream(session, uniqueID);
}
DVDBaseStream* MakeAC3Audio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new AC3AudioStream(session, uniqueID);
}
DVDBaseStream* MakeMPEGStill(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new MPEGStillStream(session, uniqueID);
}
DVDBaseStream* MakeDTSAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new DTSAudioStream(session, uniqueID);
}
DVDBaseStream* MakeSPU(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new SPUStream(session, uniqueID, StreamDataMaker());
}
// The shared subtitle streams get the session file's base name; the subpicture ones also the
// current editor's first stream file, whose first part is their shared source.
DVDBaseStream* MakeSubTitleSPU(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    // In a session without stream files `first` stays a default editor and is handed over like
    // that.
    Stream::StreamFileEditor first;
    if (session->GetStreamCount() > 0) first = session->GetStreamFiles().GetAt(0);
    return new SubTitleSPUStream(session, uniqueID, GetBaseName(session->GetSessionFileSpec().GetPath()),
                                 first);
}
DVDBaseStream* MakeOGT(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new OGTStream(session, uniqueID, StreamDataMaker());
}
DVDBaseStream* MakeSubTitleOGT(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new SubTitleOGTStream(session, uniqueID, GetBaseName(session->GetSessionFileSpec().GetPath()));
}
DVDBaseStream* MakeHLI(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new HLIStream(session, uniqueID, StreamDataMaker());
}
DVDBaseStream* MakeMapVideo(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new MPEGVideoStreamMPEGMap(session, uniqueID);
}
DVDBaseStream* MakePCMMapAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new PCMAudioStreamMPEGMap(session, uniqueID);
}
DVDBaseStream* MakeMPEGMapAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new MPEGAudioStreamMPEGMap(session, uniqueID);
}
DVDBaseStream* MakeAC3MapAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new AC3AudioStreamMPEGMap(session, uniqueID);
}
DVDBaseStream* MakeWaveAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new WaveStream(session, uniqueID);
}
DVDBaseStream* MakePCMAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new PCMAudioStream(session, uniqueID);
}
DVDBaseStream* MakeAIFFAudio(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID) {
    return new AIFFStream(session, uniqueID);
}

// One row of the factory table. FindStreamMaker takes the first row with an equal code, so a
// second row for the same code would never be reached.
struct StreamMakerRow {
    uint32_t classType;
    DVDBaseSession::StreamMaker maker;
};

// The stream factory: class code -> maker of its stream object. Codes absent here are refused.
const StreamMakerRow kStreamMakers[] = {
    {0x10000, MakePlainStream}, {0x10001, MakeVideoAVTree},  {0x10002, MakeVideoEncoder},
    {0x10003, MakeMapVideo},    {0x10004, MakePlainStream},  {0x10005, MakePlainStream},
    {0x10006, MakePlainStream}, {0x20000, MakePlainStream},  {0x20001, MakePlainStream},
    {0x20002, MakePlainStream}, {0x20003, MakePlainStream},  {0x20004, MakePlainStream},
    {0x20005, MakePlainStream}, {0x20006, MakePlainStream},  {0x20007, MakePlainStream},
    {0x20008, MakePlainStream}, {0x20009, MakeMPEGStill},    {0x30000, MakePlainStream},
    {0x30001, MakeWaveAudio},   {0x30002, MakePCMAudio},     {0x30003, MakeMPEGAudio},
    {0x30004, MakeAC3Audio},    {0x30005, MakeDTSAudio},     {0x30006, MakeAIFFAudio},
    {0x30007, MakePCMMapAudio}, {0x30008, MakeMPEGMapAudio}, {0x30009, MakeAC3MapAudio},
    {0x40000, MakeSPU},         {0x40001, MakeSubTitleSPU},  {0x40002, MakeOGT},
    {0x40003, MakeSubTitleOGT}, {0x50000, MakeHLI},
};

[[noreturn]] void ThrowSessionFileError(const std::string& text) {
    ThrowDVDErrMsg(kSessionFileError, text.c_str());
}

// The tree of a session file: the binary form (plain or coded), else the text form. Null when
// neither reads; a read failure of either form counts as no tree.
NodePtr ReadSessionTree(FileSpec& file) {
    NodePtr root;
    try {
        // Both streams are local to the try block and are gone before the text pass opens the file
        // again.
        universal_file_rt_stream stream(&file, kFileStreamRead);
        buffered_file_stream buffered(&stream);
        root = ReadAVTreeBinary(buffered);
    } catch (const KV_X& error) {
        // An error of the OS domain goes on to the caller. Another KV_X just means that the bytes
        // did not read as the binary form, so the text form gets its turn.
        if (error.GetDomain() == kDomainOS) throw;
        root.Reset();
    } catch (const std::exception&) {
        root.Reset();
    }
    if (root) return root;
    std::string bytes;
    try {
        universal_file_rt_stream stream(&file, kFileStreamRead);
        char buffer[65536];
        uint32_t got = 0;
        while (stream.Read(buffer, sizeof buffer, &got) == 0 && got > 0) bytes.append(buffer, got);
    } catch (const KV_X&) {
        // Here a KV_X of whatever domain, from opening or reading, becomes a session file error
        // that names the path.
        ThrowSessionFileError("Could not open sessionFile " + file.GetPath() +
                              " File not found?, Permissions?, Too many files open?");
    }
    std::istringstream text(bytes);
    try {
        root = ParseAVTreeText(text);
    } catch (const std::exception&) {
        // The null result is reported by Load as a corrupt file, not here.
        root.Reset();
    }
    return root;
}

// Stream files of a record, counted without creating its array.
uint32_t CountStreamFiles(Stream::SessionFileEditor& editor) {
    return editor.HasChild("StreamFileArray") ? editor.GetStreamFileCount() : 0;
}

} // namespace

// ---- Construction

DVDBaseSession::DVDBaseSession(const Stream::SessionFileEditor& summary, const FileSpec& projectFile)
    : summary_(summary) {
    // Checked before anything is written: a record newer than this software raises here and stays
    // as it was. The conversion itself waits until it is known whether the session file gets read.
    const bool needsUpdate = CheckVersion(summary_);
    if (projectFile.IsSet()) projectFolder_ = projectFile.GetParent();
    // Part references in the summary are relative to the project folder. Load and Open move this
    // base to the folder of the session file, because references in the session tree are relative
    // to that one.
    baseFolder_ = projectFolder_;
    FileRef reference;
    if (summary_.IsReferenced()) reference = summary_.GetSessionFileRef();
    if (reference.IsEmpty()) {
        // Neither a file nor streams: a fresh record, which gets its starting values. A record
        // that has streams but no file keeps them and goes on to the version update at the end.
        if (CountStreamFiles(summary_) == 0) {
            InitNewSummary();
            return;
        }
    } else if (!reference.ExistsFrom(projectFolder_, kSessionRefResolveFlags)) {
        // The file cannot be found, so its stored path is kept unresolved and nothing is loaded.
        // The session then works from the summary, and a later Load raises if the path still does
        // not exist.
        sessionFile_ = FileSpec(reference.GetStoredPath());
    } else {
        reference.ResolveFrom(sessionFile_, projectFolder_, kSessionRefResolveFlags, GetLocateChooser());
        // The summary can stand in for the session file, and reading is put off, when four things
        // hold: it has streams, its version is up to date, the file's date equals the recorded one
        // and the first stream file has system stream parts. If one fails, the file is read now.
        bool current = false;
        if (CountStreamFiles(summary_) > 0 && !needsUpdate &&
            static_cast<uint32_t>(sessionFile_.GetModifiedDate()) == summary_.GetSessionFileModDate()) {
            Stream::StreamFileEditor first;
            summary_.GetStreamFile(0, first);
            current = first.HasSystemStreamParts();
        }
        if (current) return;
        Load();
        // Load has already copied the streams to the summary when converted_ is set; this covers
        // the other case without copying twice.
        if (!converted_) SyncSummary();
        return;
    }
    // Reached when no file was read, that is, by a record with streams but no reference or with a
    // file that was not found. The summary is then the current record and has to be brought up to
    // date itself.
    if (needsUpdate) UpdateVersion(summary_);
}

DVDBaseSession::~DVDBaseSession() {
    // Drops the shared stream data while the session tree and the editors still exist, instead of
    // leaving the moment to the order in which the members are destroyed.
    streamData_.clear();
}

void DVDBaseSession::InitNewSummary() {
    summary_.SetSessionFileModDate(0);
    summary_.GetStreamFileArray().Clear();
    Stream::TapeListEditor tapes;
    summary_.GetTapeList(tapes).Clear();
    // NextUniqueID adds 1 before it answers, so the first stream gets 1 and 0 stays free to mean
    // "no identity".
    summary_.SetLastUniqueID(0);
    summary_.SetCurrentVersion(kSessionCurrentVersion);
}

// Answers true for an older version, false for the current one, and raises for a newer one. It
// converts nothing; that is left to UpdateVersion.
bool DVDBaseSession::CheckVersion(Stream::SessionFileEditor& editor) {
    const uint32_t version = editor.GetCurrentVersion();
    if (version > kSessionCurrentVersion) {
        ThrowDVDErrMsg(kSessionTooNew,
                       "DVDBaseSession: The version of the session file is newer than this software!!");
    }
    return version < kSessionCurrentVersion;
}

// ---- State

bool DVDBaseSession::IsReadOnly() {
    // An unset or not yet existing file does not count as read-only, since Save may still create
    // it.
    if (!sessionFile_.IsSet() || !sessionFile_.PathExists()) return false;
    return sessionFile_.IsReadOnly() || sessionFile_.GetParent().IsReadOnly();
}

bool DVDBaseSession::IsNew() {
    return sessionFile_.IsSet() && !sessionFile_.PathExists();
}

// Gives the session tree's editor once Load or Open has set one, before that the project's
// summary. The stream queries below go through here, so their answers can change with Load. A
// reference taken earlier goes on naming the summary, so fetch it again after loading.
Stream::SessionFileEditor& DVDBaseSession::GetCurrentEditor() {
    return sessionEditor_.IsValid() ? sessionEditor_ : summary_;
}

Stream::SessionFileEditor DVDBaseSession::GetSessionFile() {
    // With no session file set, Load does nothing and the summary is what comes back; a file that
    // is set but missing raises.
    Load();
    return GetCurrentEditor();
}

Stream::StreamFileArray DVDBaseSession::GetStreamFiles() {
    return GetCurrentEditor().GetStreamFileArray();
}

uint32_t DVDBaseSession::GetStreamCount() {
    return GetCurrentEditor().GetStreamFileCount();
}

bool DVDBaseSession::HasStream(uint32_t uniqueID) {
    return uniqueID != 0 && GetCurrentEditor().HasStreamFileID(uniqueID);
}

bool DVDBaseSession::FindStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out) {
    // Emptied first, so a reused editor does not keep the record of an earlier search when this
    // one finds nothing.
    out = Stream::StreamFileEditor();
    // Identity 0 is given to no stream; a record without identity reads 0 and is not found.
    if (uniqueID == 0) return false;
    GetCurrentEditor().FindStreamFileByID(uniqueID, out);
    return out.IsValid();
}

// Counts up from the number stored in the current record: after 7 comes 8. Removing a stream does
// not lower that number, so an identity is not handed out again and shared data kept under an old
// one cannot meet a new stream.
uint32_t DVDBaseSession::NextUniqueID() {
    Stream::SessionFileEditor& editor = GetCurrentEditor();
    const uint32_t id = editor.GetLastUniqueID() + 1;
    editor.SetLastUniqueID(id);
    return id;
}

void DVDBaseSession::MarkModified() {
    // Before a session tree exists there is nothing to mark. The mark is what Save looks at to
    // decide whether to write.
    if (sessionTree_) sessionTree_->MarkChanged();
}

// ---- Load and save

void DVDBaseSession::Load() {
    // Does nothing on a second call or without a file, so methods can call it freely before they
    // need the full record.
    if (loaded_ || !sessionFile_.IsSet()) return;
    if (!sessionFile_.PathExists()) ThrowSessionFileError("Session file does not exist");
    const std::string corrupt =
        "could not get tree from file " + sessionFile_.GetPath() + " either corrupt file or no memory";
    NodePtr root = ReadSessionTree(sessionFile_);
    if (!root || root->AsTree() == nullptr) ThrowSessionFileError(corrupt);
    // The tree starts out unchanged, so Save writes only for changes made after this point.
    root->ClearChanged();
    Stream::SessionFileEditor editor(root->AsMultiNode(), nullptr);
    editor.SetSessionFileSpec(sessionFile_);
    // Conversion comes before BindSchema, so that the schema is bound to a tree already in its
    // current form.
    UpdateVersion(editor);
    try {
        editor.BindSchema(kBindRecursively);
    } catch (const KV_X&) {
        // Passed on as it is, to keep its own code and text; the handler below would replace them.
        throw;
    } catch (const std::exception&) {
        // Children of the wrong kind for the session-file schema: a corrupt file.
        ThrowSessionFileError(corrupt);
    }

    // The members are set only after parsing, conversion and binding have succeeded. A failure
    // above leaves sessionEditor_ and loaded_ untouched: the summary remains current, and the next
    // Load tries again.
    sessionTree_ = std::move(root);
    sessionEditor_ = editor;
    baseFolder_ = sessionFile_.GetParent();
    // Must follow the three assignments above, because the copy reads sessionEditor_ and resolves
    // part files against baseFolder_.
    if (converted_) SyncSummary();
    loaded_ = true;
    // Shared data created while the summary was current still refers to the summary's records, so
    // it is moved to those of the loaded tree. An identity the file does not have gets an empty
    // editor.
    for (auto& [id, data] : streamData_) {
        Stream::StreamFileEditor file;
        FindStreamFile(id, file);
        data->Rebind(file);
    }
}

void DVDBaseSession::Save() {
    // Returns quietly when just the summary exists or the file may not be written; callers get no
    // sign that nothing was saved.
    if (!sessionEditor_.IsValid() || IsReadOnly()) return;
    if (!sessionTree_)
        ThrowKVErrMsg(1, "Cannot save session without a session tree...not properly initialized.");
    if (!sessionTree_->IsChanged()) return;
    const FileSpec folder = sessionFile_.GetParent();
    // IsReadOnly answers false for a file that does not exist yet, whatever its folder is like, so
    // the folder is tested here on its own.
    if (folder.Exists() && !folder.IsReadOnly()) {
        {
            // The inner block ends both streams, the buffered one before the file beneath it, so
            // that the type and the modification date below are taken from a finished file.
            universal_file_rt_stream file(&sessionFile_, kFileStreamWrite | kFileStreamTruncate);
            buffered_rt_stream buffered(&file, 0, kSessionFileBuffer);
            WriteAVTreeBinary(buffered, *sessionTree_);
        }
        sessionFile_.SetTypeCreator(kSessionFileType, kSessionFileCreator);
        SyncSummary();
        // Read after the last change to the file. The constructor compares this value with the
        // file's date and, when they agree, can work from the summary without loading.
        summary_.SetSessionFileModDate(static_cast<uint32_t>(sessionFile_.GetModifiedDate()));
    }
    sessionTree_->ClearChanged();
}

void DVDBaseSession::SetProjectFile(const FileSpec& projectFile) {
    projectFolder_ = projectFile.IsSet() ? projectFile.GetParent() : FileSpec();
    // The summary's part references are relative to the project folder, so they are written again
    // for the new one.
    SyncSummary();
}

void DVDBaseSession::SyncSummary() {
    // Without a session tree the summary is itself the current record, and there is no source to
    // copy from.
    if (!sessionEditor_.IsValid()) return;
    summary_.SetCurrentVersion(sessionEditor_.GetCurrentVersion());
    CopyStreamsToSummary();
}

void DVDBaseSession::CopyStreamsToSummary() {
    Stream::StreamFileArray files = sessionEditor_.GetStreamFileArray();
    const int32_t flags = GetDefaultResolveFlags();
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        Stream::StreamFileEditor source = files.GetAt(i);
        const uint32_t id = source.GetUniqueID();
        Stream::StreamFileEditor target;
        // Matched by identity, not by position, as the two arrays may be ordered differently.
        summary_.FindStreamFileByID(id, target);
        if (!target.IsValid()) summary_.CreateStreamFileWithID(id, target);
        // Emptied before it is filled again; otherwise every sync would append the same parts once
        // more.
        target.Clear();
        Stream::StreamInfoEditor info;
        source.GetStreamInfo(info);
        target.SetNamedChild(*info.GetNode(), "StreamInfo");
        Stream::SystemStreamPartArray sourceParts = source.GetSystemStreamParts();
        Stream::SystemStreamPartArray targetParts = target.GetSystemStreamParts();
        for (uint32_t p = 0; p < sourceParts.GetCount(); ++p) {
            Stream::SystemStreamPartEditor part = sourceParts.GetAt(p);
            // The appended copy still carries a file reference meant for the session file's
            // folder; the lines below rewrite it for the project folder.
            Stream::SystemStreamPartEditor copy = targetParts.Append(part);
            if (!part.HasChild("File")) continue;
            FileRef sourceFile(part.FindChild("File"));
            // A part whose file is missing keeps the copied reference unchanged, and ResolveFrom
            // with its chooser is not called for it.
            if (sourceFile.IsEmpty() || !sourceFile.ExistsFrom(baseFolder_, 0)) continue;
            FileSpec resolved;
            sourceFile.ResolveFrom(resolved, baseFolder_, flags, GetLocateChooser());
            FileRef copyFile(copy.FindChild("File"));
            copyFile.SetFromSpec(resolved, projectFolder_);
        }
    }
}

// Binds the session to `file` and writes it there. The first call without a session tree builds
// one from the summary; otherwise the existing tree moves to the new place. Part references are
// resolved from the old base folder and stored again relative to the new one.
void DVDBaseSession::Open(const FileSpec& file) {
    FileSpec oldBase;
    if (!sessionEditor_.IsValid()) {
        NodePtr root(new AVTree(InternName(summary_.GetName())));
        Stream::SessionFileEditor editor(root->AsMultiNode(), nullptr);
        // The session tree gets its own content from the summary, so the two can differ from now
        // on until the next SyncSummary.
        editor.AssignTree(summary_.GetNode());
        editor.BindSchema(kBindRecursively);
        sessionTree_ = std::move(root);
        sessionEditor_ = editor;
        // Keeps a later Load from reading a file over the tree built here.
        loaded_ = true;
        // The references just taken from the summary are relative to the project folder; those of
        // an existing session tree, in the other branch, to the session file's folder.
        oldBase = projectFolder_;
    } else {
        oldBase = baseFolder_;
    }
    {
        FileRef summaryRef = summary_.GetSessionFileRef();
        summaryRef.SetFromSpec(file, projectFolder_);
    }
    sessionFile_ = file;
    baseFolder_ = file.GetParent();
    if (!baseFolder_.PathExists()) {
        baseFolder_.CreateFolderTree();
        baseFolder_.CreateFolder();
    }
    sessionEditor_.SetSessionFileSpec(file);
    {
        FileRef ownRef = sessionEditor_.GetSessionFileRef();
        // The same file is referenced twice with different bases: in the summary from the project
        // folder, in the session tree from the file's own folder.
        ownRef.SetFromSpec(file, baseFolder_);
    }
    // Opening must not stop to ask about part files, so the interactive bit is taken out of the
    // default flags.
    const int32_t flags = GetDefaultResolveFlags() & ~kResolveInteractive;
    Stream::StreamFileArray files = sessionEditor_.GetStreamFileArray();
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        Stream::SystemStreamPartArray parts = files.GetAt(i).GetSystemStreamParts();
        for (uint32_t p = 0; p < parts.GetCount(); ++p) {
            Stream::SystemStreamPartEditor part = parts.GetAt(p);
            if (!part.HasChild("File")) continue;
            FileRef partFile(part.FindChild("File"));
            if (partFile.IsEmpty()) continue;
            FileSpec resolved;
            // Needs oldBase, since baseFolder_ already names the new folder while the stored
            // reference still counts from the old one.
            partFile.ResolveFrom(resolved, oldBase, flags | kResolveNoThrow, GetLocateChooser());
            // With kResolveNoThrow a part that cannot be found leaves `resolved` unset, and its
            // old reference stays as it is.
            if (resolved.IsSet()) partFile.SetFromSpec(resolved, baseFolder_);
        }
    }
    // The records may now lie in a newly built tree, so shared data is bound again as in Load.
    for (auto& [id, data] : streamData_) {
        Stream::StreamFileEditor streamFile;
        FindStreamFile(id, streamFile);
        data->Rebind(streamFile);
    }
    // Save skips an unchanged tree, so the mark has to come first.
    MarkModified();
    Save();
}

// ---- Streams

uint32_t DVDBaseSession::NextSuggestedIndex(uint32_t classType) {
    // Finds the first free index among streams of the same major type, for records stored with
    // rising indices. Indices 1, 2, 4 give 3, because 4 - 2 is more than 1 and ends the scan; 1,
    // 2, 3 give 4; no such stream gives 1.
    const uint32_t major = Stream::StreamMajorType(classType);
    uint32_t current = 0;
    Stream::StreamFileArray files = GetStreamFiles();
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        Stream::StreamInfoEditor info;
        files.GetAt(i).GetStreamInfo(info);
        if (Stream::StreamMajorType(static_cast<uint32_t>(info.GetStreamClassType())) != major) continue;
        const uint32_t index = info.GetSuggestedIndex();
        // The first test also protects the unsigned subtraction, which would wrap to a huge gap if
        // index were below current.
        if (index > current && index - current > 1) break;
        if (index >= current) current = index;
    }
    return current + 1;
}

std::string DVDBaseSession::MakeUniqueStreamName(const std::string& name) {
    Stream::StreamFileArray files = GetStreamFiles();
    // Compares with the names of all streams, whatever their class; case and spaces count.
    auto taken = [&](const std::string& candidate) {
        for (uint32_t i = 0; i < files.GetCount(); ++i) {
            Stream::StreamInfoEditor info;
            files.GetAt(i).GetStreamInfo(info);
            if (info.GetName() == candidate) return true;
        }
        return false;
    };
    std::string candidate = name;
    // Each try numbers the original name, not the last candidate, so numbers do not pile up. A
    // name that is free comes back unchanged.
    for (int32_t n = 1; taken(candidate); ++n) candidate = NumberedFileName(name, n, 3);
    return candidate;
}

SourceList* DVDBaseSession::GetSourceList() {
    // Null until Load or Open has provided a session tree. After that the list is built on the
    // first call, and later calls give the same object, which the session owns.
    if (!sessionTree_) return nullptr;
    if (!sourceList_) {
        Stream::TapeListEditor tapes;
        sessionEditor_.GetTapeList(tapes);
        auto list = std::make_unique<SourceList>();
        BuildSourceList(*list, tapes, kSourceKindEncoderTape, false);
        // Stored after building has succeeded; if BuildSourceList throws, the next call starts
        // afresh.
        sourceList_ = std::move(list);
    }
    return sourceList_.get();
}

// Gives a null pointer for an identity without shared data; the lookup adds no entry to the map.
CountedPtr<DVDStreamData> DVDBaseSession::GetStreamData(uint32_t uniqueID) const {
    auto found = streamData_.find(uniqueID);
    return found != streamData_.end() ? found->second : CountedPtr<DVDStreamData>();
}

void DVDBaseSession::SetStreamData(uint32_t uniqueID, const CountedPtr<DVDStreamData>& data) {
    // A null pointer removes the entry instead of being stored, because Load and Open call Rebind
    // on every entry without testing it.
    if (!data) {
        streamData_.erase(uniqueID);
        return;
    }
    streamData_[uniqueID] = data;
}

DVDBaseSession::StreamMaker DVDBaseSession::FindStreamMaker(uint32_t classType) {
    for (const StreamMakerRow& row : kStreamMakers) {
        if (row.classType == classType) return row.maker;
    }
    // MakeStream turns this null into kStreamTypeInvalid.
    return nullptr;
}

// `self` has to be the counted pointer to this same session, because the record is looked up here
// while the new stream object is given `self`.
void DVDBaseSession::MakeStream(const CountedPtr<DVDBaseSession>& self, uint32_t uniqueID, DVDStream& out) {
    // Loading comes first, so that the stream is looked up in the session file rather than in the
    // summary.
    Load();
    Stream::StreamFileEditor file;
    if (!FindStreamFile(uniqueID, file)) ThrowStreamMessage(kStreamDoesNotExist);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    StreamMaker maker = FindStreamMaker(static_cast<uint32_t>(info.GetStreamClassType()));
    if (maker == nullptr) ThrowStreamMessage(kStreamTypeInvalid);
    out.Reset(maker(self, uniqueID));
}

void DVDBaseSession::GetStreamByUniqueID(const CountedPtr<DVDBaseSession>& self, uint32_t uniqueID,
                                         DVDStream& out) {
    // Tested against the record current before loading, so an unknown identity is refused without
    // reading the file. MakeStream looks again after Load, as the file may hold other streams than
    // the summary.
    if (!HasStream(uniqueID)) ThrowStreamMessage(kStreamDoesNotExist);
    MakeStream(self, uniqueID, out);
}

void DVDBaseSession::RemoveStream(uint32_t uniqueID) {
    try {
        Stream::StreamFileArray files = GetStreamFiles();
        for (uint32_t i = 0; i < files.GetCount(); ++i) {
            // Only the first record with this identity is removed; an unknown identity changes
            // nothing.
            if (files.GetAt(i).GetUniqueID() == uniqueID) {
                RemoveStreamAt(i);
                return;
            }
        }
    } catch (...) {
        // Removing a stream never fails: a record that cannot be removed stays.
    }
}

// Answers false for an index past the end and for a failure on the way, true once the record is
// gone.
bool DVDBaseSession::RemoveStreamAt(uint32_t index) {
    try {
        Stream::StreamFileArray files = GetStreamFiles();
        if (index >= files.GetCount()) return false;
        Stream::StreamFileEditor file = files.GetAt(index);
        // Read before Erase, while the record is still in the array.
        const uint32_t uniqueID = file.GetUniqueID();
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info).Clear();
        files.Erase(index);
        // Shared data belongs to the identity, not to the record: if a second record with the same
        // identity remains, its data stays.
        if (!HasStream(uniqueID)) streamData_.erase(uniqueID);
        // The removal reaches the disk with the next Save, not here.
        MarkModified();
        return true;
    } catch (...) {
        // Removing a stream never fails: a record that cannot be removed stays.
        return false;
    }
}
