// The session object: a project's record of one session file, the file read lazily and saved when
// changed, the per-stream shared data, and the factory of stream objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/streams/CountedPtr.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/tree/AVTree.h"

class DVDBaseStream;
class DVDStream;
class DVDStreamData;
class SourceList;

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
    // Creates an empty stream named after the session file's base name, "_" and the new unique ID.
    void AddStream(const CountedPtr<DVDBaseSession>& self, uint32_t streamFileType, uint32_t classType,
                   DVDStream& out);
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
