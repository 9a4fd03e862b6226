// The media importer's extension table and its import kinds over the session layer and the decoder set.
#include "dvd/session/streams/SourceMediaImporter.h"

#include <exception>
#include <utility>

#include "dvd/files/FileSpec.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/EngineMessages.h"

namespace {

// The extension table: every list holds nine kinds.
struct ImporterKindRow {
    const char* extensions[10];
    uint32_t kinds[9];
};

constexpr ImporterKindRow kImporterKindRows[] = {
    {{"mp3", "wmv", "wma", "xtl", "mov", "qt"}, {0, 1, 3, 4, 2, 5, 7, 6, 0}},
    {{"avi"}, {1, 0, 3, 4, 2, 5, 7, 6, 0}},
    {{"wav"}, {5, 0, 1, 3, 4, 2, 7, 6, 0}},
    {{"aif", "aiff"}, {6, 0, 1, 3, 4, 2, 5, 7, 0}},
    {{"ac3"}, {7, 0, 1, 3, 4, 2, 5, 6, 0}},
    {{"mps"}, {4, 3, 2, 0, 1, 5, 7, 6, 0}},
    {{"mpv", "mpg", "mpeg"}, {3, 4, 2, 0, 1, 5, 7, 6, 0}},
    {{"mpa"}, {2, 4, 3, 0, 1, 5, 7, 6, 0}},
    {{"qzv", "bmp", "gif", "jpg", "tif", "tiff", "pct", "pic", "png", "tga"}, {0, 4, 3, 8, 1, 5, 7, 2, 6}},
};

const std::vector<uint32_t>& ImporterDefaultKinds() {
    static const std::vector<uint32_t> kinds{1, 3, 4, 2, 5, 7, 6, 8, 0};
    return kinds;
}

// File type and stream class of the kinds the session layer imports; file type 0 for the others.
struct SessionKind {
    uint32_t fileType;
    uint32_t classType;
};

SessionKind SessionKindOf(uint32_t kind) {
    switch (kind) {
    case SourceMediaImporter::MPEGAudioImport:
        return {2, 0x30003};
    case SourceMediaImporter::MPEGVideoImport:
        return {2, 0x10001};
    case SourceMediaImporter::MPEGProgramImport:
        return {6, 0x10001};
    case SourceMediaImporter::WAVImport:
        return {2, 0x30001};
    case SourceMediaImporter::AIFFImport:
        return {2, 0x30006};
    case SourceMediaImporter::AC3Import:
        return {2, 0x30004};
    default:
        return {0, 0};
    }
}

// The classes whose import needs the session file open first: MPEG video, its encoder and map
// classes, and the audio map classes.
// The major kind of video streams, and the TV system codes of "StreamInfo".
constexpr uint32_t kVideoKind = 1;
constexpr uint32_t kAudioKind = 3;
constexpr uint32_t kTVSystemPAL = 1;
constexpr uint32_t kTVSystemNTSC = 2;

bool NeedsOpenSessionFile(uint32_t classType) {
    return (classType >= 0x10001 && classType <= 0x10003) || (classType >= 0x30007 && classType <= 0x3000A);
}

// The decoder set's answers when none of its decoders opens the file: no decoder (-47001), no
// audio decoder (-47002), no video decoder (-47003). They say nothing about the file itself.
bool IsNoDecoderError(const KV_X& error) {
    for (int i = 0; i < 3; ++i) {
        const TesmarMessage& record = EngineMessages::kDecoderErrors[i];
        if (error.GetDomain() == record.GetDomain() && error.GetError() == record.GetCode()) return true;
    }
    return false;
}

// A decoded video whose picture rate tells no TV system (the decoder set writes 0) takes the
// project's: the chapter walker and the transcoder need one.
void GiveVideoTheProjectStandard(SFEditor& entry, std::vector<Stream::StreamInfoEditor>& descriptions) {
    for (Stream::StreamInfoEditor& description : descriptions) {
        const uint32_t kind = static_cast<uint32_t>(description.GetStreamClassType()) >> 16;
        if (kind != kVideoKind || static_cast<uint32_t>(description.GetTVSystem()) != 0) continue;
        const bool ntsc = GetDREditor(entry).GetOverview().GetIsNTSC();
        description.SetTVSystem(static_cast<eVideoFormatType>(ntsc ? kTVSystemNTSC : kTVSystemPAL));
    }
}

// The still decoders' answer for a file none of them reads as a picture (-47004).
bool IsStillRefusal(const KV_X& error) {
    const TesmarMessage& record = EngineMessages::kDecoderErrors[3];
    return error.GetDomain() == record.GetDomain() && error.GetError() == record.GetCode();
}

} // namespace

SourceMediaImporter::SourceMediaImporter() {
    for (const ImporterKindRow& row : kImporterKindRows)
        for (const char* extension : row.extensions)
            if (extension != nullptr)
                SetKinds(extension, std::vector<uint32_t>(std::begin(row.kinds), std::end(row.kinds)));
}

SourceMediaImporter::SourceMediaImporter(CWinDecoders& decoders) : SourceMediaImporter() {
    decoders_ = &decoders;
}

SourceMediaImporter::~SourceMediaImporter() = default;

uint32_t SourceMediaImporter::CheckStreamGroups(uint32_t, uint32_t,
                                                const std::vector<ImportStreamGroup>& groups) {
    for (const ImportStreamGroup& group : groups)
        for (const auto& entry : group.entries)
            if (!entry.second) return 1;
    return 3;
}

int32_t SourceMediaImporter::FirstHook(uint32_t, uint32_t) {
    return 0;
}

int32_t SourceMediaImporter::SecondHook(uint32_t, uint32_t) {
    return 0;
}

void SourceMediaImporter::OnNotImported(const FileSpec&) {}

void SourceMediaImporter::BeforeImport(DREditor&, const FileSpec&) {}

void SourceMediaImporter::SetKinds(const std::string& extension, const std::vector<uint32_t>& kinds) {
    kinds_[ToLower(extension)] = kinds;
}

const std::vector<uint32_t>& SourceMediaImporter::GetKinds(const std::string& extension) const {
    const auto found = kinds_.find(ToLower(extension));
    return found == kinds_.end() ? ImporterDefaultKinds() : found->second;
}

int32_t SourceMediaImporter::Import(const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                                    uint32_t& firstNewStream, const Tickler& tickler) {
    // A copy: a subclass's kind may change the table.
    const std::vector<uint32_t> kinds = GetKinds(file.GetExtension());
    // The refusal kept by the session kinds lives for this call only, whichever way it ends.
    struct RefusalScope {
        std::exception_ptr& held;
        ~RefusalScope() { held = nullptr; }
    } scope{firstRefusal_};
    firstRefusal_ = nullptr;
    // Set when the still decoders, tried first, refused the file: it may be a stream of another kind
    // under a picture's name, which the kinds after them take.
    std::exception_ptr stillRefusal;
    for (const uint32_t kind : kinds) {
        firstNewStream = entry.GetStreamFileCount();
        int32_t result = 0;
        try {
            result = RunKind(kind, file, sessionFile, entry, tickler);
        } catch (const KV_X& error) {
            if (kind == DecoderImport && IsStillRefusal(error) && !stillRefusal && !firstRefusal_) {
                stillRefusal = std::current_exception();
                continue;
            }
            // The decoder set finding no decoder for a file the engine's own parsers refused
            // first: their reason (a damaged or cut file, no MPEG stream, a missing file) is the
            // one the user can act on.
            if (kind != DecoderImport || !firstRefusal_ || !IsNoDecoderError(error)) throw;
            const std::exception_ptr first = firstRefusal_;
            std::rethrow_exception(first);
        }
        if (result == 0) return 0;
        if (result == kErrUserCancel) throw KV_X(kDomainDVD, kErrUserCancel);
    }
    // No kind took a file with a picture's name: the still decoders' reason, which names it.
    if (stillRefusal) std::rethrow_exception(stillRefusal);
    OnNotImported(file);
    return kNotImported;
}

int32_t SourceMediaImporter::RunKind(uint32_t kind, const FileSpec& file, const FileSpec& sessionFile,
                                     SFEditor& entry, const Tickler& tickler) {
    if (kind == DecoderImport) return ImportThroughDecoders(file, sessionFile, entry, tickler);
    const SessionKind how = SessionKindOf(kind);
    if (how.fileType == 0) return kNotImported;
    try {
        BasicSessionFileMgr mgr(entry);
        DVDSession session = mgr.GetSession();
        std::vector<DVDStream> made;
        // MPEG audio opens the session file before importing and saves after; the others open it
        // after importing.
        const bool openFirst = kind == MPEGAudioImport;
        if (openFirst && sessionFile.IsSet()) session.Open(sessionFile);
        session.ImportFile(file, how.fileType, how.classType, made, tickler);
        if (openFirst)
            session.Save();
        else if (sessionFile.IsSet())
            session.Open(sessionFile);
        return 0;
    } catch (const KV_X& error) {
        if (!firstRefusal_) firstRefusal_ = std::current_exception();
        return error.GetError();
    } catch (const std::exception&) {
        return kNotImported;
    }
}

int32_t SourceMediaImporter::ImportThroughDecoders(const FileSpec& file, const FileSpec& sessionFile,
                                                   SFEditor& entry, const Tickler& tickler) {
    if (decoders_ == nullptr) return kNotImported;
    const SessionHooks& hooks = GetSessionHooks();
    if (!hooks.describeStreams) ThrowKVErrMsg(1, "SourceMediaImporter: no decoder description installed");
    const NodePtr scratch(new AVTreeArray(InternName("decoded")));
    Stream::StreamInfoArray described(scratch->AsMultiNode(), AVUndoAccessor());
    if (!hooks.describeStreams(*decoders_, file, described) || described.GetCount() == 0) return kNotImported;
    BasicSessionFileMgr mgr(entry);
    DVDSession session = mgr.GetSession();
    std::vector<Stream::StreamInfoEditor> descriptions;
    for (uint32_t i = 0; i < described.GetCount(); ++i) {
        // Video or audio the decoders give no length is no media (an empty or cut file they
        // recognised by its name or its first bytes).
        Stream::StreamInfoEditor description = described.GetAt(i);
        const uint32_t kind = static_cast<uint32_t>(description.GetStreamClassType()) >> 16;
        if ((kind == kVideoKind || kind == kAudioKind) && !(description.GetDuration() > 0.0)) continue;
        descriptions.push_back(description);
    }
    if (descriptions.empty()) return kNotImported;
    GiveVideoTheProjectStandard(entry, descriptions);
    if (sessionFile.IsSet() && !session.GetSessionFileSpec().IsSet()) {
        for (Stream::StreamInfoEditor& description : descriptions) {
            if (NeedsOpenSessionFile(static_cast<uint32_t>(description.GetStreamClassType()))) {
                session.Open(sessionFile);
                break;
            }
        }
    }
    std::vector<DVDStream> made;
    session.ImportFromStreamInfo(file, descriptions, made, tickler);
    return 0;
}
