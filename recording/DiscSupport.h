// Helpers shared by the module's layout and image classes: storing answers into out parameters, text
// and truth-value properties over library fields, and dates kept by the library as FILETIME values.
#pragma once

#include "recording/Frame.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/win32/SystemTime.h"

#include <cstdint>
#include <string>

namespace recording::disc {

// Stores value into *out; E_POINTER (nothing stored) for a null out.
template <class T, class V> com::HRESULT Answer(T* out, V value) {
    if (out == nullptr) return com::kEPointer;
    *out = T(value);
    return com::kSOk;
}
// A library truth value (non-zero true) as VARIANT_BOOL.
inline com::HRESULT AnswerTruth(com::VARIANT_BOOL* out, int32_t value) {
    return Answer(out, FromAnswer(value));
}
// A library text as a new BSTR the caller frees; E_OUTOFMEMORY when none can be made.
inline com::HRESULT AnswerText(com::BSTR* out, const std::string& text) {
    if (out == nullptr) return com::kEPointer;
    *out = BstrFromNarrow(text);
    return *out != nullptr ? com::kSOk : com::kEOutOfMemory;
}
// A flag stored by a put: 1 for VARIANT_TRUE, 0 for every other value.
inline int32_t StoredFlag(com::VARIANT_BOOL value) {
    return IsTrue(value) ? 1 : 0;
}

// The same calendar time in the other record (every field copied, day of the week as it is).
com::SYSTEMTIME AutomationTimeOf(const win32::SystemTime& calendar);
win32::SystemTime CalendarTimeOf(const com::SYSTEMTIME& time);

// A FILETIME value as a DATE; 0.0 when it cannot be converted.
com::DATE DateOfFileTime(uint64_t fileTime);
// A DATE as a FILETIME value; false when it cannot be converted.
bool FileTimeOfDate(com::DATE date, uint64_t& fileTime);

} // namespace recording::disc
