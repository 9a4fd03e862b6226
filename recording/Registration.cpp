// The module's class table, its registration keys under HKEY_CLASSES_ROOT and those of its type
// library, and the entry of its classes into the activation layer.
#include "recording/Creators.h"
#include "recording/Frame.h"

#include "outside/com/Server.h"
#include "outside/win32/Registry.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace recording {

namespace {

// The creator of each class of the table; null for a class this module does not implement yet
// (its factory is not available).
constexpr CreateFunction Creator_CdxDeviceMgr = &CreateCdxDeviceMgr;
// The part after Creator_ must be the class name as written in Classes.def, because CDX_CLASS
// pastes the two together. A CDX_CLASS entry without such a constant does not compile.
constexpr CreateFunction Creator_CdxLog = &CreateCdxLog;
constexpr CreateFunction Creator_CdxHelper = &CreateCdxHelper;
constexpr CreateFunction Creator_CdxAVInfo = &CreateCdxAVInfo;
constexpr CreateFunction Creator_CdxSCSIDeviceInfo = &CreateCdxSCSIDeviceInfo;
constexpr CreateFunction Creator_CdxDeviceInfo = &CreateCdxDeviceInfo;
constexpr CreateFunction Creator_CdxTextAlbum = &CreateCdxTextAlbum;
constexpr CreateFunction Creator_CdxCDDBInfo = &CreateCdxCDDBInfo;
constexpr CreateFunction Creator_CdxCDDBEntry = &CreateCdxCDDBEntry;
constexpr CreateFunction Creator_CdxMediumLabel = &CreateCdxMediumLabel;
constexpr CreateFunction Creator_CdxMedium = &CreateCdxMedium;
constexpr CreateFunction Creator_CdxTrack = &CreateCdxTrack;
constexpr CreateFunction Creator_CdxSession = &CreateCdxSession;
constexpr CreateFunction Creator_CdxTOC = &CreateCdxTOC;
constexpr CreateFunction Creator_CdxActiveCluster = &CreateCdxActiveCluster;
constexpr CreateFunction Creator_CdxCDReader = &CreateCdxCDReader;
constexpr CreateFunction Creator_CdxCDWriter = &CreateCdxCDWriter;
constexpr CreateFunction Creator_CdiReader = &CreateCdiReader;
constexpr CreateFunction Creator_CdxReaderImport = &CreateCdxReaderImport;
constexpr CreateFunction Creator_CdxCDChangerRange = &CreateCdxCDChangerRange;
constexpr CreateFunction Creator_CdxNetInfo = &CreateCdxNetInfo;
constexpr CreateFunction Creator_CdpFileData = &CreateCdpFileData;
constexpr CreateFunction Creator_CdpImageData = &CreateCdpImageData;
constexpr CreateFunction Creator_Cdp = &CreateCdp;
constexpr CreateFunction Creator_CdpFileSysNode = &CreateCdpFileSysNode;
constexpr CreateFunction Creator_CdpDBFSysInterface = &CreateCdpDBFSysInterface;
constexpr CreateFunction Creator_Cdi = &CreateCdi;
constexpr CreateFunction Creator_CdpDvdFileSysInterface = &CreateCdpDvdFileSysInterface;
constexpr CreateFunction Creator_CdpVcdFileSysInterface = &CreateCdpVcdFileSysInterface;

// First pass over Classes.def: implemented classes become rows and declared ones expand to
// nothing. An entry named CdxTOC gives a row that starts with the text "CdxTOC" and ends with
// Creator_CdxTOC. The table is constexpr, so ParseGuid runs at compile time.
#define CDX_CLASS(name, clsid, interface, iid, members, script)                                              \
    ClassRow{#name, ParseGuid(clsid), #interface, ParseGuid(iid), members, script, Creator_##name},
#define CDX_DECLARED_CLASS(name, clsid, interface, iid)
constexpr ClassRow kClasses[] = {
#include "recording/Classes.def"
};
#undef CDX_CLASS
#undef CDX_DECLARED_CLASS

// Second pass with the roles exchanged. These rows carry no creator and zero counts; they serve
// the interface keys, while FindClass and the CLSID keys use kClasses alone.
#define CDX_CLASS(name, clsid, interface, iid, members, script)
#define CDX_DECLARED_CLASS(name, clsid, interface, iid)                                                      \
    ClassRow{#name, ParseGuid(clsid), #interface, ParseGuid(iid), 0, 0, nullptr},
constexpr ClassRow kDeclaredOnly[] = {
#include "recording/Classes.def"
};
#undef CDX_CLASS
#undef CDX_DECLARED_CLASS

// An entry added to or removed from Classes.def stops the build until the count here is changed
// too. The 29 equals the number of creator constants above.
static_assert(std::size(kClasses) == 29 && std::size(kDeclaredOnly) == 3);

// The proxy of dual interfaces, under which the type library registers them.
constexpr const char* kDualProxy = "{00020424-0000-0000-C000-000000000046}";

// Sets a text value (null name: the default value) on a key below root; 0 or the registry's code.
uint32_t SetText(win32::HKey root, const std::string& key, const char* name, const std::string& value) {
    // RegCreateKeyA opens an existing key and creates missing parent keys along with a new one, so
    // callers can write a deep path directly.
    win32::HKey opened = nullptr;
    uint32_t status = win32::RegCreateKeyA(root, key.c_str(), &opened);
    if (status != 0) return status;
    // The size of a REG_SZ value includes the terminating zero: the text "0" is stored as 2 bytes.
    status =
        win32::RegSetValueExA(opened, name, 0, win32::kRegSz, reinterpret_cast<const uint8_t*>(value.c_str()),
                              uint32_t(value.size() + 1));
    // Closed whether or not the write succeeded; the status returned is that of the write.
    win32::RegCloseKey(opened);
    return status;
}

// For keys whose mere presence is the information, such as Programmable. An existing key keeps its
// contents.
uint32_t MakeKey(win32::HKey root, const std::string& key) {
    win32::HKey opened = nullptr;
    const uint32_t status = win32::RegCreateKeyA(root, key.c_str(), &opened);
    if (status == 0) win32::RegCloseKey(opened);
    return status;
}

// A missing key counts as removed.
uint32_t RemoveTree(const std::string& key) {
    // Deletes the key with everything below it. Mapping the not-found code to 0 lets unregistering
    // be repeated, and lets RegisterClass clear a class key that does not exist yet.
    const uint32_t status = win32::RegDeleteTreeA(win32::kHKeyClassesRoot, key.c_str());
    return status == win32::kErrorFileNotFound ? 0 : status;
}

std::string ThisModuleFile() {
    // The address of a function inside this module identifies the file it was loaded from,
    // whatever program is the host.
    return com::ModuleFileOf(reinterpret_cast<const void*>(&ModuleGetClassObject));
}

// Builds a Win32 HRESULT: 0 stays S_OK, other codes keep their low 16 bits under 0x8007. Access
// denied, 5, becomes 0x80070005.
com::HRESULT FromRegistry(uint32_t status) {
    return status == 0 ? com::kSOk : int32_t(0x80070000u | (status & 0xFFFFu));
}

// The keys of one class, as its registration script writes them.
uint32_t RegisterClass(const ClassRow& row, const std::string& file) {
    const win32::HKey root = win32::kHKeyClassesRoot;
    const std::string name = row.name;
    const std::string description = name + " Class";
    // For CdxTOC these are the module name followed by ".CdxTOC.1" and by ".CdxTOC"; CurVer leads
    // from the second to the first.
    const std::string versioned = std::string(kModuleName) + "." + name + ".1";
    const std::string independent = std::string(kModuleName) + "." + name;
    const std::string clsid = com::GuidToString(row.clsid);
    const std::string classKey = "CLSID\\" + clsid;
    uint32_t status = 0;
    // Keeps the first failure. The argument is evaluated before the lambda is entered, so later
    // registry calls still run after a failed one; just the reported status stays fixed.
    auto step = [&](uint32_t result) {
        if (status == 0) status = result;
    };
    step(SetText(root, versioned, nullptr, description));
    step(SetText(root, versioned + "\\CLSID", nullptr, clsid));
    step(SetText(root, independent, nullptr, description));
    step(SetText(root, independent + "\\CLSID", nullptr, clsid));
    step(SetText(root, independent + "\\CurVer", nullptr, versioned));
    // Has to come before the writes below classKey, since it would take their subkeys away again.
    step(RemoveTree(classKey)); // replaced whole
    step(SetText(root, classKey, nullptr, description));
    step(SetText(root, classKey + "\\ProgID", nullptr, versioned));
    step(SetText(root, classKey + "\\VersionIndependentProgID", nullptr, independent));
    step(MakeKey(root, classKey + "\\Programmable"));
    step(SetText(root, classKey + "\\InprocServer32", nullptr, file));
    // A named value on the InprocServer32 key, not a subkey. It tells COM that the objects belong
    // in a single-threaded apartment.
    step(SetText(root, classKey + "\\InprocServer32", "ThreadingModel", "Apartment"));
    step(SetText(root, classKey + "\\TypeLib", nullptr, com::GuidToString(LIBID_ILBRANELib)));
    return status;
}

// Unlike RegisterClass, this stops at the first failure and leaves the remaining keys alone.
uint32_t UnregisterClass(const ClassRow& row) {
    const std::string name = row.name;
    uint32_t status = RemoveTree(std::string(kModuleName) + "." + name + ".1");
    if (status == 0) status = RemoveTree(std::string(kModuleName) + "." + name);
    if (status == 0) status = RemoveTree("CLSID\\" + com::GuidToString(row.clsid));
    return status;
}

// The type library's keys and those of the interfaces it describes.
uint32_t RegisterTypeLibrary(const std::string& file) {
    const win32::HKey root = win32::kHKeyClassesRoot;
    const std::string libid = com::GuidToString(LIBID_ILBRANELib);
    const std::string key = "TypeLib\\" + libid + "\\1.0";
    // The path up to its last slash: "/opt/lib/x.so" gives "/opt/lib", a bare file name gives an
    // empty text.
    const std::string folder =
        file.substr(0, file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/'));
    uint32_t status = SetText(root, key, nullptr, kTypeLibraryHelp);
    // The level named 0 is the language id in the registry layout of type libraries and stands for
    // language-neutral.
    if (status == 0) status = SetText(root, key + "\\0\\win32", nullptr, file);
    if (status == 0) status = SetText(root, key + "\\FLAGS", nullptr, "0");
    if (status == 0) status = SetText(root, key + "\\HELPDIR", nullptr, folder);
    // All rows share status, so after the first failed write neither this interface nor a later
    // one is written further.
    auto registerInterface = [&](const ClassRow& row) {
        const std::string interfaceKey = "Interface\\" + com::GuidToString(row.iid);
        if (status == 0) status = SetText(root, interfaceKey, nullptr, row.interfaceName);
        if (status == 0) status = SetText(root, interfaceKey + "\\ProxyStubClsid32", nullptr, kDualProxy);
        if (status == 0) status = SetText(root, interfaceKey + "\\TypeLib", nullptr, libid);
        if (status == 0) status = SetText(root, interfaceKey + "\\TypeLib", "Version", "1.0");
    };
    for (const ClassRow& row : kClasses) registerInterface(row);
    for (const ClassRow& row : kDeclaredOnly) registerInterface(row);
    return status;
}

uint32_t UnregisterTypeLibrary() {
    uint32_t status = RemoveTree("TypeLib\\" + com::GuidToString(LIBID_ILBRANELib));
    // If two rows name the same interface, the second finds its key gone, which RemoveTree counts
    // as success.
    for (const ClassRow& row : kClasses) {
        if (status == 0) status = RemoveTree("Interface\\" + com::GuidToString(row.iid));
    }
    for (const ClassRow& row : kDeclaredOnly) {
        if (status == 0) status = RemoveTree("Interface\\" + com::GuidToString(row.iid));
    }
    return status;
}

// Creation through the in-process class table: one function per row.
template <size_t N> com::HRESULT CreateDirect(const com::GUID& iid, void** object) {
    // The registered creator is a plain function without a row argument, so the row number is a
    // template parameter. The null outer means that objects made this way are not aggregated.
    return kClasses[N].create(nullptr, iid, object);
}

// The comma fold visits rows 0 to 28 in order. A row without a creator is skipped, because
// CreateDirect would call through its null pointer; void() gives both branches the same type.
template <size_t... N> void EnterClasses(std::index_sequence<N...>) {
    ((kClasses[N].create != nullptr ? com::RegisterInprocClass(kClasses[N].clsid, &CreateDirect<N>) : void()),
     ...);
}

} // namespace

// count may be null. The array has static storage, so the returned pointer needs no release.
const ClassRow* ClassTable(size_t* count) {
    if (count != nullptr) *count = std::size(kClasses);
    return kClasses;
}

const ClassRow* DeclaredOnlyClasses(size_t* count) {
    if (count != nullptr) *count = std::size(kDeclaredOnly);
    return kDeclaredOnly;
}

// Null also for a class listed in kDeclaredOnly, since this module cannot create it.
const ClassRow* FindClass(const com::GUID& clsid) {
    for (const ClassRow& row : kClasses) {
        if (row.clsid == clsid) return &row;
    }
    return nullptr;
}

void AnnounceModule() {
    const std::string file = ThisModuleFile();
    if (!file.empty()) com::AnnounceServer(file.c_str(), &ModuleGetClassObject);
}

// Passes the same pair of file name and function as AnnounceModule, so that both calls speak of
// the same entry.
void WithdrawModule() {
    const std::string file = ThisModuleFile();
    if (!file.empty()) com::WithdrawServer(file.c_str(), &ModuleGetClassObject);
}

com::HRESULT ModuleRegisterServer() {
    const std::string file = ThisModuleFile();
    if (file.empty()) return com::kEUnexpected;
    AnnounceModule();
    // Nothing is rolled back: if one class fails, those before it stay registered.
    // ModuleUnregisterServer can clear them, as missing keys do not stop it.
    for (const ClassRow& row : kClasses) {
        if (const uint32_t status = RegisterClass(row, file); status != 0) return FromRegistry(status);
    }
    return FromRegistry(RegisterTypeLibrary(file));
}

// Ends at the first class that fails and leaves the type library registered in that case.
// Repeating the call is possible because keys already gone count as removed.
com::HRESULT ModuleUnregisterServer() {
    for (const ClassRow& row : kClasses) {
        if (const uint32_t status = UnregisterClass(row); status != 0) return FromRegistry(status);
    }
    return FromRegistry(UnregisterTypeLibrary());
}

void RegisterClasses() {
    EnterClasses(std::make_index_sequence<std::size(kClasses)>{});
}

} // namespace recording
