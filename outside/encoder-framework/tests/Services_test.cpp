// Tests of the framework services contract: identifiers, object slots, services by exact name, the
// provider callback, the two-call text rule, string tables and the status codes.
#include "outside/encoder-framework/Services.h"
#include "outside/encoder-framework/ServicesManager.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tondrel {
namespace {

TEST(ServicesGuid, EqualOnlyWhenAllElevenPartsAre) {
    EXPECT_TRUE(kIID_IVUnknown == kIID_IVUnknown);
    for (int part = 0; part < 11; ++part) {
        _VGUID other = kIID_IVUnknown;
        if (part == 0) other.data1 ^= 0x80000000u;
        if (part == 1) other.data2 ^= 1;
        if (part == 2) other.data3 ^= 0x8000;
        if (part >= 3) other.data4[part - 3] ^= 0x01;
        EXPECT_FALSE(other == kIID_IVUnknown) << "part " << part;
    }
    // {32849172-11D6-4014-9F64-DAD7749C181D} in its parts.
    const _VGUID written = {0x32849172, 0x11D6, 0x4014, {0x9F, 0x64, 0xDA, 0xD7, 0x74, 0x9C, 0x18, 0x1D}};
    EXPECT_TRUE(written == kIID_IVUnknown);
}

TEST(ServicesStatus, CodesOfTheInterfaceTable) {
    const std::vector<std::pair<VResult, uint32_t>> rows = {
        {kVOk, 0},
        {kVErrNullPointer, 0xc0080001},
        {kVErrOutOfRange, 0xc0080002},
        {kVErrNotFound, 0xc0080003},
        {kVErrNoMemory, 0xc0010001},
        {kVErrEncoderLibrary, 0xc00b0002},
        {kVErrNoCodecsFolder, 0xc00c0009},
        {kVErrNoProject, 0xc00d0002},
        {kVNoInterface, 0x400d0001},
        {kVRangeNotAccepted, 0x400d0004},
        {kVNotSupported, 0x40040001},
        {kVCapabilityUnknown, 0x40040002},
        {kVNoCodecBehind, 0x4005000a},
        {kVValueOutOfRange, 0x400e0004},
    };
    for (const auto& [code, bytes] : rows) {
        EXPECT_EQ(code, bytes);
        EXPECT_EQ(VFailed(code), (bytes & 0x80000000u) != 0);
    }
}

struct ManagerRef {
    IVServicesManager* manager;
    explicit ManagerRef(ServiceProvider provider = nullptr) : manager(CreateServicesManager(provider)) {}
    ~ManagerRef() {
        if (manager != nullptr) manager->Release();
    }
};

TEST(ServicesManager, AnswersTheUnknownIdentifierAndCountsReferences) {
    ManagerRef ref;
    ASSERT_NE(ref.manager, nullptr);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(ref.manager->QueryInterface(kIID_IVUnknown, &out), kVOk);
    EXPECT_EQ(out, static_cast<IVServicesManager*>(ref.manager));
    EXPECT_EQ(ref.manager->QueryInterface(kIID_IVServicesManager, &out), kVOk);
    EXPECT_EQ(ref.manager->AddRef(), 4u); // one made, two queried, one here
    EXPECT_EQ(ref.manager->Release(), 3u);
    EXPECT_EQ(ref.manager->Release(), 2u);
    EXPECT_EQ(ref.manager->Release(), 1u);
    _VGUID other = kIID_IVUnknown;
    other.data4[7] = 0;
    EXPECT_EQ(ref.manager->QueryInterface(other, &out), kVNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ref.manager->QueryInterface(kIID_IVUnknown, nullptr), kVErrNullPointer);
}

TEST(ServicesManager, NamesCompareWithTheirTerminator) {
    ManagerRef ref;
    const std::vector<std::pair<std::string, bool>> rows = {
        {"Tonvel Memory Service", true},
        {"Tonvel Error Manager Service", true},
        {"Tonvel String Resource Service", true},
        {"Tonvel Host Service", true},
        {"Tonvel Hint Service", true},
        {"Tonvel Advance Hint Service", true},
        {"Tonvel Memory", false},          // a prefix
        {"Tonvel Memory Service ", false}, // one character more
        {"tonvel memory service", false},  // letter case counts
        {"", false},
    };
    for (const auto& [name, known] : rows) {
        void* slot = reinterpret_cast<void*>(1);
        EXPECT_EQ(ref.manager->GetService(name.c_str(), 0, &slot), known ? kVOk : kVErrNotFound) << name;
        EXPECT_EQ(slot != nullptr, known) << name;
        if (known) {
            EXPECT_EQ(ref.manager->ReleaseService(name.c_str(), 0, &slot), kVOk);
        }
    }
    void* slot = nullptr;
    EXPECT_EQ(ref.manager->GetService(nullptr, 0, &slot), kVErrNullPointer);
}

// The provider below records every call and fills the codecs folder and Hint slot 1 only.
std::vector<std::string> g_seen;
VResult ProviderCodecs(char16_t* buffer, uint32_t* count) {
    return CopyTextTwoCall(u"C:\\enc\\Codecs\\", buffer, count);
}
VResult ProviderHint(void* first, void*) {
    *static_cast<uint32_t*>(first) = 720;
    return kVOk;
}
VResult RecordingProvider(const char* name, uint32_t zero, void* table) {
    g_seen.push_back(std::string(name) + (zero == 0 ? "" : "!"));
    if (std::strcmp(name, kHostServiceName) == 0)
        static_cast<HostService*>(table)->codecsFolder = &ProviderCodecs;
    if (std::strcmp(name, kHintServiceName) == 0) static_cast<HintService*>(table)->slots[1] = &ProviderHint;
    return kVOk;
}

template <typename T> T* Service(IVServicesManager* manager, const char* name) {
    void* slot = nullptr;
    EXPECT_EQ(manager->GetService(name, 0, &slot), kVOk);
    return static_cast<T*>(slot);
}

TEST(ServicesManager, ProviderSeesEachServiceOnceAndChangesOnlyItsSlots) {
    ManagerRef plain;
    g_seen.clear();
    ManagerRef filled(&RecordingProvider);
    EXPECT_EQ(g_seen, (std::vector<std::string>{kMemoryServiceName, kErrorManagerServiceName,
                                                kStringResourceServiceName, kHostServiceName,
                                                kHintServiceName, kAdvanceHintServiceName}));
    auto* host = Service<HostService>(filled.manager, kHostServiceName);
    auto* base = Service<HostService>(plain.manager, kHostServiceName);
    EXPECT_EQ(host->codecsFolder, &ProviderCodecs);
    EXPECT_EQ(host->writersFolder, base->writersFolder);
    EXPECT_EQ(host->language, base->language);
    auto* hint = Service<HintService>(filled.manager, kHintServiceName);
    auto* baseHint = Service<HintService>(plain.manager, kHintServiceName);
    for (int i = 0; i < 11; ++i) {
        if (i != 1) {
            EXPECT_EQ(hint->slots[i], baseHint->slots[i]) << i;
        }
    }
    uint32_t width = 0;
    EXPECT_EQ(hint->slots[1](&width, nullptr), kVOk);
    EXPECT_EQ(width, 720u);
    EXPECT_EQ(baseHint->slots[3](&width, nullptr), kVErrNoProject);
}

TEST(ServicesTwoCall, NullBufferGivesLengthWithTerminator) {
    ManagerRef ref(&RecordingProvider);
    auto* host = Service<HostService>(ref.manager, kHostServiceName);
    uint32_t count = 0;
    ASSERT_EQ(host->codecsFolder(nullptr, &count), kVOk);
    EXPECT_EQ(count, 15u); // "C:\enc\Codecs\" is 14 characters
    std::u16string text(count, u'#');
    ASSERT_EQ(host->codecsFolder(text.data(), &count), kVOk);
    EXPECT_EQ(text, std::u16string(u"C:\\enc\\Codecs\\") + u'\0');
    // No text: a zero count. A buffer that is too short is refused, not overrun.
    EXPECT_EQ(host->writersFolder(nullptr, &count), kVOk);
    EXPECT_EQ(count, 0u);
    char16_t small[4] = {u'a', u'b', u'c', u'd'};
    count = 3;
    EXPECT_EQ(host->codecsFolder(small, &count), kVErrOutOfRange);
    EXPECT_EQ(count, 15u);
    EXPECT_EQ(small[3], u'd');
    EXPECT_EQ(host->codecsFolder(nullptr, nullptr), kVErrNullPointer);
}

TEST(ServicesMemory, CountsWhatIsNotGivenBack) {
    ManagerRef ref;
    auto* memory = Service<MemoryService>(ref.manager, kMemoryServiceName);
    const uint32_t before = LiveFrameworkAllocations();
    void* object = memory->allocate(24, 0);
    void* buffer = memory->allocate(0, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(LiveFrameworkAllocations(), before + 2);
    memory->freeObject(object);
    memory->freeBuffer(buffer);
    memory->freeBuffer(nullptr);
    EXPECT_EQ(LiveFrameworkAllocations(), before);
}

TEST(ServicesErrors, ReportsAreCounted) {
    ManagerRef ref;
    auto* errors = Service<IVErrorManager>(ref.manager, kErrorManagerServiceName);
    void* out = nullptr;
    EXPECT_EQ(errors->QueryInterface(kIID_IVUnknown, &out), kVOk);
    EXPECT_EQ(errors->ReportCount(), 0u);
    EXPECT_EQ(errors->ReportError(kVErrEncoderLibrary, 2, 0, u"encoder refused"), kVOk);
    EXPECT_EQ(errors->ReportCount(), 1u);
}

TEST(ServicesStrings, LanguageFileReplacesDefaultsOfKnownIdentifiers) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("services-strings-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('L', drive));
    // A line without '=', a foreign identifier and one beyond the array are ignored.
    std::ofstream(folder / "German.lng") << "1=Abbrechen\r\nnoise\n7=zu weit\nx=nein\n0=\n";
    ManagerRef ref;
    auto* strings = Service<StringResourceService>(ref.manager, kStringResourceServiceName);
    const char* defaults[] = {"OK", "Cancel", "Encode", StringArrayEnd()};
    IVStringTable* table = strings->create("Codec", 1, defaults, "L:\\german.LNG");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Count(), 3u);
    EXPECT_STREQ(table->GetString(0), "");
    EXPECT_STREQ(table->GetString(1), "Abbrechen");
    EXPECT_STREQ(table->GetString(2), "Encode");
    EXPECT_STREQ(table->GetString(3), "");
    EXPECT_EQ(table->AddRef(), 2u);
    EXPECT_EQ(table->Release(), 1u);
    EXPECT_EQ(table->Release(), 0u);
    IVStringTable* plain = strings->create("Codec", 1, defaults, "L:\\missing.lng");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetString(1), "Cancel");
    plain->Release();
    EXPECT_EQ(strings->create("Codec", 1, nullptr, nullptr), nullptr);
    win32::UnmapDrive('L');
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Tondrel
