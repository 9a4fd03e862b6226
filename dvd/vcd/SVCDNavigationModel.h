// The model of the (S)VCD control files: one record per file, each writing its file's bytes.
#pragma once

#include <iosfwd>

// One control file of the disc. This least form writes nothing; the authoring code derives the
// real records (disc information, entry points, play lists, ...).
class SVCDNavigationRecord {
public:
    SVCDNavigationRecord() noexcept = default;
    SVCDNavigationRecord(const SVCDNavigationRecord&) = delete;
    SVCDNavigationRecord& operator=(const SVCDNavigationRecord&) = delete;
    virtual ~SVCDNavigationRecord();
    // Writes the file's bytes, in disc order, into `out`.
    virtual void WriteTo(std::ostream& out) const;
};

// The navigation model of one (S)VCD: the records of INFO, ENTRIES, LOT, PSD, LOT_X.VCD and
// PSD_X.VCD (VCD), SEARCH.DAT and TRACKS.SVD (SVCD), and whether it is an SVCD model. The model
// owns its records; every getter answers a record that lives as long as the model. This least form
// holds empty records; the authoring code derives the real model.
class SVCDNavigationModel {
public:
    explicit SVCDNavigationModel(bool isSVCD) noexcept : isSVCD_(isSVCD) {}
    SVCDNavigationModel(const SVCDNavigationModel&) = delete;
    SVCDNavigationModel& operator=(const SVCDNavigationModel&) = delete;
    virtual ~SVCDNavigationModel();

    bool IsSVCD() const noexcept { return isSVCD_; }

    virtual SVCDNavigationRecord* GetInfoRecord();
    virtual SVCDNavigationRecord* GetEntriesRecord();
    virtual SVCDNavigationRecord* GetLotRecord();
    virtual SVCDNavigationRecord* GetPsdRecord();
    virtual SVCDNavigationRecord* GetLotXRecord();
    virtual SVCDNavigationRecord* GetPsdXRecord();
    virtual SVCDNavigationRecord* GetSearchRecord();
    virtual SVCDNavigationRecord* GetTracksRecord();

private:
    bool isSVCD_;
    SVCDNavigationRecord info_, entries_, lot_, psd_, lotX_, psdX_, search_, tracks_;
};
