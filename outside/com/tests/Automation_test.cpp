// Tests of the Automation stand-in: BSTR lengths, arrays and their bounds, variant copies, dates,
// table-driven Invoke against the virtual-table calls, error information, and activation through
// the registry's class entries with class factories and aggregation.
#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/com/DispatchCall.h"
#include "outside/com/Server.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace com {
namespace {

// Checks the Automation calls from the caller's side, from plain values up to objects created
// through the registry. The dispatch tests run a small dual interface, Probe, both directly and
// through its table and expect equal answers. The server tests give each case its own registry
// folder, register the test program itself as the server file, and count live objects to prove
// that references balance. Strings and arrays are freed by hand throughout, because ownership is
// part of what is tested.
TEST(AutomationText, BstrKeepsItsLengthAndTerminator) {
    BSTR text = SysAllocString(u"abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], 0);
    BSTR inner = SysAllocStringLen(u"a\0b", 3); // zeros inside count
    EXPECT_EQ(SysStringLen(inner), 3u);
    // Without a source the two characters and the terminator after them are expected to be zero.
    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(blank[0], 0);
    EXPECT_EQ(blank[2], 0);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    // At two bytes each, 0x40000000 characters would take 2 GiB, so the request must be refused
    // before the one-character source is read.
    EXPECT_EQ(SysAllocStringLen(u"", 0x40000000), nullptr);
    SysFreeString(text);
    SysFreeString(inner);
    SysFreeString(blank);
    SysFreeString(nullptr);
}

// Covers index checks on a number array, then ownership in a text array. The number array has
// lower bound 1 and three elements, so indexes 1 to 3 are valid.
TEST(AutomationArray, ElementsInsideTheBoundsOnly) {
    SAFEARRAY* array = SafeArrayCreateVector(kVtI4, 1, 3);
    ASSERT_NE(array, nullptr);
    struct IndexRow {
        int32_t index;
        HRESULT expected;
    };
    // Both neighbours of the valid range are tried, and INT32_MIN as well, where subtracting the
    // lower bound 1 would overflow a 32-bit integer.
    const IndexRow rows[] = {
        {0, kDispEBadIndex}, {1, kSOk}, {3, kSOk}, {4, kDispEBadIndex}, {INT32_MIN, kDispEBadIndex}};
    for (const IndexRow& row : rows) {
        SCOPED_TRACE(row.index);
        // Gives 5 for index 1 and 6 for index 3, so mixed-up slots would show.
        const int32_t value = row.index / 2 + 5;
        EXPECT_EQ(SafeArrayPutElement(array, &row.index, &value), row.expected);
        // None of the rows stores -1, so a read that leaves the variable alone cannot pass for a
        // stored value.
        int32_t read = -1;
        EXPECT_EQ(SafeArrayGetElement(array, &row.index, &read), row.expected);
        if (row.expected == kSOk) {
            EXPECT_EQ(read, value);
        }
    }
    uint16_t vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), kSOk);
    EXPECT_EQ(vt, kVtI4);
    EXPECT_EQ(SafeArrayDestroy(array), kSOk);
    EXPECT_EQ(SafeArrayCreateVector(kVtDate, 0, 1), nullptr); // element type not held
    // At four bytes an element this asks for 0x40000004 bytes, just over 1 GiB.
    EXPECT_EQ(SafeArrayCreateVector(kVtI4, 0, 0x10000001), nullptr);

    // Text arrays own copies of what is put in and hand out copies.
    SAFEARRAY* texts = SafeArrayCreateVector(kVtBstr, 0, 2);
    BSTR text = SysAllocString(u"disc");
    const int32_t first = 0;
    ASSERT_EQ(SafeArrayPutElement(texts, &first, text), kSOk);
    // Freed before the read below, so the array can only answer from a copy of its own.
    SysFreeString(text);
    BSTR copy = nullptr;
    ASSERT_EQ(SafeArrayGetElement(texts, &first, &copy), kSOk);
    EXPECT_EQ(std::u16string(copy), u"disc");
    SysFreeString(copy);
    VARIANT holder;
    holder.vt = kVtArray | kVtBstr;
    // From here the variant owns the array, and clearing it replaces a call to SafeArrayDestroy.
    holder.parray = texts;
    VARIANT duplicate;
    ASSERT_EQ(VariantCopy(&duplicate, &holder), kSOk);
    EXPECT_NE(duplicate.parray, texts);
    // The original goes first; the duplicate must still hold its text, which a copy sharing the
    // strings would not.
    VariantClear(&holder);
    ASSERT_EQ(SafeArrayGetElement(duplicate.parray, &first, &copy), kSOk);
    EXPECT_EQ(std::u16string(copy), u"disc");
    SysFreeString(copy);
    VariantClear(&duplicate);
    EXPECT_EQ(duplicate.vt, kVtEmpty);
}

// Days since 30 December 1899 (Python: (date(y, m, d) - date(1899, 12, 30)).days) and the day of
// the week of each date.
struct DateRow {
    // The fields run year, month, day of week, day, hour, so the third number is the weekday, with
    // Sunday as 0.
    SYSTEMTIME time;
    DATE date;
};

TEST(AutomationDate, SystemTimesAndVariantTimesMatchTheCalendar) {
    // The fraction is the time of day and counts forward even for negative dates: 29 December 1899
    // at 06:00 is day -1 plus a quarter, written -1.25 and not -0.75. The first days of year 100
    // and the last of 9999 are the ends of the range.
    const DateRow rows[] = {
        {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},      {{1900, 1, 1, 1, 0, 0, 0, 0}, 2.0},
        {{2000, 1, 6, 1, 0, 0, 0, 0}, 36526.0},    {{2000, 1, 6, 1, 12, 0, 0, 0}, 36526.5},
        {{2026, 12, 5, 18, 6, 0, 0, 0}, 46374.25}, {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
        {{100, 1, 5, 1, 0, 0, 0, 0}, -657434.0},   {{9999, 12, 5, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const DateRow& row : rows) {
        SCOPED_TRACE(row.date);
        // A value that no row expects, so an unwritten result is noticed.
        DATE date = -99;
        ASSERT_EQ(SystemTimeToVariantTime(&row.time, &date), 1);
        EXPECT_DOUBLE_EQ(date, row.date);
        SYSTEMTIME back;
        ASSERT_EQ(VariantTimeToSystemTime(row.date, &back), 1);
        EXPECT_EQ(back.wYear, row.time.wYear);
        EXPECT_EQ(back.wMonth, row.time.wMonth);
        EXPECT_EQ(back.wDay, row.time.wDay);
        EXPECT_EQ(back.wDayOfWeek, row.time.wDayOfWeek);
        EXPECT_EQ(back.wHour, row.time.wHour);
    }
    // Year 99 is one below the range; the failed call must leave the 7 in date untouched.
    SYSTEMTIME outside{99, 1, 0, 1, 0, 0, 0, 0};
    DATE date = 7;
    EXPECT_EQ(SystemTimeToVariantTime(&outside, &date), 0);
    EXPECT_EQ(date, 7);
    SYSTEMTIME time;
    // 3,000,000 lies beyond 2958465, the last day of 9999.
    EXPECT_EQ(VariantTimeToSystemTime(3e6, &time), 0);
    // Infinity has to be refused before any conversion to an integer, which would be undefined.
    EXPECT_EQ(VariantTimeToSystemTime(1.0 / 0.0, &time), 0);
}

// A dual interface for the dispatch calls.
struct IProbe : IDispatch {
    // The trailing sum is the return value: a dispatch caller does not pass it and reads it from
    // the result variant.
    virtual HRESULT Add(int32_t a, VARIANT_BOOL flag, int32_t* sum) = 0;
    // The text stands first and not last, so a dispatch caller has to pass it by reference like an
    // ordinary argument.
    virtual HRESULT Name(BSTR* text, int32_t count) = 0;
    virtual HRESULT get_Level(int16_t* value) = 0;
    virtual HRESULT put_Level(int16_t value) = 0;
    virtual HRESULT Twice(int32_t* inOut) = 0;

protected:
    ~IProbe() = default;
};

const GUID kIidProbe = GuidFromString("{A1A1A1A1-B2B2-C3C3-D4D4-E5E5E5E5E5E5}");

const DispatchMember kProbeMembers[] = {
    {1, MemberKind::Method, "Add", "method Add", &DispatchCallOf<&IProbe::Add>},
    {2, MemberKind::Method, "Name", "method Name", &DispatchCallOf<&IProbe::Name>},
    {3, MemberKind::PropertyGet, "Level", "property Level", &DispatchCallOf<&IProbe::get_Level>},
    {3, MemberKind::PropertyPut, "Level", "property Level", &DispatchCallOf<&IProbe::put_Level>},
    {4, MemberKind::Method, "Twice", "method Twice", &DispatchCallOf<&IProbe::Twice>},
};
// The count must equal the number of rows above, since the lookups run up to it. It is 5 although
// there are four ids, because Level has two rows.
const DispatchTable kProbeTable = {kIidProbe, "IProbe", "IProbe Interface", kProbeMembers, 5};

// Lives on the test's stack, so its counts are constants and Release never deletes. Name lookup
// and Invoke go through the shared table functions, which is the path under test.
class Probe final : public IProbe {
public:
    HRESULT QueryInterface(const GUID&, void**) override { return kENoInterface; }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT GetTypeInfoCount(uint32_t*) override { return kENotImpl; }
    HRESULT GetTypeInfo(uint32_t, uint32_t, ITypeInfo**) override { return kENotImpl; }
    HRESULT GetIDsOfNames(const GUID&, char16_t** names, uint32_t count, uint32_t, int32_t* ids) override {
        return DispatchGetIDsOfNames(kProbeTable, names, count, ids);
    }
    HRESULT Invoke(int32_t dispid, const GUID&, uint32_t, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t* argumentError) override {
        // Invoke takes an untyped pointer, so the object is first converted to IProbe, the
        // interface whose members the table names.
        return DispatchInvoke(kProbeTable, static_cast<IProbe*>(this), dispid, flags, params, result,
                              exception, argumentError);
    }
    // A VARIANT_BOOL is true only as -1.
    HRESULT Add(int32_t a, VARIANT_BOOL flag, int32_t* sum) override {
        if (sum == nullptr) return kEPointer;
        *sum = a + (flag == kVariantTrue ? 100 : 0);
        // The sum is written even when the call fails, so the test can compare both the status and
        // the value for a negative number.
        return a < 0 ? kEInvalidArg : kSOk;
    }
    // The count may be at most 6, the length of the literal it copies from.
    HRESULT Name(BSTR* text, int32_t count) override {
        if (text == nullptr) return kEPointer;
        *text = SysAllocStringLen(u"abcdef", uint32_t(count));
        return kSOk;
    }
    HRESULT get_Level(int16_t* value) override {
        *value = level;
        return kSOk;
    }
    HRESULT put_Level(int16_t value) override {
        level = value;
        return kSOk;
    }
    HRESULT Twice(int32_t* inOut) override {
        *inOut *= 2;
        return kSOk;
    }
    int16_t level = 0;
};

VARIANT I4(int32_t value) {
    VARIANT v;
    v.vt = kVtI4;
    v.lVal = value;
    return v;
}

// Calls Add directly and through Invoke with the same values and expects the same status and sum.
TEST(AutomationDispatch, InvokeGivesWhatTheVirtualTableGives) {
    Probe probe;
    struct AddRow {
        int32_t a;
        uint16_t flagVt;
        int16_t flag;
    };
    // With flag -1 the sum gains 100, so the first row gives 101, while the second, with flag 1,
    // gives 1. The third and fifth rows pass the flag as a number type that Invoke has to convert,
    // and -3 covers a failing call.
    const AddRow rows[] = {
        {1, kVtBool, -1}, {1, kVtBool, 1}, {7, kVtI4, -1}, {-3, kVtBool, 0}, {5, kVtI2, -1}};
    for (const AddRow& row : rows) {
        // Gives 9, 11, 69, -30 and 49, a different label for each row.
        SCOPED_TRACE(row.a * 10 + row.flag);
        int32_t direct = 0;
        const HRESULT directResult = probe.Add(row.a, VARIANT_BOOL(row.flag), &direct);
        VARIANT args[2];
        // DISPPARAMS holds arguments in reverse order, so the last parameter, the flag, comes
        // first.
        args[0].vt = row.flagVt;
        args[0].iVal = row.flag;
        args[1] = I4(row.a);
        DISPPARAMS params{args, nullptr, 2, 0};
        VARIANT result;
        EXPECT_EQ(probe.Invoke(1, kIidNull, 0, kDispatchMethod, &params, &result, nullptr, nullptr),
                  directResult);
        EXPECT_EQ(result.vt, kVtI4);
        EXPECT_EQ(result.lVal, direct);
    }
}

// Walks one object through by-reference arguments, a property, failures, name lookup and type
// information. The steps share the object and some variables, so their order matters.
TEST(AutomationDispatch, ArgumentsOutParametersAndFailures) {
    Probe probe;
    // The retval text goes to the caller with the result.
    VARIANT count = I4(3);
    DISPPARAMS one{&count, nullptr, 1, 0};
    VARIANT result;
    // Name's out text comes first: with only the count given positionally the text is missing.
    VARIANT nameArgs[2];
    BSTR text = nullptr;
    nameArgs[1].vt = kVtByRef | kVtBstr;
    // The variant only points at text; the string that Name stores there belongs to the test and
    // is freed below.
    nameArgs[1].byref = &text;
    nameArgs[0] = I4(4);
    DISPPARAMS two{nameArgs, nullptr, 2, 0};
    ASSERT_EQ(probe.Invoke(2, kIidNull, 0, kDispatchMethod, &two, &result, nullptr, nullptr), kSOk);
    EXPECT_EQ(std::u16string(text), u"abcd");
    SysFreeString(text);

    // Property put through the named argument, read back with a get.
    VARIANT level;
    level.vt = kVtI2;
    level.iVal = -7;
    // A property put passes its new value as a named argument with this reserved id, which is why
    // the parameters below count one argument and one name.
    int32_t putId = kDispidPropertyPut;
    DISPPARAMS put{&level, &putId, 1, 1};
    ASSERT_EQ(probe.Invoke(3, kIidNull, 0, kDispatchPropertyPut, &put, nullptr, nullptr, nullptr), kSOk);
    EXPECT_EQ(probe.level, -7);
    DISPPARAMS none{};
    ASSERT_EQ(probe.Invoke(3, kIidNull, 0, kDispatchPropertyGet, &none, &result, nullptr, nullptr), kSOk);
    EXPECT_EQ(result.vt, kVtI2);
    EXPECT_EQ(result.iVal, -7);

    // In/out by reference changes the caller's value.
    int32_t value = 21;
    VARIANT byRef;
    byRef.vt = kVtByRef | kVtI4;
    byRef.byref = &value;
    // No result variant is needed: Twice writes through the reference and turns 21 into 42.
    DISPPARAMS inOut{&byRef, nullptr, 1, 0};
    ASSERT_EQ(probe.Invoke(4, kIidNull, 0, kDispatchMethod, &inOut, nullptr, nullptr, nullptr), kSOk);
    EXPECT_EQ(value, 42);

    struct FailureRow {
        const char* name;
        int32_t dispid;
        uint16_t flags;
        uint16_t argumentVt;
        uint32_t argumentCount;
        HRESULT expected;
    };
    // Member 1 has only a method entry, so a put finds nothing and reports a missing member, not a
    // wrong kind. The last two rows reach Twice, which takes exactly one number.
    const FailureRow rows[] = {
        {"unknown member", 9, kDispatchMethod, kVtI4, 1, kDispEMemberNotFound},
        {"get of a method-only member as put", 1, kDispatchPropertyPut, kVtI4, 1, kDispEMemberNotFound},
        {"text for a number", 4, kDispatchMethod, kVtBstr, 1, kDispETypeMismatch},
        {"too many arguments", 4, kDispatchMethod, kVtI4, 2, kDispEBadParamCount},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        VARIANT args[2];
        args[0].vt = row.argumentVt;
        args[1].vt = row.argumentVt;
        DISPPARAMS params{args, nullptr, row.argumentCount, 0};
        // Starts at a value that is no valid position, so the check for 0 proves that the failing
        // argument was reported.
        uint32_t position = 99;
        EXPECT_EQ(probe.Invoke(row.dispid, kIidNull, 0, row.flags, &params, nullptr, nullptr, &position),
                  row.expected);
        if (row.expected == kDispETypeMismatch) {
            EXPECT_EQ(position, 0u);
        }
    }
    // The count goes in by value this time, so doubling must not reach the caller's variant, which
    // stays 3.
    EXPECT_EQ(probe.Invoke(4, kIidNull, 0, kDispatchMethod, &one, nullptr, nullptr, nullptr), kSOk); // a copy
    EXPECT_EQ(count.lVal, 3);

    // Differs from the table's "Twice" in case only. A local array is used because the names are
    // passed as pointers to writable text.
    char16_t name[] = u"TWICE";
    char16_t* names[] = {name};
    int32_t id = 0;
    EXPECT_EQ(probe.GetIDsOfNames(kIidNull, names, 1, 0, &id), kSOk);
    EXPECT_EQ(id, 4);
    char16_t other[] = u"Thrice";
    names[0] = other;
    EXPECT_EQ(probe.GetIDsOfNames(kIidNull, names, 1, 0, &id), kDispEUnknownName);
    EXPECT_EQ(id, kDispidUnknown);

    // Borrowed from the shared map, so it is not released here.
    ITypeInfo* info = TypeInfoOf(&kProbeTable);
    BSTR doc = nullptr;
    ASSERT_EQ(info->GetDocumentation(3, nullptr, &doc, nullptr, nullptr), kSOk);
    EXPECT_EQ(std::u16string(doc), u"property Level");
    SysFreeString(doc);
    // The table has five rows, but its highest id is 4.
    EXPECT_EQ(info->GetDocumentation(5, nullptr, &doc, nullptr, nullptr), kTypeEElementNotFound);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), kSOk);
    EXPECT_EQ(attributes->guid, kIidProbe);
    EXPECT_EQ(attributes->functionCount, 5);
    // The attributes were allocated by the type information object and go back to it to be freed.
    info->ReleaseTypeAttr(attributes);
}

// Follows one error object through the thread's slot and counts its references on the way.
TEST(AutomationErrorInfo, OneObjectPerThreadTakenOnce) {
    IErrorInfo* info = nullptr;
    ASSERT_EQ(CreateErrorInfo(kIidNull, u"Source.1", nullptr, &info), kSOk);
    ASSERT_EQ(SetErrorInfo(0, info), kSOk);
    // Drops the creator's reference; the slot's own one keeps the object alive.
    info->Release();
    IErrorInfo* taken = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &taken), kSOk);
    BSTR source = nullptr;
    BSTR description = nullptr;
    taken->GetSource(&source);
    taken->GetDescription(&description);
    EXPECT_EQ(std::u16string(source), u"Source.1");
    // The null description given at creation comes back as an empty text.
    EXPECT_EQ(SysStringLen(description), 0u);
    SysFreeString(source);
    SysFreeString(description);
    // Zero proves that taking the object moved the slot's reference to the caller instead of
    // adding one.
    EXPECT_EQ(taken->Release(), 0u);
    EXPECT_EQ(GetErrorInfo(0, &taken), kSFalse);
    EXPECT_EQ(taken, nullptr);
}

// A class served through the registry: its factory makes objects that an outer object may aggregate.
const GUID kClsidServed = GuidFromString("{0B0B0B0B-1111-2222-3333-444444444444}");
// Goes up in the constructor of Served and down just before its deletion, so zero at the end means
// that nothing leaked.
std::atomic<int> servedObjects{0};

// An object that can be part of another. With an outer object the IUnknown methods pass everything
// on to it; InnerQuery and InnerRelease work on the object's own count and control its real
// lifetime.
class Served final : public IUnknown {
public:
    explicit Served(IUnknown* outer) : outer_(outer) { ++servedObjects; }
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (outer_ != nullptr) return outer_->QueryInterface(iid, object);
        return InnerQuery(iid, object);
    }
    uint32_t AddRef() override { return outer_ != nullptr ? outer_->AddRef() : ++count_; }
    uint32_t Release() override { return outer_ != nullptr ? outer_->Release() : InnerRelease(); }
    HRESULT InnerQuery(const GUID& iid, void** object) {
        if (iid != kIidIUnknown) {
            *object = nullptr;
            return kENoInterface;
        }
        // The count starts at 0, so the first successful query gives a new object its one
        // reference.
        ++count_;
        *object = this;
        return kSOk;
    }
    uint32_t InnerRelease() {
        const uint32_t left = --count_;
        if (left == 0) {
            --servedObjects;
            delete this;
        }
        return left;
    }
    // Held without a reference: the outer object owns the inner one, and a reference back would
    // keep both alive forever.
    IUnknown* outer_;
    uint32_t count_ = 0;
};

// A single static factory, so its counts are constants and LockServer has nothing to do.
class ServedFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        *object = iid == kIidIClassFactory ? this : nullptr;
        return *object != nullptr ? kSOk : kENoInterface;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override {
        // An aggregating caller must ask for IUnknown, since that is the one interface through
        // which it gets hold of the inner count.
        if (outer != nullptr && iid != kIidIUnknown) return kClassENoAggregation;
        auto* made = new Served(outer);
        return made->InnerQuery(iid, object);
    }
    HRESULT LockServer(int32_t) override { return kSOk; }
};
ServedFactory servedFactory;

// Plays the part of a server file's DllGetClassObject: it checks the class and hands out the
// factory.
HRESULT ServedClassObject(const GUID& clsid, const GUID& iid, void** object) {
    if (clsid != kClsidServed) return kClassEClassNotAvailable;
    return servedFactory.QueryInterface(iid, object);
}

// Gives each test an empty registry in a new temporary folder, named through an environment
// variable, and removes both afterwards.
class AutomationServers : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-com-servers-XXXXXX";
        // mkdtemp replaces the X characters in place, so the array holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("CORVANE_WIN32_REGISTRY", folder_.c_str(), 1);
        ResetForTesting();
        CoInitialize(nullptr);
    }
    void TearDown() override {
        ResetForTesting();
        unsetenv("CORVANE_WIN32_REGISTRY");
        // With an error code the removal does not throw, so a failed cleanup cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Writes the server file's path as the unnamed default value of the class's InprocServer32
    // key, with the terminator counted in its size.
    static void RegisterServed(const char* file) {
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyClassesRoot,
                                       ("CLSID\\" + GuidToString(kClsidServed) + "\\InprocServer32").c_str(),
                                       &key),
                  0u);
        ASSERT_EQ(win32::RegSetValueExA(key, nullptr, 0, win32::kRegSz,
                                        reinterpret_cast<const uint8_t*>(file),
                                        uint32_t(std::strlen(file) + 1)),
                  0u);
        win32::RegCloseKey(key);
    }
    std::filesystem::path folder_;
};

// Creates the class before and after its registration, then as part of an outer object, checking
// the live count along the way.
TEST_F(AutomationServers, ClassesComeFromTheRegisteredServer) {
    void* raw = nullptr;
    EXPECT_EQ(CoCreateInstance(kClsidServed, nullptr, kClsctxInprocServer, kIidIUnknown, &raw),
              kRegdbEClassNotReg);
    // The address lies in the test program, so this is the program's own path. The registry entry
    // and the announcement must both name it for the creation to find the function without loading
    // a file.
    const std::string self = ModuleFileOf(reinterpret_cast<const void*>(&ServedClassObject));
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    RegisterServed(self.c_str());
    AnnounceServer(self.c_str(), &ServedClassObject);
    ASSERT_EQ(CoCreateInstance(kClsidServed, nullptr, kClsctxInprocServer, kIidIUnknown, &raw), kSOk);
    EXPECT_EQ(servedObjects.load(), 1);
    static_cast<IUnknown*>(raw)->Release();
    EXPECT_EQ(servedObjects.load(), 0);

    // Aggregated: the inner unknown is handed out, and calls through the object reach the outer (a
    // served object of its own, held once here and released at the end).
    auto* outer = new Served(nullptr);
    // Built without a query, the object still has count 0 and needs its first reference set by
    // hand.
    outer->count_ = 1;
    ASSERT_EQ(CoCreateInstance(kClsidServed, outer, kClsctxInprocServer, kIidIUnknown, &raw), kSOk);
    // InnerQuery stored a Served pointer, so this cast restores exactly what was stored.
    auto* inner = static_cast<Served*>(raw);
    EXPECT_EQ(inner->AddRef(), 2u); // the outer's count
    EXPECT_EQ(outer->count_, 2u);
    outer->Release();
    // Drops the inner object's own count from 1 to 0 and deletes it; a plain Release would go to
    // the outer object instead.
    inner->InnerRelease();
    // Any interface other than IUnknown is refused when aggregating, and the old pointer in raw
    // must be cleared.
    EXPECT_EQ(CoCreateInstance(kClsidServed, outer, kClsctxInprocServer, kIidProbe, &raw),
              kClassENoAggregation);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(outer->Release(), 0u);
    EXPECT_EQ(servedObjects.load(), 0);
}

// Registers a path in the fresh folder where no file exists; the failed load must look like an
// unregistered class.
TEST_F(AutomationServers, AServerFileThatCannotBeLoadedIsNotRegistered) {
    RegisterServed((folder_ / "missing.so").c_str());
    // Starts as a non-null value that is never dereferenced, so the null check below proves that
    // the failing call cleared it.
    void* raw = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(CoCreateInstance(kClsidServed, nullptr, kClsctxInprocServer, kIidIUnknown, &raw),
              kRegdbEClassNotReg);
    EXPECT_EQ(raw, nullptr);
}

} // namespace
} // namespace com
