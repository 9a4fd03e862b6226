// The session object's upgrade of older session records: the console line, the backup copy and the
// rewrite of a version-5 record into the current stream-file layout.
#include "dvd/streams/SessionUpgrade.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dvd/files/FileCopy.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamEnums.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/sessions/LegacyOverlayNodes.h"
#include "dvd/sessions/LegacyParamNodes.h"
#include "dvd/sessions/LegacySessionSchemas.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/TreeCache.h"

// The conversion's helpers, in a namespace of their own so that their names stay apart from those
// of the sources built with this one.
namespace session_upgrade {

// The only version the conversion reads.
constexpr uint32_t kUpgradableVersion = 5;
// The backup copy exists already: not an error for the upgrade.
constexpr int32_t kBackupExists = -16027;
// An entry point that starts with a GOP header.
constexpr uint32_t kGOPHeaderEntry = 3;

// The file references of a legacy stream file that may stand for its data, in the order they are
// tried when the stream file lists no system-stream parts.
constexpr const char* kPartFileKinds[] = {"SrcFile", "WAVFile",    "MovieFile",
                                          "EDLFile", "MPVSegFile", "RawFile"};

// A view of any node, for the generic child operations of the editor base.
class UpgradeNodeEditor : public EditorBase {
public:
    using EditorBase::EditorBase;
    EditorBase* Clone() const override { return new UpgradeNodeEditor(*this); }
};

// The named multi-node child of `node`, or null when it is absent or a leaf.
AVTreeMultiNode* FindMultiChild(AVTreeMultiNode* node, const char* name) {
    if (node == nullptr) return nullptr;
    auto found = node->Find(name);
    if (!found.IsValid() || found->IsEmpty()) return nullptr;
    return found->AsMultiNode();
}

// The file reference child of that name of a legacy stream file, or null when it is absent or
// empty. Only the references the legacy layout declares are looked up.
AVTreeMultiNode* FindLegacyFileRef(OldStreams::StreamFileEditor& file, const char* kind) {
    AVTreeMultiNode* node = FindMultiChild(file.GetNode(), kind);
    if (node == nullptr || node->AsTree() == nullptr) return nullptr;
    if (FileRef(node).IsEmpty()) return nullptr;
    return node;
}

// Copies the children of a legacy node (null: none) into the target container, replacing what it
// held.
void CopyChildren(const EditorLocator& target, AVTreeMultiNode* source) {
    UpgradeNodeEditor(target).AssignTree(source);
}

// The legacy "StreamType" families.
bool IsVideoKind(uint32_t type) {
    return type == 1 || type == 7 || type == 9 || type == 16;
}
bool IsAudioKind(uint32_t type) {
    return type == 2 || type == 3 || type == 4 || type == 10 || type == 17 || type == 18 || type == 19;
}

// True when the map lists an entry that starts with a GOP header.
bool HasGOPHeaderEntry(Stream::MPEGMapEditor& map) {
    Stream::EntryArray entries = map.GetEntryPoints();
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        if (entries.GetAt(i).GetEntryType() == kGOPHeaderEntry) return true;
    }
    return false;
}

// A header table's byte order, file offset and entry count, from the legacy table into the new one.
template <class Legacy, class Table> void UpgradeHeaderTable(Legacy legacy, Table table) {
    table.SetEndian(legacy.GetEndian());
    table.SetFileOffset(legacy.GetFileOffset());
    table.SetNumEntries(legacy.GetNumEntries());
}

// Video and still kinds: the source description, the header tables and the parameter data file.
void ConvertVideo(OldStreams::StreamFileEditor& legacy, Stream::StreamFileEditor& file,
                  Stream::StreamInfoEditor& info) {
    OldStreams::VideoParamsEditor video;
    legacy.GetMPEGVideoParams(video);
    OldStreams::VideoSrcParamsEditor source(video.GetVideoSrcParamsLocator());
    OldStreams::SrcBasicParamsEditor basic(source.GetBasicParamsLocator());
    OldStreams::SrcVideoParamsEditor picture(source.GetVideoParamsLocator());
    OldStreams::SrcMPEGVideoParamsEditor mpeg(picture.GetSrcMPEGVideoParamsLocator());

    CopySourceBasicParams(basic, info);
    CopySourcePictureParams(picture, mpeg, info);
    Stream::MPEGMapEditor map;
    info.SetMissingSeqHdr(HasGOPHeaderEntry(file.GetMPEGMap(map)));

    Stream::MPVNavContainersEditor nav;
    file.GetMPVNavContainers(nav);
    UpgradeHeaderTable(OldStreams::SeqHeaderEditor(video.GetSeq_HeaderLocator()),
                       Stream::SeqHeaderEditor(nav.GetSeqHeaderNode()));
    UpgradeHeaderTable(OldStreams::GOPHeaderEditor(video.GetGOP_HeaderLocator()),
                       Stream::GOPHeaderEditor(nav.GetGOPHeaderNode()));
    UpgradeHeaderTable(OldStreams::PicHeaderEditor(video.GetPic_HeaderLocator()),
                       Stream::PicHeaderEditor(nav.GetPicHeaderNode()));
    FileRef paramData;
    nav.SetParamDataFile(video.GetParamDataFile(paramData));
}

// Audio kinds: the source description and the navigation side file.
void ConvertAudio(OldStreams::StreamFileEditor& legacy, Stream::StreamFileEditor& file,
                  Stream::StreamInfoEditor& info) {
    OldStreams::AudioParamsEditor audio;
    legacy.GetAudioParams(audio);
    OldStreams::AudioSrcParamsEditor source(audio.GetAudioSrcParamsLocator());
    OldStreams::SrcBasicParamsEditor basic(source.GetBasicParamsLocator());
    OldStreams::SrcAudioParamsEditor format(source.GetAudioParamsLocator());
    OldStreams::SrcMPEGAudioParamsEditor mpeg(format.GetSrcMPEGAudioParamsLocator());

    CopySourceBasicParams(basic, info);
    CopySourceAudioParams(format, mpeg, info);
    FileRef navData;
    file.SetMPEGAudioNavDataFile(audio.GetParamDataFile(navData));
}

// The system-stream parts of the new stream file: the legacy parts, or else one part over the
// first data file the legacy stream file names, sized from the file found from `base`.
void ConvertParts(OldStreams::StreamFileEditor& legacy, Stream::StreamFileEditor& file,
                  const FileSpec& base) {
    AVTreeMultiNode* oldParts = FindMultiChild(legacy.GetNode(), "SystemStreamParts");
    Stream::SystemStreamPartArray parts = file.GetSystemStreamParts();
    CopyChildren(parts.GetLocator(), oldParts);
    if (parts.GetCount() > 0) return;
    for (const char* kind : kPartFileKinds) {
        AVTreeMultiNode* reference = FindLegacyFileRef(legacy, kind);
        if (reference == nullptr) continue;
        Stream::SystemStreamPartEditor part = parts.AppendNew();
        FileRef stored(reference);
        part.SetFile(stored);
        part.SetFrom(0);
        FileRef partFile;
        part.GetFile(partFile);
        FileSpec found;
        partFile.ResolveFrom(found, base, GetDefaultResolveFlags(), GetLocateChooser());
        part.SetTo(found.GetSize());
        part.SetAssetModDate(static_cast<uint32_t>(found.GetModifiedDate()));
        return;
    }
}

// One legacy stream record and its stream file into a new "StreamFile" of the record.
void ConvertStream(OldStreams::StreamInfoEditor& record, Stream::SessionFileEditor& editor,
                   const FileSpec& base) {
    OldStreams::StreamFileEditor legacy;
    record.GetStreamFile(legacy);
    const bool inSystemStream = UpgradeNodeEditor(legacy.GetSystemStreamPartsLocator()).GetChildCount() > 0;

    Stream::StreamFileEditor file = editor.GetStreamFileArray().AppendNew();
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    info.SetDecoderIDOffset(record.GetDecoderIDOffset());
    info.SetName(record.GetName());
    info.SetUniqueID(record.GetUniqueID());
    info.SetStreamClassType(static_cast<Stream::eStreamClassType>(record.GetStreamClassType(inSystemStream)));

    CopyChildren(file.GetChapterPoints().GetLocator(), FindMultiChild(record.GetNode(), "ChapterPoints"));
    CopyChildren(file.GetSourceArray().GetLocator(), FindMultiChild(legacy.GetNode(), "SourceArray"));
    Stream::MPEGMapEditor map;
    CopyChildren(file.GetMPEGMap(map).GetLocator(), FindMultiChild(legacy.GetNode(), "MPEGMap"));

    if (AVTreeMultiNode* thumb = FindLegacyFileRef(legacy, "ThumbFile")) {
        FileRef reference(thumb);
        file.SetThumbFile(reference);
        FileRef copied;
        file.GetThumbFile(copied);
        FileSpec found;
        copied.ResolveFrom(found, base, GetDefaultResolveFlags() | kResolveNoThrow, GetLocateChooser());
        if (found.IsSet()) copied.SetFromSpec(found, base);
    }
    ConvertParts(legacy, file, base);

    info.SetPeakBitRate(legacy.GetPeakBitRate());
    info.SetAUInfoSize(legacy.GetAUInfoSize());
    info.SetAUInfoOffset(legacy.GetAUInfoOffset());
    info.SetFileOffset(legacy.GetfileOffset());
    info.SetPicPosition(legacy.GetpicPosition());
    info.SetPicStruct(static_cast<ePictureStruct>(legacy.GetpicStruct()));
    info.SetTemporalRef(legacy.GettemporalRef());
    info.SetTopFieldFirst(legacy.GettopFieldFirst());
    info.SetSize(legacy.GetSize());
    info.SetDuration(legacy.GetDuration());

    const uint32_t type = record.GetStreamType();
    if (IsVideoKind(type)) {
        ConvertVideo(legacy, file, info);
    } else if (type == 5 || type == 8) {
        CopyChildren(file.GetSPUParamsNode(), FindMultiChild(legacy.GetNode(), "SPUParams"));
    } else if (type == 6) {
        CopyChildren(file.GetHLIParamsNode(), FindMultiChild(legacy.GetNode(), "HLIParams"));
    } else if (type == 14 || type == 15) {
        Stream::OGTParamsEditor overlay;
        CopyChildren(file.GetOGTParams(overlay).GetLocator(), FindMultiChild(legacy.GetNode(), "OGTParams"));
    } else if (IsAudioKind(type)) {
        ConvertAudio(legacy, file, info);
    }
}

// Empties the named container child of the node when it has one.
void EmptyChild(AVTreeMultiNode* node, const char* name) {
    AVTreeMultiNode* child = FindMultiChild(node, name);
    if (child != nullptr) UpgradeNodeEditor(EditorLocator{child, nullptr, AVUndoAccessor(), nullptr}).Clear();
}

} // namespace session_upgrade

void CopySourceBasicParams(OldStreams::SrcBasicParamsEditor& basic, Stream::StreamInfoEditor& info) {
    info.SetStreamFileType(static_cast<Stream::eStreamFileType>(basic.GetStreamFileType()));
    info.SetDuration(basic.GetDuration());
    info.SetBitRate(basic.GetBitRate());
    info.SetAssetModDate(static_cast<uint32_t>(basic.GetSrcModificationDate()));
}

void CopySourcePictureParams(OldStreams::SrcVideoParamsEditor& picture,
                             OldStreams::SrcMPEGVideoParamsEditor& mpeg, Stream::StreamInfoEditor& info) {
    info.SetFrameRate(picture.GetFrameRate());
    RectEditor rect;
    session_upgrade::CopyChildren(info.GetFrameRectNode(), picture.GetFrameRect(rect).GetNode());
    session_upgrade::CopyChildren(info.GetBoundingRectNode(), picture.GetBoundingRect(rect).GetNode());
    info.SetTVSystem(static_cast<eVideoFormatType>(mpeg.GetTVSystem()));
    info.SetCompression(static_cast<eMPEGType>(mpeg.GetCompression()));
    info.SetAspectRatio(static_cast<eAspectRatioType>(mpeg.GetAspectRatio()));
    info.SetProgSeq(mpeg.GetProgSeq());
    info.SetUserData(mpeg.GetUserData());
    info.SetMissingSysHdr(mpeg.GetMissingSysHdr());
}

void CopySourceAudioParams(OldStreams::SrcAudioParamsEditor& format,
                           OldStreams::SrcMPEGAudioParamsEditor& mpeg, Stream::StreamInfoEditor& info) {
    info.SetSampleRate(format.GetSampleRate());
    info.SetSampleSize(static_cast<uint32_t>(format.GetSampleSize()));
    info.SetNumChannels(static_cast<uint32_t>(format.GetNumChannels()));
    info.SetLayer(static_cast<M1ATypes::eMPEGAudioLayer>(mpeg.GetLayer()));
}

void ClearEditorBindings(AVTreeMultiNode* node) {
    if (node == nullptr) return;
    // Children before their parent, with a stack of its own: the depth comes from a file. Only the
    // subtrees that exist are entered: an absent slot of a bound node is not created.
    struct Frame {
        AVTreeMultiNode* node;
        uint32_t next;
    };
    std::vector<Frame> stack{{node, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->ChildCount()) {
            const uint32_t i = top.next++;
            AVTreeMultiNode* child = nullptr;
            if (AVTree* tree = AVTree::GetChildTreeAt(*top.node, i))
                child = tree->AsMultiNode();
            else if (AVTreeArray* array = AVTree::GetChildArrayAt(*top.node, i))
                child = array->AsMultiNode();
            if (child != nullptr) stack.push_back({child, 0});
            continue;
        }
        AVTreeMultiNode* done = top.node;
        stack.pop_back();
        if (AVUndo::FindCache(done) == nullptr) continue;
        AVUndo::ClearCache(done);
        AVUndo::SetChildFactory(done, AVUndo::ChildFactory());
    }
}

void DVDBaseSession::ConvertFromVersion5(Stream::SessionFileEditor& editor) {
    AVTreeMultiNode* node = editor.GetNode();
    editor.CheckValid();
    const FileSpec base = sessionFile_.IsSet() ? sessionFile_.GetParent() : baseFolder_;
    // The legacy content is read from a copy (reading may add missing children to it); the node is
    // rewritten and, when the rewrite fails, given back a second, untouched copy.
    NodePtr scratch(node->Clone());
    NodePtr original(node->Clone());
    const NameAtom oldName = node->GetName();
    try {
        node->Rename("session");
        session_upgrade::EmptyChild(node, "StreamInfoArray");
        session_upgrade::EmptyChild(node, "StreamFileArray");
        AVTreeMultiNode* legacyRoot = scratch->AsMultiNode();
        OldStreams::SessionFileEditor legacy(
            EditorLocator{legacyRoot, legacyRoot, AVUndoAccessor(), nullptr});
        EditorArray<OldStreams::StreamInfoEditor> records(legacy.GetStreamInfoArrayLocator());
        for (uint32_t i = 0; i < records.GetCount(); ++i) {
            OldStreams::StreamInfoEditor record = records.GetAt(i);
            session_upgrade::ConvertStream(record, editor, base);
        }
    } catch (...) {
        node->AssignContents(*original);
        node->Rename(oldName);
        throw;
    }
}

void DVDBaseSession::UpdateVersion(Stream::SessionFileEditor& editor) {
    if (!CheckVersion(editor)) return;
    const uint32_t version = editor.GetCurrentVersion();
    const std::string path = sessionFile_.IsSet() ? sessionFile_.GetPath() : std::string();
    DebugPrintf("Updating session %s from version %u to version %u\n", path.c_str(), version,
                kSessionCurrentVersion);
    if (sessionFile_.IsSet() && sessionFile_.PathExists() && !IsReadOnly()) {
        // An existing backup is the oldest copy of the file: it is kept as it is.
        const std::string backup = VersionedCopyPath(path, static_cast<int32_t>(version));
        if (!FileSpec(backup).PathExists()) {
            try {
                SaveVersionedCopy(path, static_cast<int32_t>(version), nullptr);
            } catch (const KV_X& error) {
                if (error.GetError() != session_upgrade::kBackupExists) throw;
            }
        }
    }
    if (version != session_upgrade::kUpgradableVersion) ThrowStreamMessage(kSessionVersionInvalid);
    ConvertFromVersion5(editor);
    ClearEditorBindings(editor.GetNode());
    // The root learns the current schema's editor classes again.
    AVUndo::SetChildFactory(editor.GetNode(), Stream::SessionFileEditorBase::kSchema.GetChildFactory());
    editor.SetCurrentVersion(kSessionCurrentVersion);
    editor.GetNode()->MarkChanged();
    MarkModified();
    converted_ = true;
}
