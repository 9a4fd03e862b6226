// OLE Automation stand-in: BSTR allocation, VARIANT clearing and copying, one-dimensional arrays,
// DATE conversion and the argument readers of the dispatch calls.
#include "outside/com/Automation.h"
#include "outside/com/DispatchCall.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace com {

const GUID kIidIDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kIidNull = {};

// ---- BSTR: a 4-byte byte count, the units, a terminating zero unit.

namespace {
constexpr uint32_t kMaxBstrUnits = 0x3FFFFFFF;
}

BSTR SysAllocStringLen(const char16_t* text, uint32_t units) {
    if (units > kMaxBstrUnits) return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(4 + (size_t(units) + 1) * sizeof(char16_t)));
    if (block == nullptr) return nullptr;
    const uint32_t bytes = units * uint32_t(sizeof(char16_t));
    std::memcpy(block, &bytes, 4);
    auto* result = reinterpret_cast<char16_t*>(block + 4);
    if (text != nullptr) {
        std::memcpy(result, text, units * sizeof(char16_t));
    } else {
        std::memset(result, 0, units * sizeof(char16_t));
    }
    result[units] = 0;
    return result;
}

BSTR SysAllocString(const char16_t* text) {
    if (text == nullptr) return nullptr;
    size_t units = 0;
    while (text[units] != 0) ++units;
    if (units > kMaxBstrUnits) return nullptr;
    return SysAllocStringLen(text, uint32_t(units));
}

void SysFreeString(BSTR text) {
    if (text != nullptr) std::free(reinterpret_cast<uint8_t*>(text) - 4);
}

uint32_t SysStringLen(BSTR text) {
    if (text == nullptr) return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const uint8_t*>(text) - 4, 4);
    return bytes / uint32_t(sizeof(char16_t));
}

// ---- VARIANT.

void VariantInit(VARIANT* value) {
    if (value != nullptr) *value = VARIANT();
}

HRESULT VariantClear(VARIANT* value) {
    if (value == nullptr) return kEInvalidArg;
    if ((value->vt & kVtByRef) == 0) {
        if ((value->vt & kVtArray) != 0) {
            SafeArrayDestroy(value->parray);
        } else if (value->vt == kVtBstr) {
            SysFreeString(value->bstrVal);
        } else if ((value->vt == kVtDispatch || value->vt == kVtUnknown) && value->punkVal != nullptr) {
            value->punkVal->Release();
        }
    }
    *value = VARIANT();
    return kSOk;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (target == nullptr || source == nullptr) return kEInvalidArg;
    if (target == source) return kSOk;
    VARIANT copy = *source;
    if ((source->vt & kVtByRef) == 0) {
        if ((source->vt & kVtArray) != 0 && source->parray != nullptr) {
            const SAFEARRAY& from = *source->parray;
            SAFEARRAY* array = SafeArrayCreateVector(from.vt, from.lowerBound, from.count);
            if (array == nullptr) return kEOutOfMemory;
            for (uint32_t i = 0; i < from.count; ++i) {
                const int32_t index = from.lowerBound + int32_t(i);
                const void* element = static_cast<const uint8_t*>(from.data) + size_t(i) * from.elementBytes;
                const void* put = from.vt == kVtBstr ? *static_cast<const BSTR*>(element) : element;
                if (Failed(SafeArrayPutElement(array, &index, put))) {
                    SafeArrayDestroy(array);
                    return kEOutOfMemory;
                }
            }
            copy.parray = array;
        } else if (source->vt == kVtBstr && source->bstrVal != nullptr) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (copy.bstrVal == nullptr) return kEOutOfMemory;
        } else if ((source->vt == kVtDispatch || source->vt == kVtUnknown) && source->punkVal != nullptr) {
            source->punkVal->AddRef();
        }
    }
    VariantClear(target);
    *target = copy;
    return kSOk;
}

// ---- SAFEARRAY.

namespace {

uint32_t ElementBytes(uint16_t vt) {
    switch (vt) {
    case kVtI4:
        return 4;
    case kVtUI1:
        return 1;
    case kVtBstr:
        return uint32_t(sizeof(BSTR));
    default:
        return 0;
    }
}

// The element of index, or null outside the array.
void* ElementAt(SAFEARRAY* array, const int32_t* index) {
    const int64_t offset = int64_t(*index) - array->lowerBound;
    if (offset < 0 || offset >= int64_t(array->count)) return nullptr;
    return static_cast<uint8_t*>(array->data) + size_t(offset) * array->elementBytes;
}

} // namespace

SAFEARRAY* SafeArrayCreateVector(uint16_t vt, int32_t lowerBound, uint32_t count) {
    const uint32_t bytes = ElementBytes(vt);
    if (bytes == 0 || count > 0x10000000) return nullptr;
    auto* array = new (std::nothrow) SAFEARRAY;
    if (array == nullptr) return nullptr;
    array->vt = vt;
    array->elementBytes = bytes;
    array->lowerBound = lowerBound;
    array->count = count;
    array->data = std::calloc(count == 0 ? 1 : count, bytes);
    if (array->data == nullptr) {
        delete array;
        return nullptr;
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) return kSOk;
    if (array->locks > 0) return kDispEArrayIsLocked;
    if (array->vt == kVtBstr) {
        for (uint32_t i = 0; i < array->count; ++i) SysFreeString(static_cast<BSTR*>(array->data)[i]);
    }
    std::free(array->data);
    delete array;
    return kSOk;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const int32_t* index, void* value) {
    if (array == nullptr || index == nullptr || value == nullptr) return kEInvalidArg;
    void* element = ElementAt(array, index);
    if (element == nullptr) return kDispEBadIndex;
    if (array->vt == kVtBstr) {
        const BSTR text = *static_cast<BSTR*>(element);
        BSTR copy = text == nullptr ? nullptr : SysAllocStringLen(text, SysStringLen(text));
        if (text != nullptr && copy == nullptr) return kEOutOfMemory;
        *static_cast<BSTR*>(value) = copy;
        return kSOk;
    }
    std::memcpy(value, element, array->elementBytes);
    return kSOk;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* index, const void* value) {
    if (array == nullptr || index == nullptr) return kEInvalidArg;
    void* element = ElementAt(array, index);
    if (element == nullptr) return kDispEBadIndex;
    if (array->vt == kVtBstr) {
        // value is the BSTR itself (may be null), as the platform takes it.
        const auto text = static_cast<BSTR>(const_cast<void*>(value));
        BSTR copy = text == nullptr ? nullptr : SysAllocStringLen(text, SysStringLen(text));
        if (text != nullptr && copy == nullptr) return kEOutOfMemory;
        SysFreeString(*static_cast<BSTR*>(element));
        *static_cast<BSTR*>(element) = copy;
        return kSOk;
    }
    if (value == nullptr) return kEInvalidArg;
    std::memcpy(element, value, array->elementBytes);
    return kSOk;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, uint16_t* vt) {
    if (array == nullptr || vt == nullptr) return kEInvalidArg;
    *vt = array->vt;
    return kSOk;
}

// ---- DATE: days from 30 December 1899.

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

constexpr int64_t kEpochOffsetDays = 25569; // 1899-12-30 to 1970-01-01
constexpr int64_t kSecondsPerDay = 86400;

} // namespace

int32_t SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
    if (time == nullptr || date == nullptr) return 0;
    if (time->wYear < 100 || time->wYear > 9999 || time->wMonth < 1 || time->wMonth > 12 || time->wDay < 1 ||
        time->wDay > 31 || time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59)
        return 0;
    const int64_t days = DaysFromCivil(time->wYear, time->wMonth, time->wDay) + kEpochOffsetDays;
    const double fraction = double(time->wHour * 3600 + time->wMinute * 60 + time->wSecond) / kSecondsPerDay;
    // Before the epoch the fraction counts forward from the day, as the platform's dates do.
    *date = days >= 0 ? double(days) + fraction : double(days) - fraction;
    return 1;
}

int32_t VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    if (time == nullptr || !std::isfinite(date)) return 0;
    const double whole = std::trunc(date);
    const int64_t days = int64_t(whole);
    int64_t seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
    int64_t dayNumber = days;
    if (seconds >= kSecondsPerDay) { // rounding reached the next day
        seconds -= kSecondsPerDay;
        dayNumber += date >= 0 ? 1 : -1;
    }
    int64_t year = 0, month = 0, day = 0;
    CivilFromDays(dayNumber - kEpochOffsetDays, year, month, day);
    if (year < 100 || year > 9999) return 0;
    time->wYear = uint16_t(year);
    time->wMonth = uint16_t(month);
    time->wDay = uint16_t(day);
    time->wDayOfWeek = uint16_t(((dayNumber - kEpochOffsetDays) % 7 + 7 + 4) % 7); // 1970-01-01 a Thursday
    time->wHour = uint16_t(seconds / 3600);
    time->wMinute = uint16_t(seconds / 60 % 60);
    time->wSecond = uint16_t(seconds % 60);
    time->wMilliseconds = 0;
    return 1;
}

// ---- Argument readers of the dispatch calls.

namespace dispatch_detail {

namespace {

// The variant a by-reference VARIANT points to (one level), else the value itself.
const VARIANT& Unwrap(const VARIANT& value) {
    if (value.vt == (kVtByRef | kVtVariant) && value.byref != nullptr)
        return *static_cast<const VARIANT*>(value.byref);
    return value;
}

} // namespace

bool ReadInteger(const VARIANT& given, int64_t& out) {
    const VARIANT& value = Unwrap(given);
    const bool byRef = (value.vt & kVtByRef) != 0;
    if (byRef && value.byref == nullptr) return false;
    switch (value.vt & ~kVtByRef) {
    case kVtEmpty:
        out = 0;
        return !byRef;
    case kVtI2:
        out = byRef ? *static_cast<const int16_t*>(value.byref) : value.iVal;
        return true;
    case kVtBool:
        out = byRef ? *static_cast<const int16_t*>(value.byref) : int16_t(value.boolVal);
        return true;
    case kVtI4:
        out = byRef ? *static_cast<const int32_t*>(value.byref) : value.lVal;
        return true;
    case kVtUI1:
        out = byRef ? *static_cast<const uint8_t*>(value.byref) : value.bVal;
        return true;
    case kVtUI4:
        out = byRef ? *static_cast<const uint32_t*>(value.byref) : value.ulVal;
        return true;
    case kVtI8:
        out = byRef ? *static_cast<const int64_t*>(value.byref) : value.llVal;
        return true;
    case kVtUI8:
        out = int64_t(byRef ? *static_cast<const uint64_t*>(value.byref) : value.ullVal);
        return true;
    default:
        return false;
    }
}

bool ReadDate(const VARIANT& given, DATE& out) {
    const VARIANT& value = Unwrap(given);
    if (value.vt == kVtDate) {
        out = value.date;
        return true;
    }
    if (value.vt == (kVtByRef | kVtDate) && value.byref != nullptr) {
        out = *static_cast<const DATE*>(value.byref);
        return true;
    }
    int64_t number = 0;
    if (!ReadInteger(value, number)) return false;
    out = double(number);
    return true;
}

bool ReadText(const VARIANT& given, BSTR& out) {
    const VARIANT& value = Unwrap(given);
    if (value.vt == kVtEmpty) {
        out = nullptr;
        return true;
    }
    if (value.vt == kVtBstr) {
        out = value.bstrVal;
        return true;
    }
    if (value.vt == (kVtByRef | kVtBstr) && value.byref != nullptr) {
        out = *static_cast<const BSTR*>(value.byref);
        return true;
    }
    return false;
}

bool ReadArray(const VARIANT& given, SAFEARRAY*& out) {
    const VARIANT& value = Unwrap(given);
    if (value.vt == kVtEmpty) {
        out = nullptr;
        return true;
    }
    if ((value.vt & kVtArray) == 0) return false;
    if ((value.vt & kVtByRef) != 0) {
        if (value.byref == nullptr) return false;
        out = *static_cast<SAFEARRAY* const*>(value.byref);
        return true;
    }
    out = value.parray;
    return true;
}

bool ReadUnknown(const VARIANT& given, IUnknown*& out) {
    const VARIANT& value = Unwrap(given);
    switch (value.vt) {
    case kVtEmpty:
        out = nullptr;
        return true;
    case kVtDispatch:
    case kVtUnknown:
        out = value.punkVal;
        return true;
    case kVtByRef | kVtDispatch:
    case kVtByRef | kVtUnknown:
        if (value.byref == nullptr) return false;
        out = *static_cast<IUnknown* const*>(value.byref);
        return true;
    default:
        return false;
    }
}

VARIANT ReadVariant(const VARIANT& value) {
    return Unwrap(value);
}

void DropText(BSTR text) {
    SysFreeString(text);
}

void DropUnknown(IUnknown* object) {
    if (object != nullptr) object->Release();
}

void DropArray(SAFEARRAY* array) {
    SafeArrayDestroy(array);
}

void DropVariant(VARIANT& value) {
    VariantClear(&value);
}

} // namespace dispatch_detail

} // namespace com
