// Copying files and folder trees between file locations, and whole-file read, write, replace and
// versioned copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class FileSpec;
class FsHandle;
class TesmarStatus;

// Every routine runs on the caller's thread; only the status may be watched by another thread.
// `status` may be null. Progress is counted in bytes: each chunk read adds its count to the
// status progress, then the status's CheckCancel runs, whose exception (a cancel) ends the copy;
// the channels are then released without Close, and the destination stays as far as it was
// written. Nothing is rolled back after any failure.
//
// Failures: FileError (code of the file-system layer, the file specification concerned) from the specs and
// channels; a plain 'MFer' KV_X for a failed seek.

// Copies one part of a file: opens the source with `sourceMode` and the destination with
// `destinationMode` (0x201/0x202 the data part, 0x401/0x402 the resource part), sets the
// destination's length to the source's, and moves `bufferSize` bytes at a time until a read
// returns fewer (a length that is an exact multiple ends with one read of 0 bytes). Where both are
// files of the local volumes the host's kernel copies the bytes instead (a clone of the extents where
// the file system shares them, else its file copy) and the buffer moves only the last part short of a
// whole buffer; the status hears of every buffer's worth as it would of the reads. Then closes both
// channels. A bufferSize of 0 (which could never end) or a null buffer throws FileError
// -16071 for the source.
void CopyFork(const FsHandle& source, const FsHandle& destination, void* buffer, uint32_t bufferSize,
              int32_t sourceMode, int32_t destinationMode, TesmarStatus* status);

// Copies a file's data part, then its resource part when both volumes keep one (feature 0x100)
// and it is not empty. The destination is created when missing and truncated first. A status
// with no total gets data + resource size; one with no message gets the source's full path cut
// to 80 characters in the middle. With `checkSpace`, a destination volume with fewer free bytes
// than that throws FileError -16037 for the destination before any byte is copied. When the
// destination volume carries entry information (feature 0x1000), the source's dates, finder
// information and attributes are carried over and the read-only attribute (0x20) is cleared.
// A null buffer (or size 0) copies through a 1024-byte buffer of its own. A destination that is
// the source itself throws FileError -16071 for the destination before anything is touched.
void CopyFile(const FileSpec& source, const FileSpec& destination, void* buffer, uint32_t bufferSize,
              bool checkSpace, TesmarStatus* status);

// A file source: CopyFile. A folder: the destination folder is created when missing and the tree
// is copied entry by entry (an existing destination file is removed first); one status serves
// the whole tree, its total (when it had none) being the tree's recursive size. Links met in the
// tree (FileSpec::IsLink) are skipped. A destination that is the source folder or lies below it
// throws FileError -16071 for the destination before anything is created.
void CopyFolder(const FileSpec& source, const FileSpec& destination, void* buffer, uint32_t bufferSize,
                bool checkSpace, TesmarStatus* status);

// CopyFile / CopyFolder with 64 KiB chunks in a 64-byte aligned buffer, checking free space.
void CopyFileWithStatus(const FileSpec& source, const FileSpec& destination, TesmarStatus* status);
void CopyFolderWithStatus(const FileSpec& source, const FileSpec& destination, TesmarStatus* status);

// The whole file in a new array owned by the caller. Both outputs are first reset. A file of 2^31
// bytes or more throws std::range_error "GetBinaryFileData: File too big!" before anything is
// allocated; a failed allocation throws KV_X ('KVer', 1). An empty file gives an empty array and 0.
void GetBinaryFileData(const FileSpec& spec, std::unique_ptr<uint8_t[]>& data, uint32_t& size);

// Opens the existing file for writing, writes `length` bytes from offset 0 and closes it. The
// file's length is not set: bytes beyond `length` of a longer file stay.
void WriteFileData(const FileSpec& spec, const void* data, uint32_t length);

// Makes `length` bytes the whole content of the file (made when missing) so that whoever opens it
// meanwhile, in this process or another, finds the old content or the new, never a part and never
// no file: the bytes go to a sibling temporary file, which is flushed to the disk and then takes
// the file's place in one step (MoveFileOver). The temporary file's name is the file's name with
// ".<process>-<thread>.tmp" (hexadecimal numbers of the calling process and thread), so writers
// that run at once never share one; one left by a writer that died is written over by the next
// writer of that name. Any failure removes the temporary file, leaves the file as it was and is
// thrown (FileError naming the file concerned; the move's refusals as MoveFileOver says).
void ReplaceFileData(const FileSpec& spec, const void* data, uint32_t length);
// The temporary file ReplaceFileData writes for the file on the calling thread.
FileSpec ReplacementSibling(const FileSpec& spec);

// The path of the versioned copy: `path` + ".v" + the version as a signed 16-bit number, with a
// file name longer than 31 characters shortened to 31 by removing characters just before the
// source's extension (or just before ".v" when the source name has no usable period).
std::string VersionedCopyPath(const std::string& path, int32_t version);
// Copies the file at `path` to VersionedCopyPath with CopyFileWithStatus.
void SaveVersionedCopy(const std::string& path, int32_t version, TesmarStatus* status);
