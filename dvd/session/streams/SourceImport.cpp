// Importing a media file with its companions into the project's session files, and the media
// palette entries of the imported streams.
#include "dvd/session/streams/SourceImport.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/StreamSessionMessages.h"

namespace {

const TesmarMessage& kSessionFileNotFound = StreamSessionMessages::kStreamSessionMessages[14]; // -19814

// The importers' answer for a file none of them takes.
constexpr int32_t kNotImported = -19011;

// The session file and its folder as an import attempt found them. A failed attempt for a new
// entry removes what it made of them (the MPEG audio import opens, and so writes, the session file
// before it reads the source), so that a refused or missing source leaves nothing beside it. The
// folder goes only when it is empty again; what was there before the attempt stays.
class SessionFileBefore {
public:
    explicit SessionFileBefore(const FileSpec& sessionFile) {
        if (!sessionFile.IsSet()) return;
        path_ = sessionFile.GetPath();
        fileWasThere_ = sessionFile.Exists();
        const FileSpec folder = sessionFile.GetParent();
        folderPath_ = folder.IsSet() ? folder.GetPath() : std::string();
        folderWasThere_ = folderPath_.empty() || folder.Exists();
    }

    // Never throws: the import's own error is the one the caller gets.
    void RemoveWhatWasMade() const noexcept {
        if (path_.empty()) return;
        try {
            FileSpec file(path_);
            if (!fileWasThere_ && file.Exists() && !file.IsFolder()) (void)file.Remove();
            if (!folderWasThere_) RemoveFolderIfEmpty(folderPath_);
        } catch (...) {
            // A file that cannot be removed stays; the next import of the source makes it anew.
        }
    }

private:
    std::string path_;
    std::string folderPath_;
    bool fileWasThere_ = true;
    bool folderWasThere_ = true;
};

bool IsSkippedCompanion(const FileSpec& file) {
    const std::string extension = ToLower(file.GetExtension());
    for (const char* skipped : kSkippedCompanionExtensions)
        if (extension == skipped) return true;
    return false;
}

// The indexes of a run of imports: the smallest first new stream index, and the source's own.
struct ImportIndexes {
    uint32_t& smallest;
    int32_t* own;
    bool any = false;

    void Fold(uint32_t index, bool isSource) {
        if (!any || index < smallest) smallest = index;
        any = true;
        if (isSource && own != nullptr) *own = static_cast<int32_t>(index);
    }
};

// The importers' refusal named after the file: the text the C interface shows for the error, then ": "
// and the file's path (domain and code kept).
[[noreturn]] void ThrowNamingFile(const KV_X& error, const FileSpec& source) {
    const std::string path = source.GetPathNoThrow();
    KV_X named(error);
    CErrorMessageFinder finder;
    named.SetMessage(finder.GetExceptionMessage(error) + ": " + path);
    named.SetFinal(true);
    throw named;
}

// Whether the entry's session holds stream files, none of them of the source.
bool DescribesOthersOnly(DREditor& root, SFEditor& entry, const FileSpec& source) {
    if (!entry.IsValid() || entry.GetStreamFileCount() == 0) return false;
    NodePtr scratch(new AVTree(InternName("File")));
    FileRef reference(scratch->AsMultiNode(), source, root.GetProjectFile());
    Stream::StreamFileEditor found;
    entry.FindStreamFileByFile(reference, found);
    return !found.IsValid();
}

} // namespace

// ---- Import --------------------------------------------------------------------------------------

void SourceImport::ImportMediaFile(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                                   SourceMediaImporter& importer, SFEditor& entry, uint32_t& firstNewStream,
                                   const Tickler& tickler, int32_t* ownIndex,
                                   const std::vector<std::string>* companions) {
    if (ownIndex != nullptr) *ownIndex = -1;
    if (EqualNoCase(source.GetExtension(), "ses")) {
        UseSessionFile(source, entry, root, firstNewStream);
        return;
    }
    ImportIndexes indexes{firstNewStream, ownIndex};
    const std::string sourceName = source.GetName();
    // The entry F went into: a companion that fails after it may leave `entry` unbound.
    SFEditor sourceEntry;
    // One file of the run; `isSource`: the file is F itself, whose failures always pass on.
    // An empty companion set takes the source alone: it keeps a session file of its own.
    const bool alone = companions != nullptr && companions->empty();
    const auto importFile = [&](const FileSpec& file, bool isSource, bool skipOtherErrors) {
        try {
            uint32_t first = 0;
            ImportOne(file, entry, first, root, targetFolder, importer, tickler, alone);
            indexes.Fold(first, isSource);
            if (isSource) sourceEntry = entry;
        } catch (const KV_X& error) {
            if (isSource || error.GetError() == kErrUserCancel) throw;
        } catch (const std::exception&) {
            if (isSource || !skipOtherErrors) throw;
        }
    };
    if (companions != nullptr) {
        for (const std::string& extension : *companions) {
            const FileSpec companion(ReplaceExtension(source.GetPath(), extension, true));
            if (!companion.Exists()) continue;
            importFile(companion, EqualNoCase(companion.GetName(), sourceName), false);
        }
        importFile(source, true, false);
    } else {
        // A missing source (or a folder) has no folder walk; it goes to the importers as it is,
        // which refuse it by its path, as does a source the walk did not meet.
        bool sourceMet = false;
        if (source.Exists() && !source.IsFolder()) {
            const std::string baseName = source.GetBaseName();
            FolderIterator walk(source.GetParent());
            FileSpec file;
            for (bool more = walk.First(file); more; more = walk.Next(file)) {
                if (file.IsFolder() || IsSkippedCompanion(file)) continue;
                if (!EqualNoCase(file.GetBaseName(), baseName)) continue;
                const bool isSource = EqualNoCase(file.GetName(), sourceName);
                sourceMet = sourceMet || isSource;
                importFile(file, isSource, true);
            }
        }
        if (!sourceMet) importFile(source, true, false);
    }
    if (sourceEntry.IsValid()) entry = sourceEntry;
    BasicSessionFileMgr mgr(entry);
    mgr.GetSession().Save();
}

void SourceImport::ImportOne(const FileSpec& source, SFEditor& entry, uint32_t& firstNewStream,
                             DREditor& root, const FileSpec& targetFolder, SourceMediaImporter& importer,
                             const Tickler& tickler, bool alone) {
    bool newEntry = false;
    FileSpec sessionFile;
    if (FindImported(root, source, targetFolder, entry, firstNewStream, newEntry, sessionFile, alone)) return;
    (void)RunImporters(root, source, sessionFile, importer, entry, firstNewStream, newEntry, tickler);
}

bool SourceImport::FindImported(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                                SFEditor& entry, uint32_t& streamIndex, bool& newEntry, FileSpec& sessionFile,
                                bool alone) {
    sessionFile = StreamFiles::ChooseSessionFilePath(source, targetFolder, root);
    if (alone) sessionFile = OwnSessionFile(root, sessionFile, source);
    entry = SFEditor();
    if (sessionFile.IsSet() && sessionFile.Exists()) {
        entry = root.FindSessionFileOfSessionFile(sessionFile);
        if (!entry.IsValid()) {
            uint32_t ignored = 0;
            UseSessionFile(sessionFile, entry, root, ignored);
            newEntry = true;
            // A session file left beside the source by an earlier import is used only while it describes
            // the source; a stale one is made again from the source.
            if (!DescribesItsSources(BasicSessionFileMgr(entry).GetSession())) {
                root.RemoveSessionFile(entry.GetName());
                entry = SFEditor();
                if (const int32_t removed = FileSpec(sessionFile).Remove())
                    ThrowFileError(removed, sessionFile);
            }
        }
    } else {
        entry = root.FindSessionFileOfSource(source);
    }
    if (!entry.IsValid()) {
        entry = root.AddSessionFileEntry();
        entry.SetSFType(static_cast<DravelCore::SFType>(0));
        newEntry = true;
        return false;
    }
    NodePtr scratch(new AVTree(InternName("File")));
    FileRef reference(scratch->AsMultiNode(), source, root.GetProjectFile());
    Stream::StreamFileEditor found;
    entry.FindStreamFileByFile(reference, found);
    if (!found.IsValid()) return false;
    streamIndex = static_cast<uint32_t>(found.GetIndexInParent());
    return true;
}

int32_t SourceImport::RunImporters(DREditor& root, const FileSpec& source, const FileSpec& sessionFile,
                                   SourceMediaImporter& importer, SFEditor& entry, uint32_t& firstNewStream,
                                   bool newEntry, const Tickler& tickler) {
    // A refused file leaves no entry of its own behind, nor an entry emptied by the attempt, nor a
    // session file the attempt made for its new entry.
    const SessionFileBefore before(newEntry ? sessionFile : FileSpec());
    const auto discard = [&] {
        if (newEntry && entry.IsValid()) {
            root.RemoveSessionFile(entry.GetName());
            entry = SFEditor();
            before.RemoveWhatWasMade();
        } else if (entry.IsValid() && entry.GetStreamFileCount() == 0) {
            entry.Clear();
        }
    };
    int32_t code = 0;
    try {
        code = importer.Import(source, sessionFile, entry, firstNewStream, tickler);
    } catch (const FileError&) {
        discard();
        throw;
    } catch (const KV_X& error) {
        discard();
        if (error.GetError() == kErrUserCancel) throw;
        if (std::string(error.what()).find(source.GetPathNoThrow()) != std::string::npos) throw;
        ThrowNamingFile(error, source);
    } catch (...) {
        discard();
        throw;
    }
    if (code == 0) return 0;
    discard();
    throw FileError(
        code, "SourceMediaImporter::Import() returned " + std::to_string(code) + " for " + source.GetPath(),
        source, 0, 0);
}

FileSpec SourceImport::OwnSessionFile(DREditor& root, const FileSpec& chosen, const FileSpec& source) {
    if (!chosen.IsSet() || !chosen.Exists()) return chosen;
    SFEditor entry = root.FindSessionFileOfSessionFile(chosen);
    const bool added = !entry.IsValid();
    if (added) {
        uint32_t ignored = 0;
        UseSessionFile(chosen, entry, root, ignored);
    }
    const bool others = DescribesOthersOnly(root, entry, source);
    if (added) root.RemoveSessionFile(entry.GetName());
    if (!others) return chosen;
    const std::string own = source.GetBaseName() + "_" + ToLower(source.GetExtension());
    return FileSpec(SesPath(JoinPath(chosen.GetParent().GetPath(), own)));
}

void SourceImport::UseSessionFile(const FileSpec& sessionFile, SFEditor& entry, DREditor& root,
                                  uint32_t& firstNewStream) {
    firstNewStream = 0;
    entry = root.FindSessionFileOfSessionFile(sessionFile);
    if (entry.IsValid()) return;
    // A session file that is missing or cannot be read is refused like a media file no importer
    // takes, and the entry made for it is removed again.
    if (!sessionFile.Exists() || sessionFile.IsFolder()) ThrowFileError(kNotImported, sessionFile);
    std::string name;
    root.AddSessionFile(name, sessionFile);
    entry = root.GetSessionFileByName(name);
    try {
        BasicSessionFileMgr opened(entry);
    } catch (const KV_X& error) {
        if (error.GetError() == kErrUserCancel) throw;
        root.RemoveSessionFile(name);
        entry = SFEditor();
        ThrowFileError(kNotImported, sessionFile);
    }
}

// ---- Palette -------------------------------------------------------------------------------------

void Palette::AddStreamFile(Stream::StreamFileEditor& streamFile, PaletteEntryEditor& group) {
    // A stream file hangs in its session's stream-file list, the session in its entry.
    const auto& session =
        dynamic_cast<const Stream::SessionFileEditor&>(streamFile.GetParentEditor().GetParentEditor());
    Stream::StreamInfoEditor info;
    streamFile.GetStreamInfo(info);
    PaletteEntryEditor added;
    group.AddStreamEntry(added, session.GetOwnerSF().GetName(), static_cast<int32_t>(info.GetUniqueID()));
}

void Palette::AddSessionStreams(SFEditor& entry, uint32_t first, PaletteEntryEditor& group) {
    Stream::SessionFileEditor session;
    entry.GetSession(session);
    const bool hasFile = session.HasChild("SessionFileRef") && !entry.GetSessionFileRef().IsEmpty();
    if (hasFile) {
        BasicSessionFileMgr mgr(entry);
        const std::string name = entry.GetName();
        const uint32_t count = mgr.GetStreamCount();
        for (uint32_t i = first; i < count; ++i) {
            DVDStream stream;
            mgr.OpenStreamByIndex(i, stream);
            const auto id = static_cast<int32_t>(stream.GetUniqueID());
            if (group.HasStreamEntry(name, id)) continue;
            PaletteEntryEditor added;
            group.AddStreamEntry(added, name, id);
        }
        return;
    }
    const uint32_t count = entry.GetStreamFileCount();
    for (uint32_t i = first; i < count; ++i) {
        Stream::StreamFileEditor file;
        entry.GetStreamFileAt(i, file);
        AddStreamFile(file, group);
    }
}

void Palette::AddAllSessionStreams(SFEditor& entry, PaletteEntryEditor& group) {
    AddSessionStreams(entry, 0, group);
}

SFEditor Palette::EntrySessionFile(PaletteEntryEditor& paletteEntry) {
    return GetDREditor(paletteEntry).GetSessionFileByName(paletteEntry.GetRef());
}

void Palette::OpenEntrySession(PaletteEntryEditor& paletteEntry, BasicSessionFileMgr& mgr) {
    mgr = BasicSessionFileMgr(GetDREditor(paletteEntry), paletteEntry.GetRef(),
                              static_cast<uint32_t>(paletteEntry.GetStreamID()));
}

void Palette::CheckEntryMedia(PaletteEntryEditor& paletteEntry, const FileSpec&, int32_t resolveFlags) {
    if (paletteEntry.GetIsGroup()) return;
    SFEditor entry = EntrySessionFile(paletteEntry);
    BasicSessionFileMgr mgr(entry);
    const auto streamID = static_cast<uint32_t>(paletteEntry.GetStreamID());
    // The session object reads a missing session file's stored path as no file at all when that path
    // is relative; the reference is therefore also looked up from the project file's folder.
    Stream::SessionFileEditor session;
    entry.GetSession(session);
    FileRef reference;
    if (session.HasChild("SessionFileRef")) reference = entry.GetSessionFileRef();
    const FileSpec projectFolder = GetDREditor(paletteEntry).GetProjectFileFolder();
    const bool unreachable =
        !reference.IsEmpty() &&
        !reference.ExistsFrom(projectFolder, GetDefaultResolveFlags() & ~kResolveInteractive);
    if ((mgr.IsSessionFileMissing() || unreachable) && !mgr.Reload(static_cast<int32_t>(streamID)))
        ThrowFileErrorMessageForPath(kSessionFileNotFound, reference.GetFullPath());
    mgr.OpenStream(streamID);
    if (!mgr.GetStream().GetDataFileSpec(resolveFlags).IsSet()) ThrowStreamMessage(kStreamFileNotLocated);
}

void Palette::Prune(PaletteEntryEditor& group, DREditor& root) {
    // Every group, in pre-order; pruned in reverse order, each group's sub-groups are done before
    // the group looks at whether they are left empty.
    std::vector<PaletteEntryEditor> groups{group};
    PaletteEntryArray top;
    group.GetEntriesArray(top);
    for (PaletteEntryArray::TreeIterator it = top.TreeBegin(); !(it == top.TreeEnd()); ++it) {
        PaletteEntryEditor entry = *it;
        if (entry.GetIsGroup()) groups.push_back(entry);
    }
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        PaletteEntryArray entries;
        g->GetEntriesArray(entries);
        for (uint32_t i = entries.GetCount(); i > 0; --i) {
            PaletteEntryEditor entry = entries.GetAt(i - 1);
            bool keep = false;
            if (entry.GetIsGroup()) {
                keep = entry.HasChild("Entries") && [&] {
                    PaletteEntryArray children;
                    entry.GetEntriesArray(children);
                    return children.GetCount() > 0;
                }();
            } else {
                const std::string ref = entry.GetRef();
                keep =
                    !ref.empty() && root.HasSessionFile(ref) &&
                    root.GetSessionFileByName(ref).HasStreamFile(static_cast<uint32_t>(entry.GetStreamID()));
            }
            if (!keep) entries.EraseChildAt(i - 1);
        }
    }
}

void Palette::PruneProject(DREditor& root) {
    PaletteEntryEditor top = root.GetPalette().GetPaletteEntry();
    Prune(top, root);
}
