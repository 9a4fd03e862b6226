// Tests of the module frame: registration keys and their removal, creation only of registered
// classes, the exported entry points of the deliverable, type information and help strings,
// dispatch calls against virtual-table calls, aggregation, error information and conversions.
#include "recording/tests/RecordingTestSupport.h"

#include "outside/com/Server.h"
#include "outside/win32/Registry.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace recording_test {
namespace {

// The default (or named) text value of a key below HKEY_CLASSES_ROOT; "<none>" when missing.
std::string ClassesRootText(const std::string& key, const char* name = nullptr) {
    win32::HKey opened = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyClassesRoot, key.c_str(), 0, win32::kKeyRead, &opened) != 0)
        return "<none>";
    // The buffer is zeroed so that a shorter value ends in a terminator even when it was stored
    // without one. `size` goes in as the capacity of 512 bytes; a value that does not fit gives a
    // non-zero status and so reads as "<no value>".
    char data[512] = {};
    uint32_t size = sizeof data;
    const uint32_t status =
        win32::RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<uint8_t*>(data), &size);
    // The key is closed before the status is looked at, so the handle is given back whether or not
    // the value was read.
    win32::RegCloseKey(opened);
    return status == 0 ? std::string(data) : "<no value>";
}

// Existence is judged by opening the key for reading: any failure to open counts as absent, and a
// key without a default value still counts as present.
bool ClassesRootHas(const std::string& key) {
    win32::HKey opened = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyClassesRoot, key.c_str(), 0, win32::kKeyRead, &opened) != 0)
        return false;
    win32::RegCloseKey(opened);
    return true;
}

// Adds nothing to ModuleTest, so Registered() keeps the base's answer and the tests below can
// create objects by class id without registering the classes themselves.
class FrameTest : public ModuleTest {};

// Answers false so that the fixture leaves registration to the test. With classes registered
// beforehand, the first creation in the test below would succeed instead of answering that the
// class is not registered.
class RegistrationTest : public ModuleTest {
    bool Registered() const override { return false; }
};

// One round trip (registering writes some thousand keys through the file-backed registry): an
// unregistered class cannot be created; registration writes every class's script and nothing for
// the declared-only classes; a registered class is created through its server; unregistration
// removes the keys and creation fails again.
TEST_F(RegistrationTest, RegisterCreateAndUnregister) {
    // This attempt must come before ModuleRegisterServer: it shows that the later success of the
    // same call is due to the registration and not to something the fixture left behind.
    void* raw = nullptr;
    EXPECT_EQ(com::CoCreateInstance(CLSID_CdxHelper, nullptr, com::kClsctxInprocServer, IID_ICdxHelper, &raw),
              com::kRegdbEClassNotReg);
    ASSERT_EQ(recording::ModuleRegisterServer(), com::kSOk);
    // The module is linked into the test program, so the address of one of its functions leads to
    // the file that holds this copy. The InprocServer32 values are compared with that path below.
    const std::string file =
        com::ModuleFileOf(reinterpret_cast<const void*>(&recording::ModuleGetClassObject));
    size_t count = 0;
    // The table drives the loop below, and its exact length is asserted first: adding or dropping
    // a row needs the 29 changed here as well.
    const recording::ClassRow* rows = recording::ClassTable(&count);
    ASSERT_EQ(count, 29u);
    for (size_t i = 0; i < count; ++i) {
        const std::string name = rows[i].name;
        SCOPED_TRACE(name);
        const std::string clsid = com::GuidToString(rows[i].clsid);
        // Names lead to class ids by two routes. For CdxLog, "Ilbrane.CdxLog.1" and
        // "Ilbrane.CdxLog" both carry the text "CdxLog Class" and a CLSID subkey, and the name
        // without a version also points to the versioned one through CurVer.
        EXPECT_EQ(ClassesRootText("Ilbrane." + name + ".1"), name + " Class");
        EXPECT_EQ(ClassesRootText("Ilbrane." + name + ".1\\CLSID"), clsid);
        EXPECT_EQ(ClassesRootText("Ilbrane." + name), name + " Class");
        EXPECT_EQ(ClassesRootText("Ilbrane." + name + "\\CLSID"), clsid);
        EXPECT_EQ(ClassesRootText("Ilbrane." + name + "\\CurVer"), "Ilbrane." + name + ".1");
        // The way back from the class id: its key names both ProgIDs, so the two directions have
        // to agree for a caller who starts from either end.
        const std::string key = "CLSID\\" + clsid;
        EXPECT_EQ(ClassesRootText(key), name + " Class");
        EXPECT_EQ(ClassesRootText(key + "\\ProgID"), "Ilbrane." + name + ".1");
        EXPECT_EQ(ClassesRootText(key + "\\VersionIndependentProgID"), "Ilbrane." + name);
        EXPECT_TRUE(ClassesRootHas(key + "\\Programmable"));
        // InprocServer32 holds two values: the default one is the server's path, and the named
        // one, ThreadingModel, sits beside it in the same key.
        EXPECT_EQ(ClassesRootText(key + "\\InprocServer32"), file);
        EXPECT_EQ(ClassesRootText(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(ClassesRootText(key + "\\TypeLib"), "{EB6682BF-0206-4D49-83D4-33EDDF08230A}");
    }
    // Rows of the published class table, as written.
    EXPECT_EQ(ClassesRootText("Ilbrane.CdxDeviceMgr.1\\CLSID"), "{185636FD-71ED-4AFA-9512-FA64DBB0B0DA}");
    // The loop above takes its expected ids from ClassTable, so it would follow an id changed
    // there. These literals do not depend on the table and hold the ids that callers already use.
    EXPECT_EQ(ClassesRootText("Ilbrane.CdpFileData\\CLSID"), "{6F4CF363-D128-4878-ABD9-29BD0199DDEE}");
    EXPECT_EQ(ClassesRootText("Ilbrane.CdpVcdFileSysInterface.1\\CLSID"),
              "{7C436611-0B6E-403A-9E62-E82962129711}");
    // The library's version is a subkey of its id, and the id is the one that the TypeLib value of
    // each class in the loop above refers to.
    EXPECT_EQ(ClassesRootText("TypeLib\\{EB6682BF-0206-4D49-83D4-33EDDF08230A}\\1.0"),
              "Ilbrane 1.0 Type Library");
    EXPECT_EQ(ClassesRootText("Interface\\{2C17D7BE-013A-4D43-9200-503933B6C249}"), "ICdxDeviceInfo");
    // Both the versioned and the plain name are looked up, since either one alone would let a
    // caller find the class.
    for (const char* declared : {"CdxCDChangerReader", "CdxCDChangerWriter", "CdpFileSysInterface"}) {
        SCOPED_TRACE(declared);
        EXPECT_FALSE(ClassesRootHas(std::string("Ilbrane.") + declared + ".1"));
        EXPECT_FALSE(ClassesRootHas(std::string("Ilbrane.") + declared));
    }
    // The same exclusion by class id. The first of these ids is also the one that the
    // deliverable's DllGetClassObject refuses in the IlbraneServer test.
    for (const char* clsid :
         {"{80A9FEF4-7F43-405A-9B89-C072DF7EBE95}", "{EA30EA27-1D5B-4323-AFB2-EE85C33AD686}",
          "{F609E38F-13CC-4C6D-B6E3-EE45F9AF4F0D}"})
        EXPECT_FALSE(ClassesRootHas(std::string("CLSID\\") + clsid)) << clsid;

    // The same call as at the start of the test, now expected to succeed; `raw` then holds one
    // reference that the test has to release.
    ASSERT_EQ(com::CoCreateInstance(CLSID_CdxHelper, nullptr, com::kClsctxInprocServer, IID_ICdxHelper, &raw),
              com::kSOk);
    // A living object keeps the module in use, so the answer is S_FALSE until the Release on the
    // next line and S_OK after it. A reference leaked earlier in the test would show up in the
    // second check.
    EXPECT_EQ(recording::ModuleCanUnloadNow(), com::kSFalse);
    static_cast<ICdxHelper*>(raw)->Release();
    EXPECT_EQ(recording::ModuleCanUnloadNow(), com::kSOk);

    ASSERT_EQ(recording::ModuleUnregisterServer(), com::kSOk);
    EXPECT_EQ(com::CoCreateInstance(CLSID_CdxHelper, nullptr, com::kClsctxInprocServer, IID_ICdxHelper, &raw),
              com::kRegdbEClassNotReg);
    // One class stands for the rest here: its two names, its class id and the type library must
    // all be gone, because a leftover in one of these places would still lead callers to the
    // server.
    EXPECT_FALSE(ClassesRootHas("Ilbrane.CdxLog.1"));
    EXPECT_FALSE(ClassesRootHas("Ilbrane.CdxLog"));
    EXPECT_FALSE(ClassesRootHas("CLSID\\{C3148094-A73A-48CA-B4DC-DCFFD707F2E6}"));
    EXPECT_FALSE(ClassesRootHas("TypeLib\\{EB6682BF-0206-4D49-83D4-33EDDF08230A}"));
    EXPECT_TRUE(ClassesRootHas("CLSID"));                      // never removed
    EXPECT_EQ(recording::ModuleUnregisterServer(), com::kSOk); // nothing left to remove
}

// Asks ModuleGetClassObject directly, so no registry and no fixture are needed. The refusals are
// followed by one class that does have a factory, which shows that the function does not simply
// refuse everything.
TEST(RecordingClassTable, DeclaredOnlyClassesHaveNoFactory) {
    size_t count = 0;
    const recording::ClassRow* declared = recording::DeclaredOnlyClasses(&count);
    ASSERT_EQ(count, 3u);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(declared[i].name);
        // Starts as a non-null dummy so that the null found afterwards must have been written by
        // the refusing call. Callers rely on this: a failed request must not leave an old pointer
        // in the out parameter.
        void* raw = reinterpret_cast<void*>(uintptr_t{1});
        EXPECT_EQ(recording::ModuleGetClassObject(declared[i].clsid, com::kIidIClassFactory, &raw),
                  com::kClassEClassNotAvailable);
        EXPECT_EQ(raw, nullptr);
    }
    // The counterpart for an implemented class. The factory comes with a reference of its own,
    // which is released at once because nothing is created from it.
    void* raw = nullptr;
    ASSERT_EQ(recording::ModuleGetClassObject(CLSID_CdxHelper, com::kIidIClassFactory, &raw), com::kSOk);
    static_cast<com::IClassFactory*>(raw)->Release();
}

// Lists the dynamic symbols with nm instead of loading the library. "--defined-only" leaves out
// the names the library merely imports, and the quotes keep a path with spaces in one piece.
TEST(IlbraneDeliverable, ExportsTheFourEntryPoints) {
    const std::string command = std::string("nm -D --defined-only '") + ILBRANE_FILE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        // A line of nm holds address, kind and name, as in "0000000000001139 T DllCanUnloadNow".
        // The widths in the format are one less than the arrays to leave room for the terminator.
        // Kind "T" is a global symbol in the code section, so data and weak symbols are passed
        // over.
        char address[64], kind[8], name[512];
        if (std::sscanf(line, "%63s %7s %511s", address, kind, name) == 3 && std::string(kind) == "T")
            exported.insert(name);
    }
    // The exit status is checked before the names: without this, an nm that failed or could not be
    // run would look like a library that exports nothing.
    ASSERT_EQ(pclose(pipe), 0) << "nm failed";
    // The names are compared unmangled, so an entry point that lost its C linkage would fail here.
    // Further exports do no harm, as just the presence of these four is asked for.
    for (const char* entry :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_EQ(exported.count(entry), 1u) << entry;
}

// Registration stays off because the test reaches the classes through the library's entry points
// and not through the class table.
class IlbraneServer : public ModuleTest {
    bool Registered() const override { return false; }
};

// The deliverable's own entry points make its classes from its own copy of the module.
TEST_F(IlbraneServer, ServesItsClassesThroughItsEntryPoints) {
    // RTLD_NOW resolves the symbols while loading, so an unresolved one fails here with the text
    // of dlerror and not in the middle of a later call. RTLD_LOCAL keeps the library's names from
    // serving other lookups in the program, which holds a copy of the same module.
    void* library = dlopen(ILBRANE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto getClassObject =
        reinterpret_cast<com::DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    auto canUnload = reinterpret_cast<com::DllCanUnloadNowFunction>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_TRUE(getClassObject && canUnload);
    void* raw = nullptr;
    // `raw` serves twice, first for the factory and then for the object, so the factory is moved
    // to its own variable before the second call overwrites it.
    ASSERT_EQ(getClassObject(CLSID_CdxHelper, com::kIidIClassFactory, &raw), com::kSOk);
    auto* factory = static_cast<com::IClassFactory*>(raw);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICdxHelper, &raw), com::kSOk);
    factory->Release();
    auto* helper = static_cast<ICdxHelper*>(raw);
    EXPECT_EQ(recording::LiveObjectCount(), 0); // made by the deliverable's own copy of the module
    // The object is counted in the copy that made it: the linked copy reports 0 living objects
    // while the library says it cannot be unloaded.
    EXPECT_EQ(canUnload(), com::kSFalse);
    uint32_t bytes = 0;
    EXPECT_EQ(helper->CdxBlockSizeFromType(Size2048, &bytes), com::kSOk);
    EXPECT_EQ(bytes, 2048u);
    helper->Release();
    // Releasing the helper was enough to make the library unloadable again, so the factory
    // released earlier is not being counted any more.
    EXPECT_EQ(canUnload(), com::kSOk);
    EXPECT_EQ(getClassObject(com::GuidFromString("{80A9FEF4-7F43-405A-9B89-C072DF7EBE95}"),
                             com::kIidIClassFactory, &raw),
              com::kClassEClassNotAvailable);
}

// Each row makes an object, takes the type information from it and compares one help string letter
// for letter. A row with kDispidUnknown asks for the help of the interface itself and not of a
// member.
TEST_F(FrameTest, TypeInformationGivesTheHelpStringsOfTheTypeLibrary) {
    struct HelpRow {
        com::GUID clsid;
        com::GUID iid;
        int32_t dispid;
        const char* help;
    };
    const HelpRow rows[] = {
        {CLSID_CdxHelper, IID_ICdxHelper, 1, "method CdxBCDToBin: Converts a byte from BCD to binary"},
        {CLSID_CdxHelper, IID_ICdxHelper, 2, "method CdxBinToBCD: Converts a byte from binary to BCD"},
        {CLSID_CdxHelper, IID_ICdxHelper, 13, "method CdxBlockSizeFromType"},
        {CLSID_CdxHelper, IID_ICdxHelper, com::kDispidUnknown,
         "ICdxHelper Interface: set of utility functions"},
        {CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr, 23, "method CDWriteClose"},
        {CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr, 5, "method IsBroadcastUsed"},
        {CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr, com::kDispidUnknown, "ICdxDeviceMgr Interface"},
        {CLSID_CdxLog, IID_ICdxLog, 4, "property fTypeLog"},
        {CLSID_CdxLog, IID_ICdxLog, 7, "method Stop"},
        {CLSID_CdxDeviceInfo, IID_ICdxDeviceInfo, 61, "property lParam1"},
        {CLSID_CdxDeviceInfo, IID_ICdxDeviceInfo, 91, "property lRejectMax"},
        {CLSID_CdxActiveCluster, IID_ICdxActiveCluster, 5, "method ReverseSatus"},
    };
    for (const HelpRow& row : rows) {
        SCOPED_TRACE(row.help);
        // The pointer asked for is the class's own interface but is used as IDispatch. That works
        // because these interfaces are dual, that is, derived from IDispatch, so the first entries
        // of their tables are the same.
        com::IDispatch* object = Make<com::IDispatch>(row.clsid, row.iid);
        ASSERT_NE(object, nullptr);
        uint32_t count = 0;
        // A count of 1 means that index 0, used in the next call, is the one valid index.
        EXPECT_EQ(object->GetTypeInfoCount(&count), com::kSOk);
        EXPECT_EQ(count, 1u);
        com::ITypeInfo* info = nullptr;
        ASSERT_EQ(object->GetTypeInfo(0, 0, &info), com::kSOk);
        com::BSTR help = nullptr;
        ASSERT_EQ(info->GetDocumentation(row.dispid, nullptr, &help, nullptr, nullptr), com::kSOk);
        EXPECT_EQ(TakeText(help), row.help);
        info->Release();
        object->Release();
    }
    // DISPIDs 3 and 4 of the device manager name no member.
    ICdxDeviceMgr* manager = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
    com::ITypeInfo* info = nullptr;
    ASSERT_EQ(manager->GetTypeInfo(0, 0, &info), com::kSOk);
    // Type information and Invoke must agree that these numbers name nothing, though each reports
    // it with its own code. 29 stands for a number with no member besides the two gaps.
    for (int32_t dispid : {3, 4, 29}) {
        com::BSTR help = nullptr;
        EXPECT_EQ(info->GetDocumentation(dispid, nullptr, &help, nullptr, nullptr),
                  com::kTypeEElementNotFound);
        com::VARIANT result;
        EXPECT_EQ(Call(manager, dispid, {}, &result), com::kDispEMemberNotFound) << dispid;
    }
    info->Release();
    manager->Release();
}

// Each implemented class's table holds as many members as the class table says, with DISPIDs in
// virtual-table order (a get and a put share one).
TEST_F(FrameTest, MemberTablesMatchTheClassTable) {
    size_t count = 0;
    const recording::ClassRow* rows = recording::ClassTable(&count);
    int implemented = 0;
    for (size_t i = 0; i < count; ++i) {
        // A row without a create function is registered but cannot be made; Make would record a
        // failure for it, so such rows are passed over before they are counted.
        if (rows[i].create == nullptr) continue;
        ++implemented;
        SCOPED_TRACE(rows[i].name);
        com::IDispatch* object = Make<com::IDispatch>(rows[i].clsid, rows[i].iid);
        ASSERT_NE(object, nullptr);
        com::ITypeInfo* info = nullptr;
        ASSERT_EQ(object->GetTypeInfo(0, 0, &info), com::kSOk);
        com::TYPEATTR* attributes = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attributes), com::kSOk);
        EXPECT_EQ(attributes->guid, rows[i].iid);
        EXPECT_EQ(attributes->functionCount, rows[i].memberCount);
        // Compared for equality and not bit by bit, so an additional flag fails the check as well.
        EXPECT_EQ(attributes->flags, com::kTypeFlagDual | com::kTypeFlagOleAutomation);
        // The attributes belong to the type information and have to be handed back to it before
        // its own reference is released.
        info->ReleaseTypeAttr(attributes);
        info->Release();
        object->Release();
    }
    // Without a lower bound the test would pass even if every row had been skipped. The bound may
    // be exceeded, so implementing a further class does not break it.
    EXPECT_GE(implemented, 11);
}

TEST_F(FrameTest, ErrorInfoIsSupportedForTheOwnInterfaceOnly) {
    ICdxHelper* helper = Make<ICdxHelper>(CLSID_CdxHelper, IID_ICdxHelper);
    void* raw = nullptr;
    // This gives a second reference on the helper through another interface, which is why
    // `support` and `helper` are released separately.
    ASSERT_EQ(helper->QueryInterface(com::kIidISupportErrorInfo, &raw), com::kSOk);
    auto* support = static_cast<com::ISupportErrorInfo*>(raw);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ICdxHelper), com::kSOk);
    // The helper can be called through IDispatch, yet the answer is S_FALSE: error information is
    // promised for the interface that has the members and not for its base.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::kIidIDispatch), com::kSFalse);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ICdxLog), com::kSFalse);
    support->Release();
    helper->Release();

    // PublishError returns E_FAIL itself, so a member can report and return in one statement. The
    // error object it leaves behind is fetched by GetErrorInfo; its source is the versioned ProgID
    // that belongs to the class id.
    EXPECT_EQ(recording::PublishError(CLSID_CdxDeviceMgr, recording::kStringEngineInit), com::kEFail);
    com::IErrorInfo* info = nullptr;
    ASSERT_EQ(com::GetErrorInfo(0, &info), com::kSOk);
    com::BSTR text = nullptr;
    info->GetSource(&text);
    EXPECT_EQ(TakeText(text), "Ilbrane.CdxDeviceMgr.1");
    info->GetDescription(&text);
    EXPECT_EQ(TakeText(text), "Unknown error happened during the QORVEL engine intiazlize");
    // Starts as a real interface id so that the null id found afterwards must have come from
    // GetGUID.
    com::GUID guid = IID_ICdxLog;
    info->GetGUID(&guid);
    EXPECT_EQ(guid, com::kIidNull);
    info->Release();
}

// Each member is called directly first and its answer kept; then the same arguments go through
// Invoke and the two answers are compared. The numbers themselves are not checked here, just that
// both ways agree.
TEST_F(FrameTest, EveryHelperMemberAnswersTheSameThroughInvoke) {
    ICdxHelper* helper = Make<ICdxHelper>(CLSID_CdxHelper, IID_ICdxHelper);
    ASSERT_NE(helper, nullptr);
    // The variant carries the address of this array and not its bytes, so the array has to live
    // until the last Invoke that uses `buffer`.
    uint8_t msf[3] = {0x00, 0x02, 0x10};
    com::VARIANT buffer;
    buffer.vt = com::kVtByRef | com::kVtUI1;
    buffer.byref = msf;
    struct InvokeRow {
        int32_t dispid;
        std::vector<com::VARIANT> arguments;
        uint32_t direct;
    };
    uint8_t byteAnswer = 0;
    uint32_t answer = 0;
    std::vector<InvokeRow> rows;
    // Answers are collected in two shared variables, so each row has to be stored before the next
    // direct call overwrites them. One-byte answers are widened to 32 bits in the row.
    helper->CdxBCDToBin(0x42, &byteAnswer);
    rows.push_back({1, {I4(0x42)}, byteAnswer});
    helper->CdxBinToBCD(42, &byteAnswer);
    rows.push_back({2, {I4(42)}, byteAnswer});
    helper->CdxMSFToBlocks(buffer, com::kVariantTrue, &answer);
    rows.push_back({3, {buffer, Bool(-1)}, answer});
    // The value 1 is not VARIANT_TRUE, which is -1, and the module's IsTrue takes it for false.
    // Passing it both ways shows that Invoke hands the flag on as it is; turning 1 into -1 on the
    // way could change the answer.
    helper->CdxHexMSFToBlocks(buffer, com::VARIANT_BOOL(1), &answer);
    rows.push_back({4, {buffer, Bool(1)}, answer});
    helper->CdxSpeedToKBSec(4, com::kVariantTrue, &answer);
    rows.push_back({8, {I4(4), Bool(-1)}, answer});
    helper->CdxKBSecToSpeed(2770, com::VARIANT_BOOL(1), &answer);
    rows.push_back({9, {I4(2770), Bool(1)}, answer});
    // 1000 lies halfway between 992 (62 * 16) and 1008 (63 * 16), so this row compares the two
    // ways on a tie.
    helper->CdxRoundToNearMultiple(1000, 16, &answer);
    rows.push_back({10, {I4(1000), I4(16)}, answer});
    helper->CdxRoundToPrevMultiple(1000, 16, &answer);
    rows.push_back({11, {I4(1000), I4(16)}, answer});
    helper->CdxRoundToNextMultiple(1001, 16, &answer);
    rows.push_back({12, {I4(1001), I4(16)}, answer});
    helper->CdxBlockSizeFromType(Size2352, &answer);
    rows.push_back({13, {I4(Size2352)}, answer});
    for (const InvokeRow& row : rows) {
        SCOPED_TRACE(row.dispid);
        com::VARIANT args[4];
        // Invoke expects the arguments last first. With two arguments, number 0 goes to args[1]
        // and number 1 to args[0]. The array holds four, so a row may not have more than that.
        for (size_t i = 0; i < row.arguments.size(); ++i)
            args[row.arguments.size() - 1 - i] = row.arguments[i];
        com::DISPPARAMS params{args, nullptr, uint32_t(row.arguments.size()), 0};
        com::VARIANT result;
        ASSERT_EQ(helper->Invoke(row.dispid, com::kIidNull, 0, com::kDispatchMethod, &params, &result,
                                 nullptr, nullptr),
                  com::kSOk);
        // A one-byte answer is read from its own member of the union, since the remaining bytes of
        // a VT_UI1 value carry no meaning; the other answers are read as 32 bits.
        EXPECT_EQ(result.vt == com::kVtUI1 ? uint32_t(result.bVal) : result.ulVal, row.direct);
    }
    // Three out values through by-reference arguments.
    uint8_t minute = 0, second = 0, frame = 0;
    // Each variant points at one of the locals above, so Invoke writes straight into them and
    // `result` is not looked at afterwards.
    com::VARIANT outs[3];
    uint8_t* targets[] = {&minute, &second, &frame};
    for (int i = 0; i < 3; ++i) {
        outs[i].vt = com::kVtByRef | com::kVtUI1;
        outs[i].byref = targets[i];
    }
    com::VARIANT result;
    ASSERT_EQ(Call(helper, 5, {I4(4500), outs[0], outs[1], outs[2]}, &result), com::kSOk);
    // A second set of variables for the direct call, so that it cannot hide a value that Invoke
    // failed to write. 4500 blocks are one minute at 75 blocks per second.
    uint8_t m = 0, s = 0, f = 0;
    helper->CdxBlocksToMSF(4500, &m, &s, &f);
    EXPECT_EQ(minute, m);
    EXPECT_EQ(second, s);
    EXPECT_EQ(frame, f);
    // A wrong argument type is refused, not converted.
    EXPECT_EQ(Call(helper, 13, {com::VARIANT{}, I4(1)}, &result), com::kSOk); // empty: 0, Size2048
    com::VARIANT text;
    text.vt = com::kVtBstr;
    text.bstrVal = Text("x");
    EXPECT_EQ(Call(helper, 13, {text}, &result), com::kDispETypeMismatch);
    // The refused call has left the text with the caller, so it is freed here through the variant
    // that holds it.
    com::VariantClear(&text);
    helper->Release();
}

TEST_F(FrameTest, AggregatedObjectsDelegateToTheirOuterObject) {
    // The outer object here is a log: any module object can hold the inner one.
    ICdxLog* outer = Make<ICdxLog>(CLSID_CdxLog, IID_ICdxLog);
    void* raw = nullptr;
    ASSERT_EQ(recording::ModuleGetClassObject(CLSID_CdxHelper, com::kIidIClassFactory, &raw), com::kSOk);
    auto* factory = static_cast<com::IClassFactory*>(raw);
    // An object made inside an outer one may be asked for by IUnknown alone, because its creator
    // needs the inner object's own IUnknown to control its life. The refusal also clears `raw`,
    // which still held the factory's address.
    EXPECT_EQ(factory->CreateInstance(outer, IID_ICdxHelper, &raw), com::kClassENoAggregation);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(factory->CreateInstance(outer, com::kIidIUnknown, &raw), com::kSOk);
    factory->Release();
    auto* inner = static_cast<com::IUnknown*>(raw);
    void* helperRaw = nullptr;
    // Asked through its own IUnknown, the inner object does know the helper interface. The
    // reference this gives is counted on the outer object, which goes from 1 to 2.
    ASSERT_EQ(inner->QueryInterface(IID_ICdxHelper, &helperRaw), com::kSOk);
    auto* helper = static_cast<ICdxHelper*>(helperRaw);
    // Counts of the helper's interface are the outer object's.
    EXPECT_EQ(helper->AddRef(), 3u);
    EXPECT_EQ(helper->Release(), 2u);
    // Its QueryInterface is the outer object's: the helper interface is not found there.
    void* other = nullptr;
    // The question goes to the log, which has no helper interface, while its own interface is
    // found on the next line. That second answer adds a reference to the log, released right
    // after, so the count is back at 2.
    EXPECT_EQ(helper->QueryInterface(IID_ICdxHelper, &other), com::kENoInterface);
    EXPECT_EQ(helper->QueryInterface(IID_ICdxLog, &other), com::kSOk);
    static_cast<ICdxLog*>(other)->Release();
    helper->Release(); // the reference QueryInterface gave the outer object
    // The inner object has a count of its own, still 1 from its creation, so this Release ends it.
    // It goes before the outer object, to which its interface forwards calls; the outer count of 0
    // then shows that no reference was left over.
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(outer->Release(), 0u);
}

TEST(RecordingConversions, TextsBooleansAndAddresses) {
    EXPECT_EQ(recording::NarrowFromBstr(nullptr), "");
    const std::string long300(300, 'x');
    com::BSTR whole = recording::BstrFromNarrow(long300);
    EXPECT_EQ(com::SysStringLen(whole), 300u); // the whole text, not 255 units
    EXPECT_EQ(recording::NarrowFromBstr(whole), long300);
    com::SysFreeString(whole);
    const char field[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}; // no terminator inside
    EXPECT_EQ(TakeText(recording::BstrFromField(field, sizeof field)), "abcdefgh");

    // Truth is strict for flags coming in: VARIANT_TRUE counts, a plain 1 does not. For numbers
    // going out there are two rules, told apart by the value 2: FromExactlyOne makes it false,
    // FromAnswer makes it true.
    EXPECT_TRUE(recording::IsTrue(com::kVariantTrue));
    EXPECT_FALSE(recording::IsTrue(com::VARIANT_BOOL(1)));
    EXPECT_EQ(recording::FromExactlyOne(2), com::kVariantFalse);
    EXPECT_EQ(recording::FromAnswer(2), com::kVariantTrue);

    int local = 0;
    const com::VARIANT handed = recording::VariantOfAddress(&local);
    EXPECT_EQ(handed.vt, 21);
    EXPECT_EQ(handed.ullVal, uint64_t(reinterpret_cast<uintptr_t>(&local))); // all 64 bits
    struct AddressRow {
        uint16_t vt;
        uint64_t value;
        uint64_t expected;
    };
    // The type decides which bits count. VT_I4 gives its low 32 bits without sign extension, so
    // 0xFFFFFFFF80000000 becomes 0x80000000; a by-reference type gives the pointer itself, not
    // what it points to; an empty variant or a text gives 0 whatever the union holds.
    const AddressRow rows[] = {
        {com::kVtUI8, 0x00007F0012345678u, 0x00007F0012345678u},
        {com::kVtI4, 0xFFFFFFFF80000000u, 0x80000000u},
        {com::kVtEmpty, 0x1234, 0},
        {com::kVtBstr, 0x1234, 0},
        {com::kVtByRef | com::kVtUI4, 0x00007F0012345678u, 0x00007F0012345678u},
    };
    for (const AddressRow& row : rows) {
        // The whole 64-bit union is set whatever the type says, so bits that must be ignored are
        // really there. The VT_BSTR row holds a plain number and no text, so this variant must not
        // be cleared.
        com::VARIANT v;
        v.vt = row.vt;
        v.ullVal = row.value;
        EXPECT_EQ(recording::AddressOf(v), row.expected) << row.vt;
    }
}

} // namespace
} // namespace recording_test
