// File flavours (one kind of file a file dialog offers) and file filters (which entries it shows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FileSpec;

// Decides entry by entry what a file dialog shows. This base accepts every entry and is not
// active; file references are filters of their own for the locate dialog.
class FileFilter {
public:
    FileFilter() = default;
    FileFilter(const FileFilter&) = default;
    FileFilter& operator=(const FileFilter&) = default;

    // True when the dialog should show the entry.
    virtual bool Accept(const FileSpec& entry);
    // True when the filter takes part in choosing at all.
    virtual bool IsActive();
    virtual ~FileFilter();
};

// One kind of file: the dialogs show the name as a filter's display text and use the second text
// as its pattern in the Windows filter form ("*.tif;*.tiff"); the code is the kind's 32-bit value
// (a four-character code or a file-kind number). A plain value; no lock.
class FileFlavor {
public:
    // Empty texts, code 0.
    FileFlavor();
    FileFlavor(const std::string& name, uint32_t code, const std::string& secondText);
    FileFlavor(const FileFlavor& other) = default;
    FileFlavor& operator=(const FileFlavor& other) = default;

    // Code set, both texts emptied.
    virtual void SetCode(uint32_t code);
    // Name set, code 0, second text emptied.
    virtual void SetName(const std::string& name);
    // All three copied.
    virtual void Assign(const FileFlavor& other);
    // Codes equal and names equal byte for byte; the second texts are not compared.
    virtual bool Equals(const FileFlavor& other) const;
    virtual const std::string& GetName() const;
    virtual uint32_t GetCode() const;
    virtual const std::string& GetSecondText() const;
    // The name again, for callers holding a non-const flavour.
    virtual const std::string& GetName();
    virtual ~FileFlavor();

private:
    std::string name_;
    uint32_t code_ = 0;
    std::string secondText_;
};

// The flavours a dialog offers, in the order shown.
using FileFlavorList = std::vector<FileFlavor>;
