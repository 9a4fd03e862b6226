// The message-file tables that the error-text finder reads: files per error domain, language folders and
// finder texts.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"

namespace MessageFileTables {

// Message-file names.
extern const std::string kHighLevelFile;  // "HighLevelErrMessages.txt"
extern const std::string kFontFile;       // "FontDefinition.txt"
extern const std::string kOSFile;         // "OSErrMessages.txt"
extern const std::string kKVFile;         // "KVErrMessages.txt"
extern const std::string kTesmarFile;     // "TesmarErrMessages.txt"
extern const std::string kFileSystemFile; // "MOFSErrMessages.txt"
extern const std::string kDVDFile;        // "DVDErrMessages.txt"
extern const std::string kSCSIFile;       // "SCSIErrMessages.txt"

// One error domain and the message files searched for it, first to last, ended by a null entry.
struct DomainFiles {
    uint32_t domain;
    const std::string* const* files;
};

// The seven domain records in the order the finder compares them: 'HLer', 'FoAt', 'OSer', 'KVer',
// 'TMer', 'MFer', 'DVer'. 'MFer' points at the very list of 'TMer'. Filled at load.
inline constexpr int kDomainFilesCount = 7;
extern const DomainFiles kDomainFiles[kDomainFilesCount];
// The record of `domain`, or null when no record has it (the finder then has no files to search).
const DomainFiles* FindDomainFiles(uint32_t domain) noexcept;

// Language numbers 0 to 12 and their folder names inside the message folder.
struct LanguageFolder {
    int32_t number;
    const std::string* folder;
};
inline constexpr int kLanguageCount = 13;
extern const LanguageFolder kLanguages[kLanguageCount];

// A copy of the folder name of the language the finder is set to; empty at load. It is read and
// replaced under a lock, so any thread may read it while another selects a language.
std::string CurrentLanguage();
// Copies the folder name of `number` into the current language and answers true; a number not in
// the table answers false and leaves the current language unchanged.
bool SelectLanguage(int32_t number);

// Finder texts, domain 'HLer'.
extern const TesmarMessage kErrorIntro;  // -900, ends with two blanks
extern const TesmarMessage kOtherCauses; // -901, ends with one blank
extern const std::string kUnknownError;  // "Unknown error": no text for a code at all

} // namespace MessageFileTables
