// The editor of a video stream's "MPVNavContainers" node: loads the sequence, GOP and picture header
// containers from the session's parameter data file, makes empty ones for a navigation pass, and appends
// changed ones to that file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/streams/mpeg/SortedContainers.h"

// Code of a parameter data file that does not exist (domain 'DVer'; text "<path> not found").
inline constexpr int32_t kParamDataFileNotFound = -19019;

// Containers are shared between copies of the editor (a copy is what the tree's editors hand around);
// each is absent until first asked for. Blobs in the data file are never rewritten: every save appends
// new ones and repoints the node, so that files other streams still refer to stay valid.
class EncoderVideoParamsEditor : public Stream::MPVNavContainersEditor {
public:
    EncoderVideoParamsEditor();
    explicit EncoderVideoParamsEditor(const EditorLocator& locator);
    EncoderVideoParamsEditor(const EncoderVideoParamsEditor& other);
    EncoderVideoParamsEditor& operator=(const EncoderVideoParamsEditor& other);
    ~EncoderVideoParamsEditor() override;
    EditorBase* Clone() const override;

    // The folder "ParamDataFile" is resolved against, and whose path + ".dat" names a new data file:
    // the session's base folder.
    void SetFolder(const FileSpec& folder);
    const FileSpec& GetFolder() const noexcept { return folder_; }

    // Where the container of that name ("Seq_Header", "GOP_Header" or "Pic_Header") lies: the child must
    // exist ('KVer' 1 "<name> not found in param list"), and the data file must exist (-19019
    // "<path> not found").
    void LocateContainer(const std::string& name, FileSpec& dataFile, uint32_t& endian, uint64_t& offset,
                         uint32_t& count);

    // The held container, else the one loaded from the data file with that write permission (bad
    // offsets and counts are refused before anything is read: -19013).
    MPVNav::SeqHeaderContainer& GetSeqHeaders(bool writable);
    MPVNav::GOPHeaderContainer& GetGOPHeaders(bool writable);
    MPVNav::PicHeaderContainer& GetPicHeaders(bool writable);
    // As the Get forms when the node has the container's child; otherwise a new empty container.
    MPVNav::SeqHeaderContainer& GetOrCreateSeqHeaders(bool writable);
    MPVNav::GOPHeaderContainer& GetOrCreateGOPHeaders(bool writable);
    MPVNav::PicHeaderContainer& GetOrCreatePicHeaders(bool writable);
    bool HasSeqHeaders() const noexcept { return held_->seq != nullptr; }

    // Comparators users of the containers may borrow (they live as long as any copy of this editor).
    const MPVNav::HeaderOffsetComparator& GetOffsetComparator() const noexcept { return held_->byOffset; }
    const MPVNav::HeaderFieldComparator& GetFieldComparator() const noexcept { return held_->byField; }

    // Appends the three containers to the data file and points the node at them when any held one is
    // modified; answers whether anything was saved. A failure part-way leaves what was written.
    virtual bool SaveContainers();

private:
    struct Held {
        std::unique_ptr<MPVNav::SeqHeaderContainer> seq;
        std::unique_ptr<MPVNav::GOPHeaderContainer> gop;
        std::unique_ptr<MPVNav::PicHeaderContainer> pic;
        MPVNav::HeaderOffsetComparator byOffset;
        MPVNav::HeaderFieldComparator byField;
    };
    template <class C> C& Load(std::unique_ptr<C>& held, const char* name, bool writable);
    bool ParamDataFileSet() const;
    // "ParamDataFile" resolved against base; -19019 when it does not exist.
    FileSpec ResolveParamDataFile(const FileSpec& base);

    std::shared_ptr<Held> held_;
    FileSpec folder_;
};
