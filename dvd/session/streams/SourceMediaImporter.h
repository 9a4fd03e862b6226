// The media importer: for each file extension an ordered list of ways (import kinds) to bring a media
// file's streams into a session file, tried until one succeeds.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

class CWinDecoders;
class DREditor;
class FileSpec;
class SFEditor;
class Tickler;

// One group of streams seen by the stream-group check: entries by name, each with its flag.
struct ImportStreamGroup {
    std::map<std::string, bool> entries;
};

// Made by the caller for one action (on the stack) and handed down to the per-file import step
// (SourceImport.h); used for one or more files, one thread at a time. Kinds:
//   0 through the decoder set: its description of the file's streams is imported;
//   1 never takes a file;
//   2 MPEG audio (class 0x30003), 3 MPEG video (0x10001), 4 MPEG program stream (0x10001, file
//     type 6), 5 WAV (0x30001), 6 AIFF (0x30006), 7 AC-3 (0x30004), each through the session layer;
//   8 and above never take a file.
class SourceMediaImporter {
public:
    enum ImportKind : uint32_t {
        DecoderImport = 0,
        Unsupported = 1,
        MPEGAudioImport = 2,
        MPEGVideoImport = 3,
        MPEGProgramImport = 4,
        WAVImport = 5,
        AIFFImport = 6,
        AC3Import = 7,
    };
    // Answer of Import when no kind took the file.
    static constexpr int32_t kNotImported = -19011;

    // Without a decoder set: kind 0 then never takes a file.
    SourceMediaImporter();
    // The decoder set is not owned and must outlive the importer.
    explicit SourceMediaImporter(CWinDecoders& decoders);
    SourceMediaImporter(const SourceMediaImporter&) = delete;
    SourceMediaImporter& operator=(const SourceMediaImporter&) = delete;
    virtual ~SourceMediaImporter();

    // 3 when every entry of every group has its flag set (also for no group), else 1. The first two
    // arguments are not read.
    virtual uint32_t CheckStreamGroups(uint32_t first, uint32_t second,
                                       const std::vector<ImportStreamGroup>& groups);
    // Hooks for subclasses, called by no operation of the engine; both answer 0.
    virtual int32_t FirstHook(uint32_t first, uint32_t second);
    virtual int32_t SecondHook(uint32_t first, uint32_t second);
    // Runs with the file when no kind took it, before Import answers -19011; does nothing here.
    virtual void OnNotImported(const FileSpec& file);
    // Runs before the media import of a project (ImportMediaFileWithHook); does nothing here.
    virtual void BeforeImport(DREditor& root, const FileSpec& source);

    // Imports `file` into the session of `entry` (bound); `sessionFile` is the session file to open
    // when a kind needs one (unset: none). Before each kind `firstNewStream` receives the entry's
    // stream-file count, so that after success it holds the index of the first stream added. 0 on
    // success; -19011 when every kind failed (OnNotImported ran first). A kind answering -19012 (the
    // user cancelled) is thrown at once as KV_X ('DVer', -19012) and no later kind runs. Streams a
    // failed kind added stay. An exception of kind 0 passes through and ends the import, except
    // when the decoder set opens no decoder for the file (DVer -47001, -47002, -47003) after an
    // earlier kind refused it with an engine error: that first refusal is thrown instead, since it
    // tells what is wrong with the file itself; and except when the still decoders, tried first,
    // read no picture in it (-47004): the kinds after them try the file (an MPEG stream named as a
    // picture imports as the stream it is), and when none takes it that refusal is thrown.
    virtual int32_t Import(const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                           uint32_t& firstNewStream, const Tickler& tickler);

    // Stores the kinds for the extension (lower-cased, without the point), replacing earlier ones.
    void SetKinds(const std::string& extension, const std::vector<uint32_t>& kinds);
    // The kinds tried for the extension (any case): its own list, else the default list
    // 1, 3, 4, 2, 5, 7, 6, 8, 0.
    const std::vector<uint32_t>& GetKinds(const std::string& extension) const;

protected:
    // Runs one kind and answers 0 when it took the file, else an error code. Kinds 2 to 7 answer the
    // code of a KV_X they meet (the first one met during an Import is kept for it) and -19011 for
    // any other exception; kind 0 catches nothing.
    virtual int32_t RunKind(uint32_t kind, const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                            const Tickler& tickler);

private:
    int32_t ImportThroughDecoders(const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                                  const Tickler& tickler);

    std::map<std::string, std::vector<uint32_t>> kinds_;
    CWinDecoders* decoders_ = nullptr;
    // The first engine error a session kind met during the running Import; null when none.
    std::exception_ptr firstRefusal_;
};
