// Adding streams to a session: an empty stream of a kind, one stream over a single media file, the
// streams a list of descriptions names, and the dispatch of a media file to the right import.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/MPEGKeyInfo.h"
#include "dvd/streams/MyMPEGMapBuilder.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Stream file types as the imports tell them apart.
constexpr uint32_t kFileTypeSingleMedia = 2;
constexpr uint32_t kFileTypeReducedFirst = 4; // types 4 and 5 keep only the major kind of their class
constexpr uint32_t kFileTypeReducedLast = 5;
constexpr uint32_t kFileTypeProgramStream = 6;
constexpr uint32_t kFileTypeRefused = 8;
constexpr uint32_t kFileTypeTitleSet = 9;
constexpr uint32_t kFileTypeFirstUnknown = 10;

// Class codes the imports tell apart.
constexpr uint32_t ImportClassCode(Stream::eStreamClassType type) {
    return static_cast<uint32_t>(type);
}
constexpr uint32_t kImportMPEGVideo = ImportClassCode(Stream::eStreamClassMPEGVideo);
constexpr uint32_t kImportMPEGMap = ImportClassCode(Stream::eStreamClassMPEGMap);
constexpr uint32_t kImportVideo = ImportClassCode(Stream::eStreamClassVideo);
constexpr uint32_t kImportAudio = ImportClassCode(Stream::eStreamClassAudio);

bool ImportTakesStill(uint32_t classType) {
    return classType >= ImportClassCode(Stream::eStreamClassStill) &&
           classType <= ImportClassCode(Stream::eStreamClassStillMPEG);
}

bool ImportTakesAudioFile(uint32_t classType) {
    return classType >= ImportClassCode(Stream::eStreamClassAudioWAV) &&
           classType <= ImportClassCode(Stream::eStreamClassAudioAIFF);
}

// The class code a description of file type 4 or 5 keeps: the bare major kind for video and audio.
uint32_t ImportReducedClass(uint32_t classType) {
    const uint32_t major = Stream::StreamMajorType(classType);
    if (major == Stream::StreamMajorType(kImportVideo)) return kImportVideo;
    if (major == Stream::StreamMajorType(kImportAudio)) return kImportAudio;
    return classType;
}

[[noreturn]] void ThrowImportRefused() {
    ThrowDVDErr(kImportRefused);
}

// Bad stream data (the parsers' code).
constexpr int32_t kImportBadStreamData = -20400;

// Refuses a media file whose data the MPEG import cannot take, keeping the code (-19011 nothing found,
// -20400 bad or cut data) and naming the file in the text, so that the user learns which file failed
// and why: the stream objects' "File is not valid MPEG", the file's path and the reason.
[[noreturn]] void ThrowMediaRefused(int32_t code, const FileSpec& media, const char* reason) {
    throw KV_X(kDomainDVD, code,
               StreamMessageText(kStreamFileNotValidMPEG) + ": " + media.GetPathNoThrow() + " (" + reason +
                   ")");
}

// An engine error without a text of its own: what() is only its domain's name.
bool HasNoText(const KV_X& error) {
    return std::strcmp(error.what(), DomainName(error.GetDomain())) == 0;
}

} // namespace

void DVDBaseSession::CreateStream(const CountedPtr<DVDBaseSession>& self, uint32_t streamFileType,
                                  uint32_t classType, const std::string& name, uint32_t suggestedIndex,
                                  DVDStream& out, uint32_t uniqueID, uint32_t decoderIDOffset,
                                  double startTime) {
    Load();
    // Checked before the record is added, so that a refused class leaves no stream file behind.
    if (FindStreamMaker(classType) == nullptr) ThrowStreamMessage(kStreamTypeInvalid);
    const uint32_t id = uniqueID > 0 ? uniqueID : NextUniqueID();
    Stream::StreamFileEditor file;
    GetCurrentEditor().CreateStreamFileWithID(id, file);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    info.SetName(name);
    info.SetStreamFileType(static_cast<Stream::eStreamFileType>(streamFileType));
    info.SetStreamClassType(static_cast<Stream::eStreamClassType>(classType));
    info.SetStartTime(startTime);
    info.SetSuggestedIndex(suggestedIndex);
    info.SetUniqueID(id);
    info.SetDecoderIDOffset(decoderIDOffset);
    MarkModified();
    MakeStream(self, id, out);
}

void DVDBaseSession::AddStream(const CountedPtr<DVDBaseSession>& self, uint32_t streamFileType,
                               uint32_t classType, DVDStream& out) {
    const std::string base = sessionFile_.GetBaseName();
    CreateStream(self, streamFileType, classType, base, NextSuggestedIndex(classType), out, 0, 0, 0.0);
    out.SetName(base + "_" + std::to_string(out.GetUniqueID()));
}

void DVDBaseSession::ImportFile(const CountedPtr<DVDBaseSession>& self, const FileSpec& media,
                                uint32_t streamFileType, uint32_t classType, std::vector<DVDStream>& out,
                                const Tickler& tickler) {
    Load();
    if (streamFileType == kFileTypeSingleMedia) {
        if (classType == kImportMPEGVideo || classType == kImportMPEGMap) {
            ImportMPEG(self, media, kFileTypeSingleMedia, out, tickler);
        } else if (ImportTakesStill(classType) || ImportTakesAudioFile(classType)) {
            ImportSingleFile(self, media, kFileTypeSingleMedia, classType, out);
        } else {
            ThrowImportRefused();
        }
        return;
    }
    if (streamFileType == kFileTypeProgramStream || streamFileType == kFileTypeTitleSet) {
        ImportMPEG(self, media, streamFileType, out, tickler);
        return;
    }
    ThrowImportRefused();
}

void DVDBaseSession::ImportSingleFile(const CountedPtr<DVDBaseSession>& self, const FileSpec& media,
                                      uint32_t streamFileType, uint32_t classType,
                                      std::vector<DVDStream>& out) {
    const std::string name = MakeUniqueStreamName(media.GetName());
    DVDStream stream;
    CreateStream(self, streamFileType, classType, name, NextSuggestedIndex(classType), stream, 0, 0, 0.0);
    const uint32_t id = stream.GetUniqueID();
    try {
        stream.UpdateFromSource(media);
    } catch (...) {
        // The handle goes first: its object holds the stream's shared data.
        stream.Reset();
        RemoveStream(id);
        throw;
    }
    out.push_back(std::move(stream));
}

void DVDBaseSession::ImportFromStreamInfo(const CountedPtr<DVDBaseSession>& self, const FileSpec& media,
                                          const std::vector<Stream::StreamInfoEditor>& descriptions,
                                          std::vector<DVDStream>& out, const Tickler& tickler) {
    Load();
    const uint32_t existing = GetStreamCount();
    for (const Stream::StreamInfoEditor& description : descriptions) {
        const uint32_t fileType = static_cast<uint32_t>(description.GetStreamFileType());
        if (fileType < kFileTypeSingleMedia || fileType == kFileTypeRefused ||
            fileType >= kFileTypeFirstUnknown)
            ThrowImportRefused();
        if (fileType == kFileTypeTitleSet) {
            ImportMPEG(self, media, kFileTypeTitleSet, out, tickler);
            continue;
        }
        const uint32_t id = description.GetUniqueID() + existing;
        Stream::StreamFileEditor file;
        GetCurrentEditor().CreateStreamFileWithID(id, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        info.AssignTree(description.GetNode());
        uint32_t classType = static_cast<uint32_t>(info.GetStreamClassType());
        if (fileType >= kFileTypeReducedFirst && fileType <= kFileTypeReducedLast) {
            classType = ImportReducedClass(classType);
            info.SetStreamClassType(static_cast<Stream::eStreamClassType>(classType));
        }
        if (info.GetName().empty()) info.SetName(MakeUniqueStreamName(media.GetName()));
        info.SetUniqueID(id);
        info.SetDecoderIDOffset(existing);
        info.SetSuggestedIndex(NextSuggestedIndex(classType));
        MarkModified();
        DVDStream stream;
        try {
            MakeStream(self, id, stream);
            stream.UpdateFromSource(media);
        } catch (...) {
            stream.Reset();
            RemoveStream(id);
            throw;
        }
        out.push_back(std::move(stream));
    }
}

void DVDBaseSession::ImportMPEG(const CountedPtr<DVDBaseSession>& self, const FileSpec& media,
                                uint32_t streamFileType, std::vector<DVDStream>& out,
                                const Tickler& tickler) {
    // The file type does not change the parse: the builder recognises its input by itself.
    static_cast<void>(streamFileType);
    Load();
    const uint32_t before = GetStreamCount();
    const uint32_t lastID = GetCurrentEditor().GetLastUniqueID();
    MyMPEGMapBuilder builder(*this);
    // A file cut inside a pack ends in a picture or audio frame that lacks bytes: it is refused before
    // anything is built from it, whatever its torn tail made the parse report. The builder's stream files
    // are removed again when it is not marked completed.
    constexpr const char* kCutShort = "the file ends inside a packet: it is cut short";
    try {
        builder.ParseFile(media, tickler);
    } catch (const KV_X& error) {
        // What the packs show comes first: a damaged or reordered pack is what upset the stream data,
        // and a parse stopped by it also ends inside a packet.
        std::string damage = builder.GetPackDamage();
        if (damage.empty()) damage = MPEGMapBuilder::ScanPackDamage(media);
        if (!damage.empty()) ThrowMediaRefused(kImportBadStreamData, media, damage.c_str());
        if (builder.EndedInsideUnit()) ThrowMediaRefused(kImportBadStreamData, media, kCutShort);
        if (error.GetDomain() == kDomainDVD && error.GetError() == kImportBadStreamData && HasNoText(error))
            ThrowMediaRefused(kImportBadStreamData, media, "damaged stream data");
        // A stream the engine cannot time (a picture rate it does not take) names the file and why.
        if (error.GetDomain() == kDomainDVD && error.GetError() == kKeyInfoRateNotSupported &&
            !HasNoText(error))
            ThrowMediaRefused(kKeyInfoRateNotSupported, media, error.what());
        throw;
    }
    // Damaged packs lose or mix data even where the stream data still parses: refused, never authored
    // with what they lost.
    if (const std::string damage = builder.GetPackDamage(); !damage.empty())
        ThrowMediaRefused(kImportBadStreamData, media, damage.c_str());
    if (builder.EndedInsideUnit()) ThrowMediaRefused(kImportBadStreamData, media, kCutShort);
    // Found here, before any stream of the file is used, rather than while a volume is written from it.
    if (builder.GetDiscontinuity() != nullptr)
        ThrowMediaRefused(kImportBadStreamData, media, builder.GetDiscontinuity());
    builder.MarkCompleted();
    const uint32_t found = GetStreamCount() - before;
    if (found == 0) ThrowMediaRefused(kImportRefused, media, "no MPEG stream found");
    Stream::StreamFileArray files = GetStreamFiles();
    for (uint32_t i = 0; i < found; ++i) {
        Stream::StreamInfoEditor info;
        files.GetAt(before + i).GetStreamInfo(info);
        info.SetUniqueID(lastID + found + i);
    }
    GetCurrentEditor().SetLastUniqueID(lastID + 2 * found - 1);
    MarkModified();
    for (uint32_t i = 0; i < found; ++i) {
        DVDStream stream;
        MakeStream(self, lastID + found + i, stream);
        out.push_back(std::move(stream));
    }
}

// ---- The session's map builder

MyMPEGMapBuilder::MyMPEGMapBuilder(DVDBaseSession& session)
    : MPEGMapBuilder(session.GetCurrentEditor()), owner_(&session),
      sessionFile_(session.GetSessionFileSpec()), initialStreamCount_(session.GetStreamCount()) {}

namespace {
// Writes the error of the builder's clean-up to the console; it is not passed on.
void ReportBuilderCleanupError(const std::exception* error) {
    if (error != nullptr) {
        DebugPrintf("Exception %s in ~MyMPEGMapBuilder()\n", error->what());
    } else {
        DebugPrintf("Exception in ~MyMPEGMapBuilder()\n");
    }
}
} // namespace

MyMPEGMapBuilder::~MyMPEGMapBuilder() {
    // Ending a parse that failed can fail again; the new stream files are removed all the same.
    try {
        EndOnce();
    } catch (const std::exception& error) {
        ReportBuilderCleanupError(&error);
    } catch (...) {
        ReportBuilderCleanupError(nullptr);
    }
    if (completed_) return;
    try {
        // By position, not by ID: the parse may have ended before it numbered its stream files.
        while (owner_->GetStreamCount() > initialStreamCount_) {
            if (!owner_->RemoveStreamAt(initialStreamCount_)) break;
        }
    } catch (const std::exception& error) {
        ReportBuilderCleanupError(&error);
    } catch (...) {
        ReportBuilderCleanupError(nullptr);
    }
}
