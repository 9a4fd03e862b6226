// Stand-in for the outside device-lock library: an exclusive lock per drive letter, held in the name
// of a program, kept in a lock table file so that every process of the machine sees it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxblock {

// Size of the owner buffer both functions take: at most 255 characters and the terminator.
inline constexpr size_t kOwnerBufferBytes = 256;

// lock 1 takes the lock of the drive (letters A-Z in either case) for the owner named in the
// buffer (read up to its terminator or 255 characters) and answers 1; it answers 0 when another
// owner holds it or the letter names no drive. The owner that holds the lock taking it again gets
// 1. lock 0 releases the drive's lock whoever holds it and answers 1. The buffer is not changed.
int32_t LockUnlockCd(int32_t lock, char driveLetter, char* ownerBuffer);
// Fills the buffer with the holder's name, an empty text when the drive is free or unknown.
void QueryCd(char driveLetter, char* ownerBuffer);

// Enters the two functions as the module "VXBLOCK.dll" of the kernel stand-in's module table and
// keeps the lock table in the file "vxblock.locks" of the folder (made when missing; one line per
// held drive: the letter, a tab, the owner). False when the folder cannot be made.
bool Install(const std::string& folder);
// Takes the module out of the table; the table file stays.
void Uninstall();

// One call of either function, for tests: "LockUnlockCd" or "QueryCd", the lock argument (-1 for
// QueryCd) and the letter.
struct Call {
    std::string function;
    int32_t lock = -1;
    char driveLetter = 0;
};
std::vector<Call> GetCalls();
void ClearCalls();

} // namespace vxblock
