// The writers of the (S)VCD control files: the shared writer interface and the eight writers a volume
// plan owns, one per file (INFO, LOT, LOT_X, SEARCH, ENTRIES, TRACKS, PSD, PSD_X).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class SVCDVolumePlan;

// One control file. Prepare builds the content from the plan's project once every sector address of
// the volume is known; WriteTo, Write and GetSize may then be called any number of times and always
// give the same bytes. A writer lives as long as its plan and is never copied.
class SVCDBaseWriter {
public:
    explicit SVCDBaseWriter(SVCDVolumePlan* plan) noexcept : plan(plan) {}
    SVCDBaseWriter(const SVCDBaseWriter&) = delete;
    SVCDBaseWriter& operator=(const SVCDBaseWriter&) = delete;
    virtual ~SVCDBaseWriter();

    virtual void Prepare() = 0;
    // Exactly the file's bytes, into a binary stream.
    virtual void WriteTo(std::ostream& out) = 0;
    // The file at its path in the volume folder, created or truncated.
    virtual void Write() = 0;
    // The number of bytes WriteTo writes.
    virtual uint32_t GetSize() = 0;

protected:
    // The file's bytes (WriteTo) into the file at `path`, created or truncated; with `emptyFirst` the
    // file is first created empty and closed, then opened for appending (the two-step form of the play
    // sequence files: the result is the same). A file that cannot be created or written raises KV_X
    // ('DVer', the file layer's code, or -19013 for a short write).
    void WriteFileAt(const std::string& path, bool emptyFirst);
    // The file name of the volume's kind: `svcdName` for an SVCD, else `vcdName`.
    std::string NameForKind(const char* svcdName, const char* vcdName) const;

    SVCDVolumePlan* plan; // the owning plan (not owned)
};

// The writers of the volume's files, one class per file; each writes its own file name in the control
// folder ("EXT" for LOT_X and PSD_X). Their content is built by Prepare from the project's "SVCD"
// description by the writers of the individual files; until then a writer's file has no bytes.
#define SVCD_WRITER_OPERATIONS                                                                               \
    void Prepare() override;                                                                                 \
    void WriteTo(std::ostream& out) override;                                                                \
    void Write() override;                                                                                   \
    uint32_t GetSize() override;

class SVCDInfoWriter : public SVCDBaseWriter {
public:
    using SVCDBaseWriter::SVCDBaseWriter;
    SVCD_WRITER_OPERATIONS
};

class SVCDEntriesWriter : public SVCDBaseWriter {
public:
    using SVCDBaseWriter::SVCDBaseWriter;
    SVCD_WRITER_OPERATIONS
};

class SVCDLotWriter : public SVCDBaseWriter {
public:
    using SVCDBaseWriter::SVCDBaseWriter;
    SVCD_WRITER_OPERATIONS
};

// LOT_X.VCD in "EXT"; a VCD's file only.
class SVCDLotXWriter : public SVCDLotWriter {
public:
    using SVCDLotWriter::SVCDLotWriter;
    void Write() override;
};

class SVCDPSDWriter : public SVCDBaseWriter {
public:
    using SVCDBaseWriter::SVCDBaseWriter;
    SVCD_WRITER_OPERATIONS
};

// PSD_X.VCD in "EXT"; a VCD's file only.
class SVCDPSDXWriter : public SVCDPSDWriter {
public:
    using SVCDPSDWriter::SVCDPSDWriter;
    void Write() override;
};

// SEARCH.DAT; an SVCD's file only. Its content comes from the volume's scan points, so Prepare does
// nothing and PrepareScanPoints takes its place.
class SVCDSearchWriter : public SVCDBaseWriter {
public:
    using SVCDBaseWriter::SVCDBaseWriter;
    SVCD_WRITER_OPERATIONS
    virtual void PrepareScanPoints(const std::vector<uint32_t>& sectors);
};

// TRACKS.SVD; an SVCD's file only.
class SVCDTracksWriter : public SVCDBaseWriter {
public:
    using SVCDBaseWriter::SVCDBaseWriter;
    SVCD_WRITER_OPERATIONS
};

#undef SVCD_WRITER_OPERATIONS
