// The session object: a project's record of one session file, the file read lazily and saved when
// changed, the per-stream shared data, and the factory of stream objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"

class DVDBaseStream;
class DVDStream;
class DVDStreamData;
class SourceList;
class Tickler;

// Session file versions.
inline constexpr uint32_t kSessionCurrentVersion = 6;
// Root type and creator of a written session file.
inline constexpr uint32_t kSessionFileType = 0x5871536E;    // 'XqSn'
inline constexpr uint32_t kSessionFileCreator = 0x5162576B; // 'QbWk'
// Buffer of the session file's byte stream, bytes.
inline constexpr int32_t kSessionFileBuffer = 0x20000;

// One session. Until something needs the full records it answers from the summary (the project's
// copy of the session file's tree); the file is read at most once per object. Shared through a
// CountedPtr by the DVDSession handles, the manager's cache and every stream object made from it.
// One thread at a time.
class DVDBaseSession {
public:
    // The maker of the stream object of one class code (the stream factory's table).
    using StreamMaker = DVDBaseStream* (*)(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID);

    // Over a copy of `summary` and the project file. A version-5 summary or session file is
    // converted to the current layout (UpdateVersion). Throws the version errors ('DVer' -19015 for
    // 7 or more, -19813 for 0 to 4) and the load errors of a session file that must be read;
    // nothing is made then.
    DVDBaseSession(const Stream::SessionFileEditor& summary, const FileSpec& projectFile);
    DVDBaseSession(const DVDBaseSession&) = delete;
    DVDBaseSession& operator=(const DVDBaseSession&) = delete;
    virtual ~DVDBaseSession();

    // False when the session file is unset or missing; else whether it or its folder is read-only.
    virtual bool IsReadOnly();
    // The session file is set and does not exist.
    bool IsNew();

    void Load();
    void Save();
    // Moves the session to `file`: every part reference is rebased onto it, and it is saved there.
    void Open(const FileSpec& file);
    // Copies the loaded session's version and stream records into the summary.
    void SyncSummary();
    // The project moved: the summary's references are relative to the new project file's folder
    // from now on, and the summary takes the loaded stream records again.
    void SetProjectFile(const FileSpec& projectFile);

    Stream::SessionFileEditor GetSessionFile();
    FileSpec GetSessionFileSpec() const { return sessionFile_; }
    FileSpec GetSessionFolderSpec() const { return baseFolder_; }
    // The session editor when loaded, otherwise the summary editor.
    Stream::SessionFileEditor& GetCurrentEditor();
    Stream::StreamFileArray GetStreamFiles();
    uint32_t GetStreamCount();
    bool HasStream(uint32_t uniqueID);
    // `out` becomes the current editor's stream file of that ID; false, `out` unbound, when none.
    bool FindStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out);
    uint32_t NextUniqueID();
    uint32_t NextSuggestedIndex(uint32_t classType);
    std::string MakeUniqueStreamName(const std::string& name);
    // Built on first use from the session file's tape list; none before the file is loaded.
    SourceList* GetSourceList();

    // The stream data registered for the ID (a new reference), empty when none.
    CountedPtr<DVDStreamData> GetStreamData(uint32_t uniqueID) const;
    // Registers `data` for the ID, releasing the one registered before; an empty handle clears it.
    void SetStreamData(uint32_t uniqueID, const CountedPtr<DVDStreamData>& data);
    size_t GetStreamDataCount() const noexcept { return streamData_.size(); }

    // Makes the stream object of the stream file with that ID (class from its "StreamClassType")
    // into `out`. Loads the session first. -19801 for an unknown class, -19803 for an unknown ID.
    void MakeStream(const CountedPtr<DVDBaseSession>& self, uint32_t uniqueID, DVDStream& out);
    void GetStreamByUniqueID(const CountedPtr<DVDBaseSession>& self, uint32_t uniqueID, DVDStream& out);
    // Removes the stream file and its data registration; never throws.
    void RemoveStream(uint32_t uniqueID);
    // Removes the stream file at the index (nothing past the end), and the data registration of its
    // ID when no other stream file has that ID; never throws. False when nothing was removed.
    bool RemoveStreamAt(uint32_t index);
    // ---- Adding streams. New handles are appended to `out` in the order their streams are made;
    // streams made before a failure stay in the list and in the session unless stated otherwise.
    // A class code the factory refuses throws 'DVer' -19801 before anything is added.

    // Appends a stream file with `uniqueID` (0: NextUniqueID) whose StreamInfo holds the arguments,
    // and makes its stream object into `out`. Loads the session first.
    void CreateStream(const CountedPtr<DVDBaseSession>& self, uint32_t streamFileType, uint32_t classType,
                      const std::string& name, uint32_t suggestedIndex, DVDStream& out, uint32_t uniqueID,
                      uint32_t decoderIDOffset, double startTime);
    // Creates an empty stream named after the session file's base name, "_" and the new unique ID.
    void AddStream(const CountedPtr<DVDBaseSession>& self, uint32_t streamFileType, uint32_t classType,
                   DVDStream& out);
    // Imports one media file: file type 2 with an MPEG video or MPEG map class parses it as MPEG,
    // with a still or audio file class makes one stream for it; file types 6 and 9 parse it as
    // MPEG. Any other file type or class throws 'DVer' -19011.
    void ImportFile(const CountedPtr<DVDBaseSession>& self, const FileSpec& media, uint32_t streamFileType,
                    uint32_t classType, std::vector<DVDStream>& out, const Tickler& tickler);
    // One stream over the whole media file, named after it (made unique). When the stream cannot be
    // updated from the file it is removed again and the error passes on.
    void ImportSingleFile(const CountedPtr<DVDBaseSession>& self, const FileSpec& media,
                          uint32_t streamFileType, uint32_t classType, std::vector<DVDStream>& out);
    // One stream per description (a copy of its StreamInfo children, its unique ID and decoder ID
    // offset moved past the session's stream count), each updated from the media file; a
    // description of file type 9 parses the media file as MPEG. File types below 2, 8 and 10 or
    // more throw 'DVer' -19011 when reached.
    void ImportFromStreamInfo(const CountedPtr<DVDBaseSession>& self, const FileSpec& media,
                              const std::vector<Stream::StreamInfoEditor>& descriptions,
                              std::vector<DVDStream>& out, const Tickler& tickler);
    // Every elementary stream the MPEG map builder finds in the media file, as new streams with
    // consecutive unique IDs. No stream found throws 'DVer' -19011; a failed parse leaves no new
    // stream file behind and passes its error on.
    void ImportMPEG(const CountedPtr<DVDBaseSession>& self, const FileSpec& media, uint32_t streamFileType,
                    std::vector<DVDStream>& out, const Tickler& tickler);
    void MarkModified();

    // True once the session file was read; true when the read converted an older version.
    bool IsLoaded() const noexcept { return loaded_; }
    bool IsConverted() const noexcept { return converted_; }
    // The stream factory's maker for the class code; null for a code the factory refuses.
    static StreamMaker FindStreamMaker(uint32_t classType);

private:
    // 7 or more throws -19015; answers whether the version is below the current one.
    static bool CheckVersion(Stream::SessionFileEditor& editor);
    // Brings an older record up to the current version (SessionUpgrade.cpp). Nothing for a current
    // record. Otherwise prints "Updating session <path> from version <v> to version 6" on the
    // standard output and keeps a backup copy "<file>.v<v>" of the session file beside it (an
    // existing backup is kept as it is); then converts version 5 in place, or refuses 0 to 4
    // ('DVer' -19813, record unchanged). A conversion that fails leaves the record as it was.
    void UpdateVersion(Stream::SessionFileEditor& editor);
    // Rewrites a version-5 record (a "StreamInfoArray" of legacy stream records) into the
    // version-6 layout: one "StreamFile" per legacy record under "StreamFileArray".
    void ConvertFromVersion5(Stream::SessionFileEditor& editor);
    void InitNewSummary();

    // Copies the session's stream records into the summary (a bound session editor).
    void CopyStreamsToSummary();

    FileSpec sessionFile_;
    FileSpec baseFolder_;
    FileSpec projectFolder_; // the summary's base folder
    std::unique_ptr<SourceList> sourceList_;
    NodePtr sessionTree_;
    Stream::SessionFileEditor sessionEditor_;
    Stream::SessionFileEditor summary_;
    // Keyed by unique ID: a stored ID is untrusted, so no table is sized from it.
    std::map<uint32_t, CountedPtr<DVDStreamData>> streamData_;
    bool converted_ = false;
    bool loaded_ = false;
};
