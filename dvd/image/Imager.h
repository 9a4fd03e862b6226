// The imager: turns one disc-image script into a written image (prepare, build, finish per copy).
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/StreamLocator.h"
#include "dvd/platform/streams/CountedPtr.h"
#include "dvd/tree/AVTree.h"

class DREditor;
class ImageTarget;
class TesmarMessage;
class TesmarStatus;
class UDFBuilder;
class rt_stream;

namespace Image {

class DirEntry;
class FileCache;
class FileDescriptor;
class Formatter;
class ImageScript;

// One imager serves one build on the caller's thread: construct, Prepare, Build, Finish; on any
// failure Abort; in every case set_exclusive_access(false); then destroy. It owns the status object
// it made, the UDF builder, the copy of the script editor, the target, the directory tree, the
// formatter, the file cache and a project read from a file. While the builder writes, it asks the
// imager for each file's bytes (GetStream): the file cache first, then the formatter.
//
// Targets built here: a file or folder sink (FileTarget, FolderTarget), the dummy target of the
// "build_to_dummy_target" switch, each wrapped in a PhysicalTarget when the sink asks for a physical
// image. A device sink without the switch gets no target (KV_X 'KVer' 1): the recorder targets are
// not part of this imager yet. Editing an existing disc is not built either ('DVer' -19010).
class image : public StreamLocator {
public:
    // Copies the script editor, which must be bound ("Internal Software Error", 'DVer' -19024); the
    // status object (not owned) is used when given, else the imager's own.
    image(const ImageScript& script, TesmarStatus* status);
    ~image() override;

    // Collects the sources: an existing image file needs nothing more; otherwise the first source
    // folder that is an authoring script is formatted (only one project per image), every folder is
    // scanned into the directory tree and the UDF image laid out. A device sink gets a file cache.
    void Prepare();
    // Makes the target, takes exclusive use and opens the image on it ("Validating media").
    void Build();
    // Writes the image once per copy (see the copy rules in Imager.cpp).
    void Finish();
    // The target's abort, when there is a target.
    void Abort();
    // Exclusive use of the recorder; no target of this imager has a device part, so nothing is
    // locked (the debug log gets "set_exclusive_access(...): NULL device target").
    void set_exclusive_access(bool lock);
    // The file's bytes: the cache's stream when it has one, else the formatter's, else nothing.
    void GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) override;

    // The image information: "transfer_byte_count"; "sector_size" x "first_layer_sector_count";
    // "sector_size"; "meta_data_start_sector".
    int64_t GetTransferBytes() const;
    int64_t GetFirstLayerBytes() const;
    int32_t GetSectorSize() const;
    uint32_t GetMetaDataStartSector() const;

    ImageTarget* GetTarget() const noexcept { return target_.get(); }
    UDFBuilder* GetBuilder() const noexcept { return builder_.get(); }
    FileCache* GetFileCache() const noexcept { return fileCache_.get(); }
    Formatter* GetFormatter() const noexcept { return formatter_.get(); }
    TesmarStatus* GetStatus() const noexcept { return status_; }
    // The root entry of the directory tree; unbound before Prepare scanned the sources.
    DirEntry GetDirectoryRoot() const;

protected:
    // The formatter of a project type: 0 DVDFormatter, 1 SVCDFormatter, 2 VCDFormatter; any other
    // "Internal Software Error".
    virtual std::unique_ptr<Formatter> CreateFormatter(uint32_t projectType);
    // Before every copy after the first: the target's device part waits for a new disc with the
    // prompt. The targets of this imager have no device part and need no new medium: nothing.
    virtual void WaitForNextMedium(const TesmarMessage& prompt);

private:
    // The project of an authoring-script folder: the file its reference names, read into the
    // imager's own tree, or, without a reference, the running project the script belongs to (none:
    // KV_X 'KVer' 1).
    DREditor LoadProject(FileDescriptor& folder);
    void CreateFileCache();
    void CopyImageFile(rt_stream* stream);
    void CheckCancel();
    void ShowMessage(int32_t code);
    // The copy count and the test flag of "automate.test" / "automate.write".
    void ReadAutomation(const char* name, uint32_t& copies, bool testCopies, bool& automated,
                        bool& testAfterFirst);

    TesmarStatus* status_ = nullptr;
    std::unique_ptr<TesmarStatus> ownStatus_;
    std::unique_ptr<UDFBuilder> builder_;
    std::unique_ptr<ImageScript> script_;
    std::unique_ptr<ImageTarget> target_;
    NodePtr directoryTree_;
    std::unique_ptr<Formatter> formatter_;
    std::unique_ptr<FileCache> fileCache_;
    NodePtr projectTree_;
    NodePtr workingTree_;
    bool exclusive_ = false;
    bool recorderLocked_ = false;
};

} // namespace Image
