// Tests of the writer class on a simulated recorder: opening through the device manager, mounting,
// erasing and labelling media, a medium written track by track whose blocks land in the recorder's
// image (compared with cmp), the table of contents read back, the commands sent, and the answers
// without a cluster, a buffer or a library writer.
#include "recording/DiscInterfaces.h"
#include "recording/tests/RecordingTestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace recording_test {
namespace {

class WriterTest : public ModuleTest {
protected:
    void SetUp() override { Open(0); }
    // Opens a writer over a recorder whose disc has the given READ DISC INFORMATION status.
    void Open(uint8_t discStatus) {
        ModuleTest::SetUp();
        qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.discStatus = discStatus;
        config.imagePath = (folder_ / "disc.img").string();
        unit_ = qorvel::AddRecorder(0, 2, config);
        manager_ = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
        com::VARIANT_BOOL ready = com::kVariantFalse;
        ASSERT_EQ(manager_->Initialize(nullptr, com::kVariantFalse, &ready), com::kSOk);
        com::SAFEARRAY* units = com::SafeArrayCreateVector(com::kVtI4, 0, 1);
        const int32_t first = 0;
        com::SafeArrayPutElement(units, &first, &unit_);
        ASSERT_EQ(manager_->CDWriterOpen(units, 0, 0, 0x10000, nullptr, nullptr, com::VARIANT{}, &writer_),
                  com::kSOk);
        com::SafeArrayDestroy(units);
        ASSERT_NE(writer_, nullptr);
    }
    void TearDown() override {
        if (writer_ != nullptr) {
            com::VARIANT_BOOL closed = com::kVariantFalse;
            EXPECT_EQ(manager_->CDWriterClose(writer_, nullptr, &closed), com::kSOk);
            EXPECT_EQ(closed, com::kVariantTrue);
            writer_->Release();
        }
        manager_->Close();
        manager_->Release();
        ModuleTest::TearDown();
    }

    int32_t unit_ = 0;
    ICdxDeviceMgr* manager_ = nullptr;
    ICdxCDWriter* writer_ = nullptr;
};

// The state code of a medium object.
int32_t StateOf(ICdxMedium* medium) {
    int32_t id = 99;
    EXPECT_EQ(medium->get_lID(&id), com::kSOk);
    return id;
}

// The command blocks of the log with their data-out bytes and transfer lengths, one text per command.
std::vector<std::string> LoggedCommands() {
    std::vector<std::string> texts;
    for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog()) {
        std::string text;
        for (const uint8_t byte : command.cdb) text += std::to_string(byte) + " ";
        text += "out " + std::to_string(command.dataOut.size()) + " length " +
                std::to_string(command.bufferLength);
        texts.push_back(text);
    }
    return texts;
}

TEST_F(WriterTest, MountBlankSendsWhatMountWithActionOneSends) {
    ICdxMedium* medium = Make<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
    com::VARIANT_BOOL blankAnswer = com::kVariantFalse, mountAnswer = com::kVariantFalse;
    qorvel::ClearCommandLog();
    ASSERT_EQ(writer_->MediumMountBlank(medium, &blankAnswer), com::kSOk);
    const std::vector<std::string> blankCommands = LoggedCommands();
    qorvel::ClearCommandLog();
    ASSERT_EQ(writer_->MediumMount(medium, 1, &mountAnswer), com::kSOk);
    const std::vector<std::string> mountCommands = LoggedCommands();
    EXPECT_EQ(blankAnswer, com::kVariantTrue);
    EXPECT_EQ(mountAnswer, com::kVariantTrue);
    EXPECT_EQ(blankCommands, mountCommands);
    // The medium state is asked of the drive: TEST UNIT READY, READ DISC INFORMATION, READ TRACK
    // INFORMATION.
    ASSERT_EQ(blankCommands.size(), 3u);
    EXPECT_EQ(blankCommands[0].rfind("0 ", 0), 0u);
    EXPECT_EQ(blankCommands[1].rfind("81 ", 0), 0u);
    EXPECT_EQ(blankCommands[2].rfind("82 ", 0), 0u);
    EXPECT_EQ(StateOf(medium), 0);
    com::VARIANT_BOOL blank = com::kVariantFalse;
    ASSERT_EQ(medium->IsBlank(&blank), com::kSOk);
    EXPECT_EQ(blank, com::kVariantTrue);
    // Through Invoke by DISPID the same answer.
    com::VARIANT viaInvoke;
    com::VARIANT argument;
    argument.vt = com::kVtDispatch;
    argument.pdispVal = medium;
    EXPECT_EQ(Call(writer_, 8, {argument}, &viaInvoke), com::kSOk);
    EXPECT_EQ(viaInvoke.boolVal, com::kVariantTrue);
    medium->Release();
}

TEST_F(WriterTest, MountActionsFollowTheDiscState) {
    struct MountRow {
        uint8_t discStatus;
        int32_t state;
        com::VARIANT_BOOL any, blank, nonBlank;
    };
    const MountRow rows[] = {
        {0, 0, com::kVariantTrue, com::kVariantTrue, com::kVariantFalse}, // blank
        {1, 1, com::kVariantTrue, com::kVariantFalse, com::kVariantTrue}, // appendable
        {2, 2, com::kVariantTrue, com::kVariantFalse, com::kVariantTrue}, // complete
    };
    for (const MountRow& row : rows) {
        SCOPED_TRACE(int(row.discStatus));
        TearDown();
        Open(row.discStatus);
        ICdxMedium* medium = Make<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
        com::VARIANT_BOOL answer = com::kVariantFalse;
        ASSERT_EQ(writer_->MediumMountAny(medium, &answer), com::kSOk);
        EXPECT_EQ(answer, row.any);
        EXPECT_EQ(StateOf(medium), row.state);
        ASSERT_EQ(writer_->MediumMountBlank(medium, &answer), com::kSOk);
        EXPECT_EQ(answer, row.blank);
        ASSERT_EQ(writer_->MediumMountNonBlank(medium, &answer), com::kSOk);
        EXPECT_EQ(answer, row.nonBlank);
        // Without a medium object a temporary one is used.
        ASSERT_EQ(writer_->MediumMountAny(nullptr, &answer), com::kSOk);
        EXPECT_EQ(answer, row.any);
        ASSERT_EQ(writer_->Ready(0, medium, com::kVariantFalse, nullptr, &answer), com::kSOk);
        EXPECT_EQ(answer, com::kVariantTrue);
        medium->Release();
    }
    // An open tray: no disc, state -5, nothing mounts.
    com::VARIANT_BOOL answer = com::kVariantFalse;
    ASSERT_EQ(writer_->MediumUnload(&answer), com::kSOk);
    ICdxMedium* medium = Make<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
    answer = com::kVariantTrue;
    ASSERT_EQ(writer_->MediumMountAny(medium, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse);
    EXPECT_EQ(StateOf(medium), qorvel::kMediumNotExisting);
    ICdxTOC* toc = nullptr;
    ASSERT_EQ(writer_->TOC(0, &toc), com::kSOk);
    EXPECT_EQ(toc, nullptr);
    medium->Release();
}

TEST_F(WriterTest, EraseBlanksTheActiveUnitsAndLabelsGoToTheMountedMedium) {
    TearDown();
    Open(2); // a complete disc
    ICdxMedium* medium = Make<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
    ICdxMediumLabel* label = Make<ICdxMediumLabel>(CLSID_CdxMediumLabel, IID_ICdxMediumLabel);
    com::BSTR good = Text("print good");
    ASSERT_EQ(label->put_bsCmdLineGood(good), com::kSOk); // copied: the caller's text stays the caller's
    com::SysFreeString(good);
    com::VARIANT_BOOL answer = com::kVariantTrue;
    // Nothing mounted: no label update.
    ASSERT_EQ(writer_->MediumUpdateLabel(label, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse);
    ASSERT_EQ(writer_->MediumMountNonBlank(medium, &answer), com::kSOk);
    ASSERT_EQ(answer, com::kVariantTrue);
    ASSERT_EQ(writer_->MediumUpdateLabel(label, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    // The mounted medium handed out is a new object that carries the label.
    ICdxMedium* mounted = nullptr;
    ASSERT_EQ(writer_->MediumGet(&mounted), com::kSOk);
    ASSERT_NE(mounted, nullptr);
    EXPECT_NE(mounted, medium);
    EXPECT_EQ(StateOf(mounted), 2);
    ICdxMediumLabel* read = Make<ICdxMediumLabel>(CLSID_CdxMediumLabel, IID_ICdxMediumLabel);
    ASSERT_EQ(mounted->Label(com::kVariantFalse, read), com::kSOk);
    com::BSTR text = nullptr;
    ASSERT_EQ(read->get_bsCmdLineGood(&text), com::kSOk);
    EXPECT_EQ(TakeText(text), "print good");
    read->Release();
    mounted->Release();

    struct EraseRow {
        int32_t action;
        uint8_t blankType; // CDB byte 1
    };
    for (const EraseRow row : {EraseRow{0, 0x00}, EraseRow{1, 0x01}}) {
        SCOPED_TRACE(row.action);
        qorvel::ClearCommandLog();
        answer = com::kVariantFalse;
        ASSERT_EQ(writer_->MediumErase(row.action, nullptr, &answer), com::kSOk);
        EXPECT_EQ(answer, com::kVariantTrue);
        const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
        ASSERT_EQ(log.size(), 1u);
        ASSERT_EQ(log[0].cdb.size(), 12u);
        EXPECT_EQ(log[0].cdb[0], 0xA1);
        EXPECT_EQ(log[0].cdb[1], row.blankType);
    }
    EXPECT_EQ(qorvel::GetRecorderState(0, 2).blanks, 2);
    ASSERT_EQ(writer_->MediumGet(&mounted), com::kSOk); // the mounted medium is blank now
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(StateOf(mounted), 0);
    mounted->Release();
    ASSERT_EQ(writer_->MediumMountBlank(medium, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue); // the drive now reports a blank disc
    EXPECT_EQ(StateOf(medium), 0);
    label->Release();
    medium->Release();
}

TEST_F(WriterTest, ATrackOfAThousandBlocksLandsInTheImage) {
    ICdxActiveCluster* cluster = Make<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
    com::VARIANT_BOOL answer = com::kVariantFalse;
    int32_t units = 0;
    ASSERT_EQ(writer_->UnitTot(&units), com::kSOk);
    EXPECT_EQ(units, 1);
    // A blank disc mounted into a medium object; its table of contents: one open session.
    ICdxMedium* medium = Make<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
    ASSERT_EQ(writer_->MediumMountBlank(medium, &answer), com::kSOk);
    ASSERT_EQ(answer, com::kVariantTrue);
    ICdxTOC* toc = nullptr;
    ASSERT_EQ(writer_->TOC(0, &toc), com::kSOk);
    ASSERT_NE(toc, nullptr);
    int32_t count = -1;
    ASSERT_EQ(toc->SessionTot(&count), com::kSOk);
    EXPECT_EQ(count, 0); // the trailing open session is not counted
    ASSERT_EQ(writer_->WriteMedium(com::kVariantTrue, toc, FormatTAO, com::VARIANT{}, 0, nullptr, &answer),
              com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    ASSERT_EQ(writer_->WriteSession(com::kVariantTrue, 1, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    int32_t blockType = Size2352;
    ASSERT_EQ(writer_->WriteTrack(com::kVariantTrue, 1, &blockType, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    EXPECT_EQ(blockType, Size2048); // the library changed it

    const int32_t total = 1000;
    std::vector<uint8_t> written;
    for (int32_t done = 0; done < total;) {
        int32_t blocks = 64; // asked for more than one transfer: the library cuts it
        com::VARIANT buffer;
        ASSERT_EQ(writer_->BufferGet(&blocks, &buffer), com::kSOk);
        ASSERT_EQ(buffer.vt, com::kVtUI8);
        ASSERT_GT(blocks, 0);
        ASSERT_LE(blocks, 64);
        if (blocks > total - done) blocks = total - done;
        auto* bytes = reinterpret_cast<uint8_t*>(uintptr_t(buffer.ullVal));
        for (int32_t i = 0; i < blocks * 2048; ++i) bytes[i] = uint8_t((done * 2048 + i) * 7 / 5);
        written.insert(written.end(), bytes, bytes + blocks * 2048);
        ASSERT_EQ(writer_->BufferWrite(buffer, blocks, &answer), com::kSOk);
        ASSERT_EQ(answer, com::kVariantTrue);
        done += blocks;
    }
    ASSERT_EQ(writer_->WriteTrack(com::kVariantFalse, 1, &blockType, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    ASSERT_EQ(writer_->WriteSession(com::kVariantFalse, 1, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    ASSERT_EQ(
        writer_->WriteMedium(com::kVariantFalse, nullptr, FormatTAO, com::VARIANT{}, 0, cluster, &answer),
        com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    cluster->Release();

    // Read back: one session of one track of the blocks written.
    ASSERT_EQ(writer_->TOC(0, &toc), com::kSOk); // the given object is filled
    ASSERT_NE(toc, nullptr);
    ASSERT_EQ(toc->SessionTot(&count), com::kSOk);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(toc->TrackTot(&count), com::kSOk);
    EXPECT_EQ(count, 1);
    ICdxSession* session = nullptr;
    ASSERT_EQ(toc->GetSession(0, &session), com::kSOk);
    ICdxTrack* track = nullptr;
    ASSERT_EQ(session->GetTrack(0, &track), com::kSOk);
    int32_t value = -1;
    ASSERT_EQ(track->get_lAddress(&value), com::kSOk);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(track->get_lSize(&value), com::kSOk);
    EXPECT_EQ(value, 1000);
    track->Release();
    session->Release();
    toc->Release();
    medium->Release();

    const qorvel::RecorderState state = qorvel::GetRecorderState(0, 2);
    EXPECT_EQ(state.blocksWritten, total);
    EXPECT_EQ(state.tracksClosed, 1);
    EXPECT_EQ(state.sessionsClosed, 1);
    EXPECT_EQ(state.writeParametersPage[2] & 0x0F, 1); // track at once
    EXPECT_EQ(state.syncCount, 1);
    const std::string data = (folder_ / "written.bin").string();
    std::ofstream(data, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    const std::string command = "cmp -n " + std::to_string(total * 2048) + " '" + data + "' '" +
                                (folder_ / "disc.img").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(WriterTest, AnswersWithoutClusterBufferOrLibraryWriter) {
    com::VARIANT_BOOL answer = com::kVariantTrue;
    // Not starting and no cluster: E_FAIL.
    EXPECT_EQ(
        writer_->WriteMedium(com::kVariantFalse, nullptr, FormatTAO, com::VARIANT{}, 0, nullptr, &answer),
        com::kEFail);
    EXPECT_EQ(answer, com::kVariantFalse);
    // A zero buffer address: false, nothing written.
    answer = com::kVariantTrue;
    EXPECT_EQ(writer_->BufferWrite(com::VARIANT{}, 5, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse);
    EXPECT_EQ(qorvel::GetRecorderState(0, 2).blocksWritten, 0);
    // No medium to hand out: S_OK with null.
    ICdxMedium* medium = reinterpret_cast<ICdxMedium*>(uintptr_t{1});
    EXPECT_EQ(writer_->MediumGet(&medium), com::kSOk);
    EXPECT_EQ(medium, nullptr);

    // A writer made directly by class id holds no library writer.
    ICdxCDWriter* bare = Make<ICdxCDWriter>(CLSID_CdxCDWriter, IID_ICdxCDWriter);
    int32_t units = 7;
    EXPECT_EQ(bare->UnitTot(&units), com::kEFail);
    EXPECT_EQ(bare->WriteSession(com::kVariantTrue, 0, &answer), com::kEFail);
    EXPECT_EQ(bare->Reset(&answer), com::kEFail);
    EXPECT_EQ(answer, com::kVariantFalse);
    com::VARIANT_BOOL closed = com::kVariantTrue;
    EXPECT_EQ(manager_->CDWriterClose(bare, nullptr, &closed), com::kSOk); // not the manager's
    EXPECT_EQ(closed, com::kVariantFalse);
    bare->Release();

    // Indices in an array of another type are refused; an index without entry gives no writer.
    com::SAFEARRAY* texts = com::SafeArrayCreateVector(com::kVtBstr, 0, 1);
    ICdxCDWriter* other = nullptr;
    EXPECT_EQ(manager_->CDWriterOpen(texts, 0, 0, 0, nullptr, nullptr, com::VARIANT{}, &other),
              com::kEInvalidArg);
    com::SafeArrayDestroy(texts);
    com::SAFEARRAY* missing = com::SafeArrayCreateVector(com::kVtI4, 0, 1);
    const int32_t first = 0, nowhere = 40;
    com::SafeArrayPutElement(missing, &first, &nowhere);
    EXPECT_EQ(manager_->CDWriterOpen(missing, 0, 0, 0, nullptr, nullptr, com::VARIANT{}, &other), com::kSOk);
    EXPECT_EQ(other, nullptr);
    com::SafeArrayDestroy(missing);
}

} // namespace
} // namespace recording_test
