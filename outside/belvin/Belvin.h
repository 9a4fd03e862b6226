// Component initialiser stand-in: starts and ends the outside component system for the font engine,
// hands out the look-up procedure of the system's procedures and the lock around font-library calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {
class CriticalSection;
} // namespace win32

namespace belvin {

// (component or interface name, procedure name, procedure type name) -> procedure address; null when
// the system has no procedure of that name and type. Any thread; the names need not outlive the call.
using LookupProc = void* (*)(const char* component, const char* procedure, const char* type);

// The procedures of the stub system that a client calls, by their procedure type names. Error and
// string objects are opaque; each error and each string atom counts references.
using UnregisterCountAddrProc = int32_t* (*)();     // "ZVBGetUnregisterCountAddr"
using OffsetToPrimaryInstanceProc = int32_t (*)();  // "ZVBGetOffsetToPrimaryInstProc"
using GetCoreErrorProc = void* (*)(int32_t which);  // "ZVBGetCoreErrorProc": a new reference, or null
using ErrorReferenceProc = void (*)(void* error);   // "ZVBErrorAddRefProcV2", "ZVBErrorReleaseProc"
using ErrorMessageProc = void* (*)(void* error);    // "ZVBErrorGetMessageProc": the message's atom
using NewStringAtomProc = void* (*)(const char*);   // "ZVBNewStringAtomProc": an atom with one reference
using StringAtomProc = void (*)(void* atom);        // "ZVBAddRefStringAtomProc", "ZVBDeleteStringAtomProc"
using GetCStringProc = const char* (*)(void* atom); // "ZVBGetCStringProc"

// Starts the system (each call counts) and answers its look-up procedure; null while a test asks for
// none (SetNoLookupForTesting).
LookupProc InitBelvinComponents();
// Ends the system once for each start; a call without a start does nothing.
void TerminateBelvinComponents();
// The process-wide re-entrant lock every call into the font library is made under; never null, lives
// as long as the process.
win32::CriticalSection* GetBelvinInitializerCriticalSection();

// Test switches and queries, process-wide.
// InitBelvinComponents answers null while none is true.
void SetNoLookupForTesting(bool none);
// The look-up answers null for that procedure of that component (null names: nothing dropped).
void DropProcedureForTesting(const char* component, const char* procedure);
// Adds one to the system's count of unregistered interfaces, as an unregistration would.
void RaiseUnregisterCountForTesting();

struct Lookup {
    std::string component, procedure, type;
};
// Every look-up since the last ResetForTesting, in call order.
std::vector<Lookup> LookupsForTesting();
// Starts minus ends; error and string-atom references still held.
int32_t StartsForTesting();
int32_t ErrorReferencesForTesting();
int32_t StringReferencesForTesting();
// Clears the look-up log and every switch (the counts of references stay: they are the client's).
void ResetForTesting();

} // namespace belvin
