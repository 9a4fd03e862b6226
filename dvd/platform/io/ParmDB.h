// A read-only store of named integer parameters, kept in a private profile file or in a registry key of the
// current user.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {
struct RegistryKey;
}

class CParmDB {
public:
    // With useProfile, name is the path of a profile file, which is only tested for existence
    // here. Otherwise the key Software\Tesmar\<name> of the current user is created (or opened
    // when it exists); a name of several parts separated by backslashes names nested keys. A store
    // that cannot be opened answers every read with its default, without looking again.
    CParmDB(const std::string& name, bool useProfile);
    CParmDB(const CParmDB&) = delete;
    CParmDB& operator=(const CParmDB&) = delete;
    // Closes the registry key when one is open.
    virtual ~CParmDB();

    // The parameter valueName, or defaultValue taken as unsigned (so -1 gives 0xFFFFFFFF). Profile
    // form: the leading decimal number of the key valueName in the file's empty section ("[]").
    // Registry form: only a 4-byte REG_DWORD value counts; a value of any other type or size, or
    // none, gives the default. Never throws.
    uint32_t GetInt(const char* valueName, int32_t defaultValue) const;

private:
    bool open_ = false;
    bool profileMode_ = false;
    win32::RegistryKey* root_ = nullptr;
    win32::RegistryKey* key_ = nullptr;
    std::string name_;    // profile: the file's path; registry: the key's name below the maker's key
    std::string section_; // profile section; always empty
};
