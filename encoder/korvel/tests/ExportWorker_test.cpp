// Tests of the export worker against the stand-in engine, with the progress window running headless:
// each way an export ends with the window's state as the user sees it, the blank-disc prompt between
// copies, and the temporary files; and of the window and the progress controller alone.
#include "encoder/korvel/tests/KorvelFixture.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "outside/win32/files/Drives.h"

namespace korvel_test {
namespace {

using korvel::ExportSession;

// "就绪" in code page 936.
constexpr char kReadyText[] = "\xBE\xCD\xD0\xF7";

// What the encoding phase of the next export does.
struct EncodePlan {
    // The defaults stand for an encoding that succeeds with both media, so a test sets only the
    // field it changes.
    int32_t result = korvel::kEncodeDone;
    bool cancel = false;
    bool audio = true;
};
// The encode step receives nothing but the session, so the plan reaches it through this global.
// SetUp resets it, so a test must change it after SetUp and before Export starts the worker.
EncodePlan g_plan;
fs::path g_hostTemp; // the host folder of the temporary folder

// Takes the place of the real encoding: it leaves both files on disk and marks the session, so the
// later phases find what they would delete or import. The files are written through the host path,
// while the session names the same files by their drive path.
int32_t PlannedEncode(ExportSession& session) {
    for (const char* name : {"korvel.m2v", "korvel.mpa"}) {
        const std::string host = (g_hostTemp / name).string();
        std::ofstream(host) << "encoded";
        fs::create_directories(korvel::SessionFolder(host)); // what the engine's import makes
    }
    // The flags are set whatever result the plan returns, so a failing encoding also leaves its
    // files behind and marked.
    session.videoEncoded = 1;
    session.audioEncoded = g_plan.audio ? 1 : 0;
    // A planned cancel goes in through the session's flag alone. The result stays kEncodeDone
    // unless the test changes it, so the worker has to notice the flag itself.
    if (g_plan.cancel) session.cancelRequested = true;
    return g_plan.result;
}

// What the window showed when the export ended in an error.
struct Shown {
    // Both are filled by the user thread in Export and may be read only after Export has joined
    // it. If the close button never shows its text, seen stays false.
    std::string title, message;
    bool seen = false;
};

// Owns one export session for each test, wired to the test host, one recorder and the planned
// encoding. Tests set the session's settings, call Export, and then read the engine's log, the
// message boxes and the temporary folder.
class ExportWorkerTest : public KorvelTest {
protected:
    void SetUp() override {
        KorvelTest::SetUp();
        g_plan = {};
        // This must follow the base SetUp, which installs FailingEncode; with that step still in
        // place each export would end in an encoding error.
        korvel::SetEncodeStep(PlannedEncode);
        korvel::Module().TemporaryFolder = host_->Config().tempFolder;
        g_hostTemp = root_ / "Temp";
        win32::DriveConfig cd;
        cd.hostFolder = (root_ / "Temp").string();
        cd.driveType = win32::kDriveCdrom;
        ASSERT_TRUE(win32::MapDrive('E', cd));
        session_ = std::make_unique<ExportSession>();
        session_->parms = host_->Parms();
        session_->compile = &host_->Compile();
        // The temporary folder already ends in a backslash, so the name follows it directly. The
        // name must match the one PlannedEncode writes.
        std::snprintf(session_->videoFile, sizeof session_->videoFile, "%skorvel.m2v",
                      host_->Config().tempFolder.c_str());
        std::snprintf(session_->audioFile, sizeof session_->audioFile, "%skorvel.mpa",
                      host_->Config().tempFolder.c_str());
        // The engine has to be running before Recorders asks discBuilder for its list.
        ASSERT_EQ(session_->discBuilder.InitializeEngine(), 0);
        // One recorder with default values makes index 0 valid below. Speed 4 is the number the
        // log lines are later searched for.
        Recorders({FakeRecorder{}});
        session_->settings.recorderIndex = 0;
        session_->settings.recorderSpeed = 4;
    }
    void TearDown() override {
        // The worker uses the session, so it must end before the session is destroyed. The session
        // may be null here when an assertion stopped SetUp early.
        if (session_ && session_->worker.joinable()) session_->worker.join();
        // The session points into the host's records, so it goes before the base TearDown destroys
        // the host.
        session_.reset();
        win32::UnmapDrive('E');
        KorvelTest::TearDown();
    }
    // Gives the engine a new set of recorders and has discBuilder enumerate them again. The first
    // call alone would change only the engine's side.
    void Recorders(const std::vector<FakeRecorder>& recorders) {
        EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(recorders.data(),
                                                                          int32_t(recorders.size()));
        std::vector<korvel::RecorderEntry> list;
        (void)session_->discBuilder.EnumerateRecorders(list);
    }
    // Runs the export as the export selector does and answers how the window ended; after an error
    // a user thread reads the window and presses "关闭".
    intptr_t Export(Shown* shown = nullptr) {
        // The window's copy count is set before the worker starts, so the worker never meets a
        // controller that is not set up.
        session_->progress.SetUp(0, session_->settings.copies);
        std::thread user;
        if (shown != nullptr) {
            // RunWindow blocks the test's own thread until the window ends, so the press has to
            // come from another thread that is started first.
            user = std::thread([shown] {
                // Polls once a millisecond and gives up after 20000 tries, which is at least 20
                // seconds.
                for (int i = 0; i < 20000; ++i) {
                    const win32::Hwnd dialog = win32::RunningDialog();
                    const win32::Hwnd button = win32::GetDlgItem(dialog, korvel::kIdCancelButton);
                    // The button's changed text is the sign that the export has ended in an error.
                    // Before the window opens the handle is 0 and the loop goes on.
                    if (dialog != 0 && win32::WindowText(button) == kCloseText) {
                        // The texts are read before the press, because the press ends the window
                        // and its controls with it.
                        shown->title = win32::WindowText(win32::GetDlgItem(dialog, korvel::kIdTaskName));
                        shown->message = win32::WindowText(win32::GetDlgItem(dialog, korvel::kIdErrorText));
                        shown->seen = true;
                        // Posting returns at once, so this thread doesn't wait on the window it is
                        // closing.
                        win32::PostMessageA(button, win32::kBmClick, 0, 0);
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        korvel::StartExportWorker(*session_);
        const intptr_t result = session_->progress.RunWindow();
        // The window may end before the worker has returned. Joining here makes sure its work on
        // the files is over before a test looks at the folder.
        session_->worker.join();
        if (user.joinable()) user.join();
        return result;
    }
    // Looks for the two encoded files and for the session folder, and answers true if even one of
    // them is still there.
    bool TempFilesLeft() const {
        return fs::exists(root_ / "Temp" / "korvel.m2v") || fs::exists(root_ / "Temp" / "korvel.mpa") ||
               fs::exists(root_ / "Temp" / "korvel_ses");
    }
    // Counts real burns by their log text. A test-only run logs "test 1 speed" and so isn't
    // counted.
    size_t Burns() const {
        const std::string log = EngineLog();
        size_t n = 0;
        for (size_t at = log.find("test 0 speed"); at != std::string::npos;
             at = log.find("test 0 speed", at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<ExportSession> session_;
};

// Export answers 1 when the window closes by itself and 2 when the user closes it after an error.
// No user thread is passed here, so an error would leave the window waiting for a press.
TEST_F(ExportWorkerTest, OneCopySucceedsClosesWithOneAndLeavesNoTemporaryFile) {
    session_->settings.discLabel = "TRIP";
    session_->settings.loopPlayback = 1;
    EXPECT_EQ(Export(), 1);
    EXPECT_FALSE(TempFilesLeft());
    const std::string log = EngineLog();
    // Loop playback reaches the engine as an end action that leads from the movie back to itself.
    EXPECT_NE(log.find("DR_SetMovieEndAction PGC1 PGC1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DR_DirectBuildToDisc TRIP device 0 test 0 speed 4 copies 1 eject 1\n"),
              std::string::npos);
    EXPECT_EQ(Burns(), 1u);
    // The blank-disc prompt belongs between copies, so a single copy shows no box.
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(ExportWorkerTest, EachFailureShowsItsTitleAndText) {
    struct Row {
        int32_t encode;
        const char* failing; // engine export, or null
        int32_t deviceState;
        // With message 0 the window is expected to show the text given to FakeEngineFail, "engine
        // says no".
        uint32_t title, message; // message 0: the engine's text
        // Only the failed encoding keeps its files; a failure while authoring or burning still
        // removes them.
        bool filesKept;
    };
    // The first row fails in the encoding and the next three in a named engine call. In the last
    // one no call fails: device state 2 in place of 5 is enough to end the burn with the not-ready
    // text.
    for (const Row row :
         {Row{korvel::kEncodeFailed, nullptr, 5, korvel::kTextEncodeErrorTitle, korvel::kTextEncodeError,
              true},
          Row{korvel::kEncodeDone, "DR_AddMediaFile", 5, korvel::kTextAuthorErrorTitle, 0, false},
          Row{korvel::kEncodeDone, "DR_SetFirstPlay", 5, korvel::kTextAuthorErrorTitle, 0, false},
          Row{korvel::kEncodeDone, "DR_DirectBuildToDisc", 5, korvel::kTextBurnErrorTitle, 0, false},
          Row{korvel::kEncodeDone, nullptr, 2, korvel::kTextBurnErrorTitle, korvel::kTextNotReady, false}}) {
        // Each row gets a fresh session, engine and folder. The pair runs in this order so that
        // the framework's own TearDown still finds one SetUp to undo.
        TearDown();
        SetUp();
        // Set after SetUp, which puts the plan back to its defaults.
        g_plan.result = row.encode;
        if (row.failing != nullptr)
            EngineControl<FakeEngineFailFn>("FakeEngineFail")(row.failing, -7, "engine says no");
        FakeRecorder recorder;
        recorder.deviceState = row.deviceState;
        // Replaces the ready recorder from SetUp with the row's own.
        Recorders({recorder});
        Shown shown;
        EXPECT_EQ(Export(&shown), 2) << row.title;
        EXPECT_TRUE(shown.seen);
        EXPECT_EQ(shown.title, korvel::KorvelText(row.title));
        EXPECT_EQ(shown.message, row.message != 0 ? korvel::KorvelText(row.message) : "engine says no");
        EXPECT_EQ(fs::exists(root_ / "Temp" / "korvel.m2v"), row.filesKept) << row.title;
        EXPECT_EQ(fs::exists(root_ / "Temp" / "korvel_ses"), row.filesKept) << row.title;
    }
}

TEST_F(ExportWorkerTest, ACancelWhileEncodingClosesAndCleansWithoutAuthoring) {
    g_plan.cancel = true;
    // A cancel closes the window with 1, as a success does, so no error text waits for a press.
    EXPECT_EQ(Export(), 1);
    // The encoded files go; no import has made session folders yet.
    EXPECT_FALSE(fs::exists(root_ / "Temp" / "korvel.m2v"));
    EXPECT_FALSE(fs::exists(root_ / "Temp" / "korvel.mpa"));
    // The log holds no DR_NewDR, which shows that the worker stopped before it began to author.
    EXPECT_EQ(EngineLog().find("DR_NewDR"), std::string::npos);
}

// Three copies need two further discs, yet three boxes appear: box 1 finds no new disc and is
// repeated as box 2, which brings disc 2, and box 3 brings disc 3.
TEST_F(ExportWorkerTest, FurtherCopiesEachFollowTheBlankDiscPromptAskedAgainUntilReady) {
    session_->settings.copies = 3;
    // The first answer finds the written disc still in (not ready): asked again; a new blank disc
    // goes in while each later box is up.
    int boxes = 0;
    // The observer runs while a box is up, so the recorder is already ready when the queued answer
    // lets the worker look again.
    win32::SetMessageBoxObserver([&boxes](const win32::MessageBoxCall&) {
        if (++boxes >= 2)
            EngineControl<FakeEngineSetRecordersFn>("FakeEngineSetRecorders")(
                std::vector<FakeRecorder>(1).data(), 1);
    });
    // The answers are queued before the export starts, because the worker asks while this thread
    // is busy running the window.
    for (int i = 0; i < 3; ++i) win32::QueueMessageBoxAnswer(win32::kIdOk);
    EXPECT_EQ(Export(), 1);
    EXPECT_EQ(Burns(), 3u);
    const auto calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.text, korvel::KorvelText(korvel::kTextInsertBlank));
        EXPECT_EQ(call.caption, korvel::KorvelText(korvel::kTextInsertBlankCaption));
        EXPECT_EQ(call.style, win32::kMbOkCancel | win32::kMbIconExclamation);
        EXPECT_NE(call.owner, 0u); // the progress window
    }
    EXPECT_EQ(session_->progress.Tasks()[2].weight, 23); // trunc(70 ÷ 3)
    EXPECT_EQ(session_->discBuilder.RecorderStateText().empty(), false);
    // Pins the text for a ready recorder to its exact bytes in code page 936.
    EXPECT_EQ(korvel::KorvelText(korvel::kTextReady), kReadyText);
    EXPECT_FALSE(TempFilesLeft());
}

TEST_F(ExportWorkerTest, CancelAtThePromptEndsTheCopiesWithoutAnError) {
    session_->settings.copies = 2;
    // The first disc is burned before the prompt appears, so one burn remains and the window still
    // closes with 1.
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    EXPECT_EQ(Export(), 1);
    EXPECT_EQ(Burns(), 1u);
    EXPECT_FALSE(TempFilesLeft());
}

TEST_F(ExportWorkerTest, ZeroCopiesBurnOneDiscAndTestOnlyBurnsNone) {
    session_->settings.copies = 0;
    EXPECT_EQ(Export(), 1);
    EXPECT_EQ(Burns(), 1u);
    // A new fixture empties the engine's log; otherwise the burn of the first half would be
    // counted again below.
    TearDown();
    SetUp();
    // Burn mode 1 still calls the engine's build once, but with test 1 and eject 0, so Burns finds
    // nothing.
    session_->settings.burnMode = 1;
    EXPECT_EQ(Export(), 1);
    EXPECT_EQ(Burns(), 0u);
    EXPECT_NE(EngineLog().find("test 1 speed 4 copies 1 eject 0"), std::string::npos);
}

// The window alone, run on this thread while another drives it as the worker does.
TEST_F(KorvelTest, TheProgressWindowCountsCopiesAsksBeforeCancellingAndClosesWhenFinished) {
    // Starts as true so that the check below can tell a cleared flag from one that was never set.
    std::atomic<bool> cancel{true};
    korvel::CProgressWindow window(cancel);
    window.SetCopyCount(3);
    EXPECT_FALSE(cancel.load()); // an old request is cleared
    std::string counter;
    bool afterNo = true, afterYes = false;
    std::thread worker([&] {
        window.SetCurrentCopy(2);
        counter = win32::WindowText(win32::GetDlgItem(window.Window(), korvel::kIdCopyCounter));
        // Sending waits until the click has been handled. The click opens no box of its own: the
        // two boxes counted at the end both come from AskCancel.
        win32::SendMessageA(win32::GetDlgItem(window.Window(), korvel::kIdCancelButton), win32::kBmClick, 0,
                            0);
        // Each answer must be queued before AskCancel, which shows its box and waits for the
        // answer.
        win32::QueueMessageBoxAnswer(win32::kIdNo);
        afterNo = window.AskCancel(true);
        // The No has cleared the request, so it is set again by hand before the second question.
        cancel = true;
        win32::QueueMessageBoxAnswer(win32::kIdYes);
        afterYes = window.AskCancel(true);
        window.Finish("title", "message");
        // The click asks for the button by its closing text, which it carries once Finish has been
        // called.
        win32::QueueDialogClick(korvel::kIdCancelButton, kCloseText);
    });
    EXPECT_EQ(window.Run(0), 2);
    worker.join();
    EXPECT_EQ(counter, "2 / 3");
    EXPECT_FALSE(afterNo); // No clears the request
    EXPECT_TRUE(afterYes);
    const auto calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, korvel::KorvelText(korvel::kTextCancelBurnCaption));
    EXPECT_EQ(calls[0].text, korvel::KorvelText(korvel::kTextCancelBurnQuestion));
    EXPECT_EQ(calls[0].style, win32::kMbIconExclamation | win32::kMbYesNo);
}

TEST_F(KorvelTest, AWorkerThatFinishesBeforeTheWindowOpensStillLetsThePressEndIt) {
    std::atomic<bool> cancel{false};
    korvel::CProgressWindow window(cancel);
    window.SetCopyCount(1);
    std::thread worker([&] {
        // Here Finish runs before Run has opened the window, the reverse of the usual order.
        window.Finish("title", "message"); // its texts wait for the window
        win32::QueueDialogClick(korvel::kIdCancelButton, kCloseText);
    });
    while (!window.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A window the press cannot end is ended by this watchdog with -5.
    std::atomic<bool> ended{false};
    // Without this thread a lost press would hang the test. It waits at least 5 seconds, and Run
    // then returns -5 in place of 2.
    std::thread watchdog([&] {
        for (int i = 0; i < 5000 && !ended.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!ended.load()) window.Close(-5);
    });
    EXPECT_EQ(window.Run(0), 2);
    // Tells the watchdog that the window has ended, so it stops early and doesn't call Close.
    ended = true;
    watchdog.join();
    worker.join();
}

// The total bar moves in ticks: a task's steps divided by its weight give the steps for one tick,
// and each task adds up to its weight to the total.
TEST_F(KorvelTest, TheControllerWeighsTheTasksAndTheTotalReachesOneHundred) {
    std::atomic<bool> cancel{false};
    korvel::ProgressController progress(cancel);
    progress.SetUp(0, 1);
    progress.AddTask("encode", 1, 1000, 45);
    progress.AddTask("author", 1, 100, 5);
    progress.AddTask("burn", 1, 100, 50);
    progress.AddTask("spare", 1, 100, 0); // weight 0 is 1
    // Filled by the worker and read only after the join.
    std::vector<int32_t> totals;
    std::thread worker([&] {
        const auto total = [&] {
            return int32_t(win32::SendDlgItemMessageA(progress.Window().Window(), korvel::kIdTotalBar,
                                                      win32::kPbmGetPos, 0, 0));
        };
        progress.SetStage(0);
        EXPECT_FLOAT_EQ(progress.StepsPerTick(), 1000.0f / 45.0f);
        // One tick takes 1000 / 45 = 22.2 steps, so 21 single frames must leave the bar at 0.
        for (int i = 0; i < 21; ++i) progress.Advance(1, 1, -1);
        totals.push_back(total()); // 21 frames: nothing yet
        progress.Advance(1, 1, -1);
        totals.push_back(total()); // every 22 frames
        // Continues from the 22 frames already sent, up to 1000. A tick every 22 frames gives 45
        // after 990, and the last 10 are too few for another.
        for (int i = 22; i < 1000; ++i) progress.Advance(1, 1, -1);
        totals.push_back(total());
        progress.SetStage(1);
        // The second task reports its 100 steps in one call, which lifts the total from 45 to 50.
        progress.Advance(1, 1, 100);
        totals.push_back(total());
        progress.SetStage(2);
        progress.Advance(1, 1, 100);
        totals.push_back(total());
        progress.CloseWindow();
    });
    EXPECT_EQ(progress.RunWindow(), 1);
    worker.join();
    EXPECT_EQ(progress.Tasks()[3].weight, 1);
    // 1000 frames give 45 ticks; authoring trunc(100 ÷ 20 + 0.25) = 5; the burn bar is full.
    EXPECT_EQ(totals, (std::vector<int32_t>{0, 1, 45, 50, 100}));
}

} // namespace
} // namespace korvel_test
