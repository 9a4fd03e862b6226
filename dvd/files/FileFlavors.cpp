// File flavours and file filters.
#include "dvd/files/FileFlavors.h"

// The base filter lets every file through without looking at it; derived filters narrow this.
bool FileFilter::Accept(const FileSpec&) {
    return true;
}

bool FileFilter::IsActive() {
    return false;
}

FileFilter::~FileFilter() = default;

FileFlavor::FileFlavor() = default;

FileFlavor::FileFlavor(const std::string& name, uint32_t code, const std::string& secondText)
    : name_(name), code_(code), secondText_(secondText) {}

// A flavour set through SetCode or SetName is identified by that one value alone, so each setter
// clears the other; only the three-argument constructor stores both together.
void FileFlavor::SetCode(uint32_t code) {
    code_ = code;
    name_.clear();
    secondText_.clear();
}

void FileFlavor::SetName(const std::string& name) {
    name_ = name;
    code_ = 0;
    secondText_.clear();
}

void FileFlavor::Assign(const FileFlavor& other) {
    name_ = other.name_;
    code_ = other.code_;
    secondText_ = other.secondText_;
}

// The second text takes no part: two flavours with equal code and name but different second texts
// compare equal.
bool FileFlavor::Equals(const FileFlavor& other) const {
    return code_ == other.code_ && name_ == other.name_;
}

const std::string& FileFlavor::GetName() const {
    return name_;
}

uint32_t FileFlavor::GetCode() const {
    return code_;
}

const std::string& FileFlavor::GetSecondText() const {
    return secondText_;
}

const std::string& FileFlavor::GetName() {
    return name_;
}

FileFlavor::~FileFlavor() = default;
