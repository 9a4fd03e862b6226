// The message-file tables that the error-text finder reads: files per error domain, language folders and
// finder texts.
#include "dvd/vocabulary/MessageFileTables.h"

#include <mutex>

#include "dvd/tree/diagnostics/KV_X.h"

namespace MessageFileTables {

// Maps an error domain to the ordered list of message files to search, and a language number to a
// folder name. The tables hold pointers to strings defined here, not copies. Only the current
// folder name changes at run time: SelectLanguage copies it in from the table and CurrentLanguage
// hands out a copy, both under one mutex.
const std::string kHighLevelFile("HighLevelErrMessages.txt");
const std::string kFontFile("FontDefinition.txt");
const std::string kOSFile("OSErrMessages.txt");
const std::string kKVFile("KVErrMessages.txt");
const std::string kTesmarFile("TesmarErrMessages.txt");
const std::string kFileSystemFile("MOFSErrMessages.txt");
const std::string kDVDFile("DVDErrMessages.txt");
const std::string kSCSIFile("SCSIErrMessages.txt");

namespace {
const std::string* const kHighLevelList[] = {&kHighLevelFile, nullptr};
const std::string* const kFontList[] = {&kFontFile, nullptr};
// No domain is dedicated to the SCSI file; it is reached through this list, kTesmarList and
// kDVDList.
const std::string* const kOSList[] = {&kOSFile, &kSCSIFile, &kTesmarFile, nullptr};
const std::string* const kKVList[] = {&kKVFile, nullptr};
// Shared by 'TMer' and 'MFer'.
const std::string* const kTesmarList[] = {&kTesmarFile, &kFileSystemFile, &kOSFile, &kSCSIFile, nullptr};
const std::string* const kDVDList[] = {&kDVDFile,  &kTesmarFile,     &kOSFile,
                                       &kSCSIFile, &kFileSystemFile, nullptr};

std::mutex gCurrentLanguageLock; // guards gCurrentLanguage
std::string gCurrentLanguage;
} // namespace

// A row left out while the count stays at 7 would still compile, as a zeroed record with domain 0
// and a null file list.
const DomainFiles kDomainFiles[kDomainFilesCount] = {
    {kDomainHighLevel, kHighLevelList},
    {kDomainFont, kFontList},
    {kDomainOS, kOSList},
    {kDomainKV, kKVList},
    {kDomainTesmar, kTesmarList},
    {kDomainFile, kTesmarList},
    {kDomainDVD, kDVDList},
};

const DomainFiles* FindDomainFiles(uint32_t domain) noexcept {
    for (const DomainFiles& record : kDomainFiles)
        if (record.domain == domain) return &record;
    return nullptr;
}

namespace {
// The position is the language number, so 2 is "English" and 6 is "Japanese"; a name inserted in
// the middle would renumber those after it.
const std::string kFolders[kLanguageCount] = {
    "SimpleChinese", "TraditionalChinese", "English", "French",  "German", "Italian", "Japanese", "Spanish",
    "Korean",        "Portuguese",         "Dutch",   "Swedish", "Thai",
};
} // namespace

const LanguageFolder kLanguages[kLanguageCount] = {
    {0, &kFolders[0]},   {1, &kFolders[1]},   {2, &kFolders[2]},   {3, &kFolders[3]}, {4, &kFolders[4]},
    {5, &kFolders[5]},   {6, &kFolders[6]},   {7, &kFolders[7]},   {8, &kFolders[8]}, {9, &kFolders[9]},
    {10, &kFolders[10]}, {11, &kFolders[11]}, {12, &kFolders[12]},
};

std::string CurrentLanguage() {
    std::lock_guard lock(gCurrentLanguageLock);
    // The returned copy is complete before the guard is destroyed, so a concurrent SelectLanguage
    // cannot change the string midway.
    return gCurrentLanguage;
}

bool SelectLanguage(int32_t number) {
    for (const LanguageFolder& language : kLanguages) {
        if (language.number == number) {
            // The search needs no lock because kLanguages is constant; only the assignment does.
            std::lock_guard lock(gCurrentLanguageLock);
            gCurrentLanguage = *language.folder;
            return true;
        }
    }
    return false;
}

const TesmarMessage kErrorIntro(-900, kDomainHighLevel, "Could not complete the last command because:  ");
const TesmarMessage kOtherCauses(-901, kDomainHighLevel, "possible other causes are ");
const std::string kUnknownError("Unknown error");

} // namespace MessageFileTables
