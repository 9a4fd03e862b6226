// The real-time output targets: a ring between the image's producer and a data-mover thread that
// empties it into the destination, with the destination an image file or a folder of the volume's files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/image/targets/ImageTarget.h"
#include "dvd/platform/base/streams/CountedPtr.h"

class FileSpec;
class buffered_rt_stream;
class data_mover_thread;
class multi_rt_stream;
class null_rt_stream;
class thread_buffered_rt_stream;
class thread_ring_rt_stream;
class universal_file_rt_stream;

namespace Image {
class DirEntry;
} // namespace Image

// The producer (the build's thread) writes into GetStream, a buffered stream whose every write goes
// into a ring of ringBytes; the mover thread copies the ring into the destination in chunks of
// chunkBytes. The two threads meet only in the ring. The mover is made by CreateDataMover (by the
// subclass's constructor or later) and started by the first Preroll; EndImage and Abort let it
// empty the ring and end.
class RealTimeTarget : public ImageTarget {
public:
    // The ring of ringBytes with both water marks chunkBytes (raised by the ring to at least 2048),
    // the writer over it; no mover. A ring or writer error throws KV_X 'OSer' with its code.
    RealTimeTarget(const Image::ImageSink& sink, TesmarStatus* status, int32_t ringBytes, int32_t chunkBytes);
    // Ends and deletes the mover before the writer and the ring it reads.
    ~RealTimeTarget() override;

    // Slot 2: checks that there is a mover (KV_X 'KVer' 1 otherwise).
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Slot 3: checks the mover; the first call starts its thread.
    void Preroll(int32_t testMode, uint32_t speed) override;
    // Slot 8: the writer.
    rt_stream* GetStream() override;
    // The ring's error: the mover's failure to move the image into the destination (or the writer's).
    int32_t GetDestinationError() override;
    // Slot 9: checks the mover; shows 'HLer' -1033 "Flushing internal buffers", lets the mover end
    // once the ring is empty and waits for that, the status object getting what is left as its
    // total and what has gone as its progress. A ring error throws KV_X 'TMer' with its code.
    void EndImage() override;
    // Slot 10: checks the mover; drops nothing held back (the writer holds nothing), lets the mover
    // empty the ring and end, without status and without reporting its error.
    void Abort() override;
    // Slot 21: a new mover (replacing any) from the ring into destination (not owned; it must
    // outlive the mover) in chunks of chunkBytes; created suspended. Null throws KV_X 'KVer' 1.
    virtual void CreateDataMover(rt_stream* destination);
    // Slot 22: the mover's chunk size (nothing without a mover).
    virtual void SetChunkSize(int32_t bytes);
    // At the writer's own position only, and where the subclass takes such a file there
    // (CanPlaceFile): the ring is drained (everything before the file has reached the destination
    // and the mover waits for more), the subclass copies the file into its destination and moves the
    // destination's write position past it (PlaceFileBytes, on this thread while the mover waits),
    // and the writer and the ring skip the bytes, so that the mover goes on after them. False,
    // nothing skipped, when the position is not the writer's, the ring has failed or the subclass
    // cannot; a recorder's target never waits for its ring here.
    bool PlaceFile(int64_t position, universal_file_rt_stream& source, int64_t bytes) override;

    // The mover, for its result once it has ended; null before CreateDataMover.
    data_mover_thread* GetDataMover() const noexcept { return mover_.get(); }
    // The ring's size as the constructor was given it.
    int32_t GetRingBytes() const noexcept { return ringBytes_; }

protected:
    // Whether the destination can take a file of `bytes` bytes at the image position straight from
    // its file; false by default (the drain PlaceFile would wait for is then never waited for).
    virtual bool CanPlaceFile(int64_t position, int64_t bytes) const;
    // PlaceFile's copy into the destination and the move of the destination's write position to
    // position + bytes; called with the ring empty while the mover waits. False when the copy fell
    // short (or the destination cannot take the file so: the default).
    virtual bool PlaceFileBytes(int64_t position, universal_file_rt_stream& source, int64_t bytes);
    // KV_X 'KVer' 1 when there is no mover.
    void RequireMover() const;
    // Ends the mover (it stops once the ring is empty) and destroys it.
    void DeleteDataMover();

private:
    // Lets the suspended mover run (once).
    void StartMover();

    std::unique_ptr<thread_ring_rt_stream> ring_;
    std::unique_ptr<thread_buffered_rt_stream> writer_;
    std::unique_ptr<data_mover_thread> mover_;
    bool started_ = false;
    int32_t chunkBytes_;
    int32_t ringBytes_;
};

// The image as one file. Bytes written into GetStream arrive in the file unchanged, at the same
// positions. A build that began and did not end well (Abort, a failing EndImage, or destruction
// before EndImage) leaves the file cut to nothing, so that a full-length file of zeros is never taken
// for an image.
class FileTarget : public RealTimeTarget {
public:
    // Opens (creating) the file for writing with the open option (the imager passes 0), chunks of
    // 262,144 bytes. A file that cannot be opened throws KV_X 'TMer' with the stream's code.
    FileTarget(const Image::ImageSink& sink, FileSpec& path, int32_t openOption, TesmarStatus* status,
               int32_t ringBytes);
    ~FileTarget() override;

    // Slot 2: the mover check, then the file's length := transferBytes (KV_X 'TMer' on failure).
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Slots 9 and 10: the real-time operation, then the file is closed.
    void EndImage() override;
    void Abort() override;
    // "the image file " and its path.
    std::string DescribeDestination() const override;

protected:
    // Any position of the open file.
    bool CanPlaceFile(int64_t position, int64_t bytes) const override;
    // The kernel copies the source into the image file at the position; the file's write position
    // then follows the copy.
    bool PlaceFileBytes(int64_t position, universal_file_rt_stream& source, int64_t bytes) override;

private:
    // Ends the mover and closes the file (cut to nothing unless the build ended well); nothing when
    // it is closed already.
    void CloseFile();

    std::string path_;
    std::unique_ptr<universal_file_rt_stream> file_;
    bool began_ = false;
    bool finished_ = false;
};

// The image's files and folders in a folder: the linear image is cut into the volume's files along
// the directory tree (each file at sector × sectorSize, its "raw_size" bytes long); what lies
// between files (file-system structures, padding) is discarded. Files stay open from BeginImage to
// EndImage or Abort; dates and hidden flags are applied only by EndImage.
//
// The tree is outside input: a name that is empty, ".", "..", or holds a path separator or a drive
// colon would leave the folder and throws FileError 'DVer' -19024 with its path; so do files whose
// extents overlap or that end past transferBytes, and folders nested more than 128 deep. Two entries
// whose paths differ only in letter case (one file on a volume that ignores case) throw FileError
// -27310 with the second path. All of this is checked before anything is created. Empty files take
// no bytes, wherever their extent lies. A build that did not end well (Abort, a failing EndImage or
// destruction before it) removes every file it made: none is left that would pass for a written one.
class FolderTarget : public RealTimeTarget {
public:
    // The folder (must be set), the root entry of the image's directory tree (must be bound),
    // chunks of 262,144 bytes, sector size 2048 until BeginImage.
    FolderTarget(const Image::ImageSink& sink, const FileSpec& folder, const Image::DirEntry& root,
                 TesmarStatus* status, int32_t ringBytes);
    ~FolderTarget() override;

    // Slot 2: stores the sector size, checks the mover and builds the file map (creating every
    // folder and file with its length); firstLayerBytes is not used.
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Slot 9: the real-time operation, then every file is closed and the attributes applied.
    void EndImage() override;
    // Slot 10: the real-time operation (none after EndImage, which has ended it), then every file is
    // closed; no attributes.
    void Abort() override;
    // Slot 23: removes the folder the volume's top-level entries were written into, with everything
    // in it. Only the target's own folder is ever removed, never anything above it.
    virtual void RemoveVolumeFolder();

    // The folder RemoveVolumeFolder removes ("" before the first file was placed).
    const std::string& GetVolumeFolder() const noexcept { return volumeFolder_; }
    // "the folder " and the path of the volume's folder (the target's folder before it is known).
    std::string DescribeDestination() const override;

protected:
    // Where one file of the map starts at the position and holds exactly `bytes` bytes.
    bool CanPlaceFile(int64_t position, int64_t bytes) const override;
    // The kernel copies the source into that file (from its start); the file stream then goes on
    // after it.
    bool PlaceFileBytes(int64_t position, universal_file_rt_stream& source, int64_t bytes) override;

private:
    struct Placed;
    // A file of the map with bytes, as PlaceFileBytes finds it by its image position.
    struct MappedFile {
        int64_t bytes = 0;
        universal_file_rt_stream* stream = nullptr; // held by fileStreams_
    };

    void BuildFileMap(int64_t transferBytes);
    // Closes every file; removes them unless the build ended well.
    void CloseFiles();
    void ApplyAttributes();

    std::unique_ptr<multi_rt_stream> files_;
    std::unique_ptr<Image::DirEntry> tree_;
    CountedPtr<null_rt_stream> gap_;
    std::unique_ptr<FileSpec> folder_;
    std::vector<CountedPtr<rt_stream>> fileStreams_; // the files, each held also by its buffer
    std::vector<CountedPtr<buffered_rt_stream>> bufferStreams_;
    std::vector<std::string> filePaths_;        // of the files made, in the order made
    std::map<int64_t, MappedFile> mappedFiles_; // by image position, the files with bytes
    int32_t sectorSize_ = 2048;
    std::string volumeFolder_;
    bool finished_ = false;
};
