// Tests of the type information and late-bound calls of the module's layout and image classes: member
// counts and help strings of the type library, and members called through Invoke by DISPID.
#include "recording/DiscInterfaces.h"
#include "recording/tests/DiscTestSupport.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace recording {
namespace {

using testing::DiscClasses;
using testing::TakeText;

using DiscDispatch = DiscClasses;

// Makes an object of the class and answers its type information.
com::ITypeInfo* TypeInfoOfClass(const com::GUID& clsid, const com::GUID& iid, com::IDispatch** object) {
    void* raw = nullptr;
    EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, iid, &raw), com::kSOk);
    *object = static_cast<com::IDispatch*>(raw);
    com::ITypeInfo* info = nullptr;
    if (*object != nullptr) {
        EXPECT_EQ((*object)->GetTypeInfo(0, 0, &info), com::kSOk);
    }
    return info;
}

std::string HelpOf(com::ITypeInfo* info, const char* member) {
    std::u16string wide(member, member + std::char_traits<char>::length(member));
    char16_t* names[] = {wide.data()};
    int32_t id = -1;
    if (info->GetIDsOfNames(names, 1, &id) != com::kSOk) return "<unknown>";
    com::BSTR help = nullptr;
    info->GetDocumentation(id, nullptr, &help, nullptr, nullptr);
    return TakeText(help);
}

TEST_F(DiscDispatch, MemberCountsOfTheClassTable) {
    struct Row {
        const char* name;
        com::GUID clsid;
        com::GUID iid;
        uint16_t members;
    } const rows[] = {
        {"CdxTextAlbum", CLSID_CdxTextAlbum, IID_ICdxTextAlbum, 34},
        {"CdxCDDBInfo", CLSID_CdxCDDBInfo, IID_ICdxCDDBInfo, 18},
        {"CdxCDDBEntry", CLSID_CdxCDDBEntry, IID_ICdxCDDBEntry, 10},
        {"CdxMediumLabel", CLSID_CdxMediumLabel, IID_ICdxMediumLabel, 10},
        {"CdxMedium", CLSID_CdxMedium, IID_ICdxMedium, 47},
        {"CdxTrack", CLSID_CdxTrack, IID_ICdxTrack, 49},
        {"CdxSession", CLSID_CdxSession, IID_ICdxSession, 16},
        {"CdxTOC", CLSID_CdxTOC, IID_ICdxTOC, 46},
        {"CdxReaderImport", CLSID_CdxReaderImport, IID_ICdxReaderImport, 4},
        {"CdxNetInfo", CLSID_CdxNetInfo, IID_ICdxNetInfo, 0},
        {"CdpFileData", CLSID_CdpFileData, IID_ICdpFileData, 20},
        {"CdpImageData", CLSID_CdpImageData, IID_ICdpImageData, 48},
        {"CdpFileSysNode", CLSID_CdpFileSysNode, IID_ICdpFileSysNode, 35},
        {"CdpDBFSysInterface", CLSID_CdpDBFSysInterface, IID_ICdpDBFSysInterface, 3},
        {"Cdi", CLSID_Cdi, IID_ICdi, 10},
        {"CdpDvdFileSysInterface", CLSID_CdpDvdFileSysInterface, IID_ICdpDvdFileSysInterface, 9},
        {"CdpVcdFileSysInterface", CLSID_CdpVcdFileSysInterface, IID_ICdpVcdFileSysInterface, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        com::IDispatch* object = nullptr;
        com::ITypeInfo* info = TypeInfoOfClass(row.clsid, row.iid, &object);
        ASSERT_NE(info, nullptr);
        com::TYPEATTR* attributes = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attributes), com::kSOk);
        EXPECT_EQ(attributes->functionCount, row.members);
        EXPECT_EQ(attributes->guid, row.iid);
        info->ReleaseTypeAttr(attributes);
        info->Release();
        object->Release();
    }
}

TEST_F(DiscDispatch, OddHelpStringsAreKept) {
    struct Row {
        com::GUID clsid;
        com::GUID iid;
        const char* member;
        const char* help;
    } const rows[] = {
        {CLSID_CdpFileSysNode, IID_ICdpFileSysNode, "GetLocation", "method GetLocattion"},
        {CLSID_CdxTrack, IID_ICdxTrack, "pIMedium", "property Medium"},
        {CLSID_CdxTrack, IID_ICdxTrack, "IndexTot", "method Copy"},
        {CLSID_CdxTrack, IID_ICdxTrack, "RemoveAllIndexes", "method Copy"},
        {CLSID_CdxTrack, IID_ICdxTrack, "lSize", "property lSize"},
        {CLSID_CdxTOC, IID_ICdxTOC, "bsUserData", "property nsUserData"},
        {CLSID_CdxTOC, IID_ICdxTOC, "CDTextGet", "method CdTextGet"},
        {CLSID_CdxTOC, IID_ICdxTOC, "pIMedium", "property Medium"},
        {CLSID_CdpImageData, IID_ICdpImageData, "Clear", "method Clear"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        com::IDispatch* object = nullptr;
        com::ITypeInfo* info = TypeInfoOfClass(row.clsid, row.iid, &object);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(HelpOf(info, row.member), row.help);
        info->Release();
        object->Release();
    }
}

TEST_F(DiscDispatch, TrackMembersByDispid) {
    void* raw = nullptr;
    ASSERT_EQ(com::CoCreateInstance(CLSID_CdxTrack, nullptr, com::kClsctxInprocServer, IID_ICdxTrack, &raw),
              com::kSOk);
    auto* track = static_cast<ICdxTrack*>(raw);
    // InsertIndex (DISPID 23) with position 5 and value 7: arguments in reverse order.
    com::VARIANT arguments[2];
    arguments[0].vt = com::kVtI4;
    arguments[0].lVal = 7;
    arguments[1].vt = com::kVtI4;
    arguments[1].lVal = 5;
    com::DISPPARAMS params;
    params.arguments = arguments;
    params.argumentCount = 2;
    ASSERT_EQ(track->Invoke(23, com::kIidNull, 0, com::kDispatchMethod, &params, nullptr, nullptr, nullptr),
              com::kSOk);
    // IndexTot (DISPID 29) gives 6 through Invoke and through the virtual table.
    com::DISPPARAMS none;
    com::VARIANT result;
    ASSERT_EQ(track->Invoke(29, com::kIidNull, 0, com::kDispatchMethod, &none, &result, nullptr, nullptr),
              com::kSOk);
    EXPECT_EQ(result.ulVal, 6u);
    uint32_t count = 0;
    track->IndexTot(&count);
    EXPECT_EQ(count, 6u);
    // lSize (DISPID 8) put, then got through the virtual table.
    com::VARIANT size;
    size.vt = com::kVtI4;
    size.lVal = 4321;
    int32_t named = com::kDispidPropertyPut;
    com::DISPPARAMS put;
    put.arguments = &size;
    put.argumentCount = 1;
    put.namedIds = &named;
    put.namedCount = 1;
    ASSERT_EQ(track->Invoke(8, com::kIidNull, 0, com::kDispatchPropertyPut, &put, nullptr, nullptr, nullptr),
              com::kSOk);
    int32_t got = 0;
    track->get_lSize(&got);
    EXPECT_EQ(got, 4321);
    track->Release();
}

} // namespace
} // namespace recording
