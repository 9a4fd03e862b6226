// Every export, called with null handles, a handle whose cell is empty, a project that was never
// made, a project disposed of, a cell of the caller's own that holds no project, and a real project
// with null names, records and buffers: nothing crashes (the sanitizer builds watch every access),
// framed exports fail with -1 and the exports without the frame answer their empty values and leave
// the last error alone.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

// What a row's export answers to null input.
enum class Answer {
    // DR_SaveDR on a null handle, for example, must return -1 and also leave -1 as the last error;
    // Check tests both, so an export that reports through just one of them fails the sweep.
    kStatus,    // framed status export: -1, and the last error -1
    // The empty value is compared as 0.0 after conversion to double, which covers a false, a zero
    // count and a zero duration alike. The 0 alone can't be told from an honest answer, so the
    // last error is checked with it.
    kValue,     // framed value export: its empty value, and the last error -1
    // Such an export returns nothing, so its row ends in the comma expression "call, 0.0" to have
    // a double to give back. That constant says nothing about the export, and Check ignores it.
    kVoid,      // framed export without result: the last error -1
    // Of the rows below, only DR_StyleSetDropShadow needs this. Check accepts any last error
    // except 0, because the code differs with the kind of bad handle.
    kVoidCoded, // the same, but a project without a document fails with a code of its own
    // DR_GetMovieDuration is one of these: 0 comes back and the last error still holds whatever
    // the call before it left there.
    kFrameless, // no frame: its empty value, the last error as it was
    // Rows also land here when null is a legal argument, as for DR_NewDR, whose null name has a
    // default. Check then looks at neither the result nor the last error, and the row passes by
    // returning.
    kAny,       // takes no pointer (or accepts null): only called
};

// One export with a ready-made bad call. The name is a plain string that nothing ties to the
// export called in the lambda, so the two must be kept in step by hand: the coverage test sees
// only the name, the null-input test only the call.
struct Row {
    const char* name;
    // There is one answer per export, not one per handle: it must hold for all five kinds of bad
    // handle and, where the flag below is true, for the real project too.
    Answer answer;
    // Whether the row's null arguments still fail it when the handle is a real project.
    bool failsWithProject;
    // A double is the common return type because it holds every int32_t exactly and takes bool and
    // double results as well, so -1 arrives as exactly -1.0 and false as 0.0. Rows whose export
    // takes no project ignore the parameter and make the same call each time.
    std::function<double(DR_Project)> call;
};

// Builds the whole table afresh on each call. The lambdas capture folder and none by value, and
// must: callers pass a temporary string that is gone before the first row runs, and none is a
// local of this function. The order of the rows matters too, since some of them change engine or
// recorder state that later rows run on.
std::vector<Row> Rows(const std::string& folder) {
    const DR_MediaStream none{};
    return {
        {"DR_NewString", Answer::kFrameless, false,
         [](DR_Project) { return DR_NewString(0, -1) != nullptr; }},
        {"DR_FreeString", Answer::kAny, false, [](DR_Project) { return DR_FreeString(nullptr), 0.0; }},
        {"DR_GetLastError", Answer::kAny, false, [](DR_Project) { return DR_GetLastError(); }},
        {"DR_GetLastErrorMessage", Answer::kAny, false,
         [](DR_Project) { return DR_GetLastErrorMessage(nullptr); }},
        {"DR_GetStatusMessage", Answer::kStatus, false,
         [](DR_Project) { return DR_GetStatusMessage(nullptr); }},
        {"DR_ErrorLanguageIndexCount", Answer::kAny, false,
         [](DR_Project) { return DR_ErrorLanguageIndexCount(); }},
        {"DR_GetErrorLanguageName", Answer::kStatus, false,
         [](DR_Project) { return DR_GetErrorLanguageName(0, nullptr); }},
        {"DR_SetErrorLanguage", Answer::kAny, false, [](DR_Project) { return DR_SetErrorLanguage(2); }},
        {"DR_Initialize", Answer::kAny, false, [](DR_Project) { return DR_Initialize(); }},
        {"DR_Deinitialize", Answer::kAny, false,
         [](DR_Project) {
             // The result is kept because the engine has to be started again before the lambda
             // returns. The null-input test runs this row once per bad handle, so the engine stops
             // and starts five times while that test's real project is open, and the project must
             // still save afterwards.
             const int32_t result = DR_Deinitialize();
             // This has to be an EXPECT: an ASSERT macro leaves with a bare return, which does not
             // compile in a lambda that returns a value.
             EXPECT_EQ(DR_Initialize(), 0); // the rows after it run on a started engine
             return result;
         }},
        {"DR_QTInitialize", Answer::kAny, false, [](DR_Project) { return DR_QTInitialize(); }},
        {"DR_QTDeinitialize", Answer::kAny, false, [](DR_Project) { return DR_QTDeinitialize(); }},
        {"DR_SetApplicationName", Answer::kVoid, false,
         [](DR_Project) { return DR_SetApplicationName(nullptr), 0.0; }},
        {"DR_DRExist", Answer::kFrameless, false,
         [](DR_Project) { return DR_DRExist(nullptr, nullptr, nullptr); }},
        {"DR_NewDR", Answer::kAny, false,
         [folder](DR_Project) {
             // A null name is "project1", made in the test's folder.
             Text base(folder);
             // The new handle goes straight into the dispose call, so no project stays open
             // between rounds. That matters because the row runs once per bad handle, each time
             // with the same default name in the same folder.
             DR_DisposeProject(DR_NewDR(nullptr, base.record, 0, 0));
             return 0.0;
         }},
        {"DR_SaveDR", Answer::kStatus, false, [](DR_Project p) { return DR_SaveDR(p); }},
        {"DR_SaveAsDR", Answer::kStatus, true,
         [](DR_Project p) { return DR_SaveAsDR(p, nullptr, nullptr, true); }},
        {"DR_DisposeProject", Answer::kAny, false,
         [](DR_Project) { return DR_DisposeProject(nullptr), 0.0; }},
        {"DR_EmptyTemporaryDir", Answer::kStatus, false,
         [](DR_Project p) { return DR_EmptyTemporaryDir(p); }},
        {"DR_AddMediaFile", Answer::kStatus, true,
         [](DR_Project p) { return DR_AddMediaFile(p, nullptr, nullptr, nullptr, 0); }},
        {"DR_HasTheMediaFileAdded", Answer::kValue, true,
         [](DR_Project p) { return DR_HasTheMediaFileAdded(p, nullptr, nullptr); }},
        {"DR_IsVideo", Answer::kValue, true, [none](DR_Project p) { return DR_IsVideo(p, none); }},
        {"DR_IsAudio", Answer::kValue, true, [none](DR_Project p) { return DR_IsAudio(p, none); }},
        {"DR_IsStill", Answer::kValue, true, [none](DR_Project p) { return DR_IsStill(p, none); }},
        {"DR_GetMediaStreamDuration", Answer::kValue, true,
         [none](DR_Project p) { return DR_GetMediaStreamDuration(p, none); }},
        {"DR_SetLine21Data", Answer::kStatus, true,
         [none](DR_Project p) { return DR_SetLine21Data(p, none, 0, nullptr, 0, 0, nullptr, 0); }},
        {"DR_CreateMovie", Answer::kStatus, true,
         [none](DR_Project p) { return DR_CreateMovie(p, none, nullptr, nullptr, 0); }},
        {"DR_AddAudio", Answer::kStatus, true,
         [none](DR_Project p) { return DR_AddAudio(p, none, nullptr, 0); }},
        {"DR_GetNumOfTracks", Answer::kValue, true,
         [](DR_Project p) { return DR_GetNumOfTracks(p, nullptr, 0); }},
        {"DR_MovieCount", Answer::kValue, false, [](DR_Project p) { return DR_MovieCount(p); }},
        {"DR_IsMovie", Answer::kValue, true, [](DR_Project p) { return DR_IsMovie(p, nullptr); }},
        {"DR_GetMovie", Answer::kValue, true, [](DR_Project p) { return DR_GetMovie(p, 0, nullptr); }},
        {"DR_GetMovieDuration", Answer::kFrameless, true,
         [](DR_Project p) { return DR_GetMovieDuration(p, nullptr); }},
        {"DR_ChapterCount", Answer::kValue, true, [](DR_Project p) { return DR_ChapterCount(p, nullptr); }},
        {"DR_GetChapterPoints", Answer::kStatus, true,
         [](DR_Project p) { return DR_GetChapterPoints(p, nullptr, nullptr); }},
        {"DR_SetChapterPoints", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetChapterPoints(p, nullptr, nullptr, 3); }},
        {"DR_ClearChapterPoints", Answer::kStatus, true,
         [](DR_Project p) { return DR_ClearChapterPoints(p, nullptr); }},
        {"DR_SetFirstPlay", Answer::kStatus, true, [](DR_Project p) { return DR_SetFirstPlay(p, nullptr); }},
        {"DR_SetMovieEndAction", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetMovieEndAction(p, nullptr, nullptr); }},
        // Movie edits and first-play timing.
        {"DR_DeleteMovie", Answer::kStatus, true, [](DR_Project p) { return DR_DeleteMovie(p, nullptr); }},
        {"DR_AddVideo", Answer::kStatus, true,
         [none](DR_Project p) { return DR_AddVideo(p, none, nullptr, 0); }},
        {"DR_SetAudio", Answer::kStatus, true,
         [none](DR_Project p) { return DR_SetAudio(p, none, nullptr); }},
        {"DR_DeleteLastTrack", Answer::kStatus, true,
         [](DR_Project p) { return DR_DeleteLastTrack(p, nullptr, 1); }},
        {"DR_SetFirstPlayTimeOut", Answer::kStatus, false,
         [](DR_Project p) { return DR_SetFirstPlayTimeOut(p, 5); }},
        {"DR_SetMovieEndActionWithHighlightButton", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetMovieEndActionWithHighlightButton(p, nullptr, nullptr, 0); }},
        // Trims and the language table.
        {"DR_GetLastVideoDuration", Answer::kValue, true,
         [](DR_Project p) { return DR_GetLastVideoDuration(p, nullptr); }},
        {"DR_TrimLastVideo", Answer::kStatus, true,
         [](DR_Project p) { return DR_TrimLastVideo(p, nullptr, 5.0, 100.0, nullptr, nullptr); }},
        {"DR_GetLastAudioDuration", Answer::kValue, true,
         [](DR_Project p) { return DR_GetLastAudioDuration(p, nullptr, 0); }},
        {"DR_TrimLastAudio", Answer::kStatus, true,
         [](DR_Project p) { return DR_TrimLastAudio(p, nullptr, 0, 5.0, 100.0); }},
        {"DR_SetAudioLanguageCode", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetAudioLanguageCode(p, nullptr, 0, 0); }},
        {"DR_GetNumOfLanguages", Answer::kAny, false, [](DR_Project) { return DR_GetNumOfLanguages(); }},
        {"DR_GetLanguageCode", Answer::kFrameless, true, [](DR_Project) { return DR_GetLanguageCode(-1); }},
        {"DR_GetLanguageName", Answer::kStatus, true,
         [](DR_Project) { return DR_GetLanguageName(0, nullptr); }},
        // Recorders and discs, with no recording module loaded and nothing selected: the queries of
        // the selected recorder fail, the recording choices and the disc actions do nothing harmful.
        // The rows keep the list's order: the choices bind the facade's device record, after which
        // the queries would read its defaults. Each choice passes the default (test mode on, no
        // erase, eject, speed on insert), so the facade ends as it began.
        {"DR_CountDevices", Answer::kStatus, true, [](DR_Project) { return DR_CountDevices(nullptr); }},
        {"DR_GetCurSelectedDeviceID", Answer::kAny, false,
         [](DR_Project) { return DR_GetCurSelectedDeviceID(); }},
        {"DR_SelectDevice", Answer::kAny, false, [](DR_Project) { return DR_SelectDevice(-1); }},
        {"DR_UnSelectDevice", Answer::kAny, false, [](DR_Project) { return DR_UnSelectDevice(), 0.0; }},
        {"DR_IsDVDDevice", Answer::kValue, true, [](DR_Project) { return DR_IsDVDDevice(-1); }},
        {"DR_DeviceName", Answer::kStatus, true,
         [](DR_Project) { return DR_DeviceName(nullptr, nullptr, nullptr); }},
        {"DR_GetDriveLetter", Answer::kStatus, true, [](DR_Project) { return DR_GetDriveLetter(nullptr); }},
        {"DR_GetDeviceState", Answer::kValue, true, [](DR_Project) { return DR_GetDeviceState(); }},
        {"DR_DeviceHasTestMode", Answer::kValue, true, [](DR_Project) { return DR_DeviceHasTestMode(); }},
        {"DR_CanBurnVCD", Answer::kValue, true, [](DR_Project) { return DR_CanBurnVCD(); }},
        {"DR_CanBurnDVD", Answer::kValue, true, [](DR_Project) { return DR_CanBurnDVD(); }},
        {"DR_GetMediaType", Answer::kValue, true, [](DR_Project) { return DR_GetMediaType(); }},
        {"DR_GetMediaState", Answer::kValue, true, [](DR_Project) { return DR_GetMediaState(); }},
        {"DR_IsMediaErasable", Answer::kValue, true, [](DR_Project) { return DR_IsMediaErasable(); }},
        {"DR_IsMediaFormattable", Answer::kValue, true, [](DR_Project) { return DR_IsMediaFormattable(); }},
        {"DR_IsMediaBlank", Answer::kValue, true, [](DR_Project) { return DR_IsMediaBlank(); }},
        {"DR_GetDiscCapacity", Answer::kAny, false, [](DR_Project) { return double(DR_GetDiscCapacity()); }},
        {"DR_GetNumOfDiscCopies", Answer::kAny, false, [](DR_Project) { return DR_GetNumOfDiscCopies(); }},
        {"DR_SetNumOfDiscCopies", Answer::kAny, false,
         [](DR_Project) { return DR_SetNumOfDiscCopies(0), 0.0; }},
        {"DR_GetNumOfSupportedSpeeds", Answer::kValue, true,
         [](DR_Project) { return DR_GetNumOfSupportedSpeeds(); }},
        {"DR_GetSupportedSpeedArray", Answer::kVoid, true,
         [](DR_Project) { return DR_GetSupportedSpeedArray(nullptr), 0.0; }},
        {"DR_SetDeviceSpeed", Answer::kVoid, true, [](DR_Project) { return DR_SetDeviceSpeed(0), 0.0; }},
        {"DR_SetMediaInTest", Answer::kAny, false, [](DR_Project) { return DR_SetMediaInTest(true), 0.0; }},
        {"DR_SetToEraseMedia", Answer::kAny, false,
         [](DR_Project) { return DR_SetToEraseMedia(false), 0.0; }},
        {"DR_SetToEjectMedia", Answer::kAny, false, [](DR_Project) { return DR_SetToEjectMedia(true), 0.0; }},
        {"DR_SetSpeedOnInsert", Answer::kAny, false,
         [](DR_Project) { return DR_SetSpeedOnInsert(true), 0.0; }},
        {"DR_EjectMedia", Answer::kAny, false, [](DR_Project) { return DR_EjectMedia(), 0.0; }},
        {"DR_EraseMedia", Answer::kAny, false, [](DR_Project) { return DR_EraseMedia(nullptr); }},
        // Builds: a null folder or label fails before anything is written.
        {"DR_BuildVolume", Answer::kStatus, true,
         [](DR_Project p) { return DR_BuildVolume(p, nullptr, nullptr, 0); }},
        {"DR_BuildVolumeToDisc", Answer::kStatus, true,
         [](DR_Project p) { return DR_BuildVolumeToDisc(p, nullptr, nullptr, 0, nullptr, 0); }},
        {"DR_DirectBuildToDisc", Answer::kStatus, true,
         [](DR_Project p) { return DR_DirectBuildToDisc(p, nullptr, nullptr, 0); }},
        // Menus.
        {"DR_CreateMenu", Answer::kStatus, true,
         [none](DR_Project p) { return DR_CreateMenu(p, none, nullptr, nullptr); }},
        {"DR_DeleteMenu", Answer::kStatus, true, [](DR_Project p) { return DR_DeleteMenu(p, nullptr); }},
        {"DR_MenuCount", Answer::kValue, false, [](DR_Project p) { return DR_MenuCount(p); }},
        {"DR_GetMenu", Answer::kStatus, false, [](DR_Project p) { return DR_GetMenu(p, 0, nullptr); }},
        {"DR_GetMenuLanguageName", Answer::kStatus, true,
         [](DR_Project p) { return DR_GetMenuLanguageName(p, nullptr, nullptr); }},
        {"DR_SetMenuBackground", Answer::kStatus, true,
         [none](DR_Project p) { return DR_SetMenuBackground(p, none, nullptr); }},
        {"DR_SetMenuSubpict", Answer::kStatus, true,
         [none](DR_Project p) { return DR_SetMenuSubpict(p, none, nullptr); }},
        {"DR_SetupMotionMenu", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetupMotionMenu(p, nullptr, 1, 1, 10.0); }},
        // Menu colours.
        {"DR_SetColorPaletteEntry", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetColorPaletteEntry(p, nullptr, 0, DR_RGBColor{}); }},
        {"DR_GetColorPaletteEntry", Answer::kStatus, true,
         [](DR_Project p) { return DR_GetColorPaletteEntry(p, nullptr, 0, nullptr); }},
        {"DR_SetSubpictureColorAndContrast", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetSubpictureColorAndContrast(p, nullptr, {}, {}); }},
        {"DR_SetButtonSelectionColorAndContrast", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetButtonSelectionColorAndContrast(p, nullptr, {}, {}); }},
        {"DR_SetButtonActionColorAndContrast", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetButtonActionColorAndContrast(p, nullptr, {}, {}); }},
        // Buttons.
        {"DR_ButtonCount", Answer::kValue, true, [](DR_Project p) { return DR_ButtonCount(p, nullptr); }},
        {"DR_SetButtonAutoActivation", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetButtonAutoActivation(p, nullptr, 0, 1); }},
        {"DR_DeleteButton", Answer::kValue, true,
         [](DR_Project p) { return DR_DeleteButton(p, nullptr, 0); }},
        {"DR_AddHighLightButton", Answer::kStatus, true,
         [](DR_Project p) { return DR_AddHighLightButton(p, nullptr, 0, 0, 100, 100, nullptr); }},
        {"DR_AddTextButton", Answer::kStatus, true,
         [](DR_Project p) {
             // For the real project this row still expects -1, and there the handle is good, so
             // the null arguments have to be what makes the call fail.
             return DR_AddTextButton(p, nullptr, nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     nullptr);
         }},
        {"DR_AddImageButton", Answer::kStatus, true,
         [none](DR_Project p) { return DR_AddImageButton(p, none, 0, 0, 10, 10, nullptr, nullptr); }},
        // Button links.
        {"DR_LinkButtonToDst", Answer::kStatus, true,
         [](DR_Project p) { return DR_LinkButtonToDst(p, nullptr, 0, nullptr); }},
        {"DR_LinkButtonAndChapterPoint", Answer::kStatus, true,
         [](DR_Project p) { return DR_LinkButtonAndChapterPoint(p, nullptr, nullptr, 0, 0); }},
        {"DR_LinkThumbnailButtonAndChapterPoint", Answer::kStatus, true,
         [](DR_Project p) {
             // The row's flag is true, so this call is made six times by the sweep: with the five
             // bad handles and then with the real project, where the nulls alone must bring the
             // -1.
             return DR_LinkThumbnailButtonAndChapterPoint(p, nullptr, nullptr, 0, 0, 0, 10, 10, nullptr);
         }},
        {"DR_RemoveButtonLink", Answer::kValue, true,
         [](DR_Project p) { return DR_RemoveButtonLink(p, nullptr, 0); }},
        {"DR_GetButtonLinkTo", Answer::kStatus, true,
         [](DR_Project p) { return DR_GetButtonLinkTo(p, nullptr, 0, nullptr, nullptr); }},
        {"DR_SetHighlightedButton", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetHighlightedButton(p, nullptr, 0); }},
        // Disc settings.
        {"DR_SetAPSLevel", Answer::kStatus, true, [](DR_Project p) { return DR_SetAPSLevel(p, nullptr, 1); }},
        {"DR_SetCGMSLevel", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetCGMSLevel(p, nullptr, 1); }},
        {"DR_SetCSSEnable", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetCSSEnable(p, nullptr, 1); }},
        {"DR_SetDiscEncryption", Answer::kStatus, false,
         [](DR_Project p) { return DR_SetDiscEncryption(p, 0); }},
        {"DR_SetDiscLayer1Dir", Answer::kStatus, false,
         [](DR_Project p) { return DR_SetDiscLayer1Dir(p, 0); }},
        {"DR_SetDiscLayerCount", Answer::kStatus, false,
         [](DR_Project p) { return DR_SetDiscLayerCount(p, 1); }},
        {"DR_SetDiscSide", Answer::kStatus, false, [](DR_Project p) { return DR_SetDiscSide(p, 1); }},
        {"DR_SetDiscSideCount", Answer::kStatus, false,
         [](DR_Project p) { return DR_SetDiscSideCount(p, 1); }},
        {"DR_SetDiscRegion", Answer::kStatus, false, [](DR_Project p) { return DR_SetDiscRegion(p, 0); }},
        {"DR_SetDiscLayerBreak", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetDiscLayerBreak(p, nullptr, 1.0); }},
        // Data files.
        {"DR_ROMAdd", Answer::kValue, true, [](DR_Project p) { return DR_ROMAdd(p, nullptr, 1, nullptr); }},
        {"DR_ROMDelete", Answer::kValue, true, [](DR_Project p) { return DR_ROMDelete(p, nullptr, 1); }},
        {"DR_ROMMove", Answer::kValue, true, [](DR_Project p) { return DR_ROMMove(p, nullptr, 1, nullptr); }},
        {"DR_ROMRename", Answer::kValue, true,
         [](DR_Project p) { return DR_ROMRename(p, nullptr, nullptr, 1); }},
        {"DR_ROMEntryCount", Answer::kValue, true, [](DR_Project p) { return DR_ROMEntryCount(p, nullptr); }},
        {"DR_ROMGetEntryAttribArray", Answer::kValue, true,
         [](DR_Project p) { return DR_ROMGetEntryAttribArray(p, nullptr, nullptr); }},
        {"DR_ROMEstimate", Answer::kValue, false, [](DR_Project p) { return double(DR_ROMEstimate(p)); }},
        {"DR_ROMBuildToDisc", Answer::kStatus, true,
         [](DR_Project p) { return DR_ROMBuildToDisc(p, nullptr, nullptr, 0); }},
        // Jacket picture and size estimate.
        {"DR_SetJacketPicture", Answer::kStatus, true,
         [](DR_Project p) { return DR_SetJacketPicture(p, nullptr); }},
        {"DR_EstimateDR", Answer::kStatus, true, [](DR_Project p) { return DR_EstimateDR(p, nullptr); }},
        {"DR_LoadStyleSets", Answer::kValue, true, [](DR_Project p) { return DR_LoadStyleSets(p, nullptr); }},
        {"DR_StyleSetCount", Answer::kFrameless, false, [](DR_Project p) { return DR_StyleSetCount(p); }},
        {"DR_GetStyleSet", Answer::kValue, true, [](DR_Project p) { return DR_GetStyleSet(p, 0, nullptr); }},
        {"DR_SelectStyleSet", Answer::kValue, true,
         [](DR_Project p) { return DR_SelectStyleSet(p, nullptr); }},
        // No set is selected: the error's code.
        {"DR_StyleCount", Answer::kStatus, true, [](DR_Project p) { return DR_StyleCount(p); }},
        {"DR_GetStyle", Answer::kValue, true, [](DR_Project p) { return DR_GetStyle(p, 0, nullptr); }},
        {"DR_SelectStyle", Answer::kValue, true, [](DR_Project p) { return DR_SelectStyle(p, nullptr); }},
        {"DR_StyleSetPlayAll", Answer::kVoid, false,
         [](DR_Project p) { return DR_StyleSetPlayAll(p, 1), 0.0; }},
        {"DR_StyleGetPlayAll", Answer::kFrameless, false, [](DR_Project p) { return DR_StyleGetPlayAll(p); }},
        {"DR_StyleSetDropShadow", Answer::kVoidCoded, false,
         [](DR_Project p) { return DR_StyleSetDropShadow(p, 0), 0.0; }},
        {"DR_StyleGetDropShadow", Answer::kFrameless, false,
         [](DR_Project p) { return DR_StyleGetDropShadow(p); }},
        {"DR_StyleEnableMotionMenu", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleEnableMotionMenu(p, nullptr, 1, 1, 5.0); }},
        {"DR_StyleEnableVHSNavigation", Answer::kFrameless, false,
         [](DR_Project p) { return DR_StyleEnableVHSNavigation(p, 0); }},
        {"DR_StyleNewDR", Answer::kAny, false,
         [folder](DR_Project) {
             // A null name is "project1", made in the test's folder.
             Text base(folder);
             // As in the DR_NewDR row, the project is disposed of in the same expression, so the
             // next round can make the same default name in the same folder again.
             DR_DisposeProject(DR_StyleNewDR(nullptr, base.record, 0, 0));
             return 0.0;
         }},
        {"DR_StyleNewMenu", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleNewMenu(p, nullptr, nullptr, nullptr); }},
        {"DR_StyleSetMenuTitle", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleSetMenuTitle(p, nullptr, nullptr); }},
        {"DR_StyleLinkMovieToMenu", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleLinkMovieToMenu(p, nullptr, nullptr, nullptr, 0); }},
        {"DR_StyleSetMenuBackground", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleSetMenuBackground(p, nullptr, nullptr); }},
        {"DR_StyleTrimMovie", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleTrimMovie(p, nullptr, 0.0, 1.0); }},
        {"DR_StyleMenuCount", Answer::kValue, false, [](DR_Project p) { return DR_StyleMenuCount(p); }},
        {"DR_StyleGetMenu", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleGetMenu(p, 0, nullptr); }},
        {"DR_StyleButtonCount", Answer::kValue, false,
         [](DR_Project p) { return DR_StyleButtonCount(p, 0); }},
        {"DR_StyleSetButtonName", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleSetButtonName(p, 0, 0, nullptr); }},
        {"DR_StyleGetButtonName", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleGetButtonName(p, 0, 0, nullptr); }},
        {"DR_StyleGetButtonLinkTo", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleGetButtonLinkTo(p, 0, 0, nullptr, nullptr); }},
        {"DR_StyleCreateMovie", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleCreateMovie(p, nullptr, nullptr, nullptr, 0); }},
        {"DR_StyleSetAudio", Answer::kValue, true,
         [](DR_Project p) { return DR_StyleSetAudio(p, nullptr, nullptr); }},
    };
}

// Fixture of both tests. Rows supplies the table; the first test compares only its names with the
// export list and calls nothing from it, the second passes each row with a series of handles to
// Check, which makes the call and judges it by the row's Answer. A new export therefore needs a
// row with the right Answer and flag to satisfy both.
class ApiNullSweep : public apitest::EngineFolder {
protected:
    // The recorder rows run without a recording module; the selection goes back to its state at
    // load whatever they did, so that the recorder tests after them start from it.
    void TearDown() override {
        // This override hides the base class's TearDown from the framework, so the base clean-up
        // runs only because it is called here.
        EngineFolder::TearDown();
        // Selecting a recorder takes no project handle, so disposing of the projects would not
        // undo what the rows did to the selection. GoogleTest runs TearDown even after a failed
        // ASSERT in the test body, so this reset also happens when the sweep stops early.
        ParvaneTestForgetRecorders();
    }
    // Calls the row with the handle and checks its answer, when the input is bad for this row.
    static void Check(const Row& row, DR_Project handle, bool fails) {
        // The row is not called at all in this case, rather than called and left unchecked.
        // DR_SetDiscSide, for instance, has nothing null in its row and would change the real
        // project, which the end of the test expects to find as it was made.
        if (!fails) return;
        // Starting from -1 instead of 0 is what gives the frameless check its force: an export
        // that wrongly reset the last error to 0 would go unnoticed if it had been 0 already.
        DR_SetApplicationName(nullptr); // a known last error: -1
        // Has to be read before the row runs; the frameless case compares the last error after the
        // call with this value.
        const int32_t before = DR_GetLastError();
        // The single place where a row's call is made. A crash or a sanitizer report here belongs
        // to the row named by the caller's SCOPED_TRACE.
        const double result = row.call(handle);
        switch (row.answer) {
        case Answer::kStatus:
            // Comparing doubles for equality is sound here, as -1 and 0 convert from integers
            // without rounding.
            EXPECT_EQ(result, -1.0);
            EXPECT_EQ(DR_GetLastError(), -1);
            break;
        case Answer::kValue:
            // A failed query must not let a half-made result out: a count is 0, a yes-or-no
            // question is answered no, a duration is 0.0.
            EXPECT_EQ(result, 0.0);
            EXPECT_EQ(DR_GetLastError(), -1);
            break;
        case Answer::kVoid:
            // The last error is the only trace a failed call without a result leaves, so it is all
            // there is to check.
            EXPECT_EQ(DR_GetLastError(), -1);
            break;
        case Answer::kVoidCoded:
            // Only "not 0" is asked for, so that one Answer serves both the handles that fail with
            // -1 and the project without a document, which fails with another code.
            EXPECT_NE(DR_GetLastError(), 0);
            break;
        case Answer::kFrameless:
            EXPECT_EQ(result, 0.0);
            // With the -1 set above, this fails both for an export that clears the last error and
            // for one that stores a different code.
            EXPECT_EQ(DR_GetLastError(), before);
            break;
        // Nothing is compared, since the result may depend on the state of the engine or the
        // recorder; what counts is that the call comes back.
        case Answer::kAny:
            break;
        }
    }
};

// Keeps the table and the export list equal in both directions: an export without a row fails, and
// so does a row whose name is not in the list.
TEST_F(ApiNullSweep, TheSweepCoversEveryExport) {
    std::set<std::string> listed, swept;
    std::ifstream list(PARVANE_EXPORT_LIST);
    // Stops here if the list can't be opened; otherwise the comparison below would run against an
    // empty set and report every row as a surplus.
    ASSERT_TRUE(list.good());
    // One name per line, in any order, with blank lines skipped. Lines are not trimmed, so a name
    // followed by a space counts as a different name and makes the sets differ.
    for (std::string name; std::getline(list, name);)
        if (!name.empty()) listed.insert(name);
    // insert gives false in second when the name is already there, so two rows for one export fail
    // here with the name printed. The set comparison below could not show that, as a set drops
    // duplicates. The vector returned by Rows lives until the loop ends, which keeps the row
    // references valid.
    for (const Row& row : Rows(OnDriveC(base_))) EXPECT_TRUE(swept.insert(row.name).second) << row.name;
    // On a mismatch GoogleTest prints the sets, from which the missing or surplus name can be
    // read.
    EXPECT_EQ(swept, listed);
}

// First makes each kind of handle, then runs every row against all of them, and last checks that
// the real project and the recorder settings are unchanged. The preparations use ASSERT, because
// with a handle of the wrong kind the sweep would pass or fail for the wrong reason.
TEST_F(ApiNullSweep, NullInputFailsWithoutHarm) {
    // A project that was never made: its name is refused, so the cell holds an object without tree.
    Text folderText(OnDriveC(base_)), bad("..");
    // The name ".." is refused, yet the call still returns a handle; that combination is what this
    // case needs.
    DR_Project unmade = DR_NewDR(bad.record, folderText.record, 0, 0);
    // A null here would turn the unmade case into a second run of the plain null handle.
    ASSERT_NE(unmade, nullptr);
    // Confirms the refusal. Had the name been accepted, rows such as DR_MovieCount would succeed
    // on this handle and break the expected -1.
    ASSERT_NE(DR_GetLastError(), 0);
    Text good("sweep");
    DR_Project project = DR_NewDR(good.record, folderText.record, 0, 0);
    // The refused name left a non-zero error just before, so reading 0 now also shows that a
    // successful call clears the last error.
    ASSERT_EQ(DR_GetLastError(), 0);
    // A handle is the address of a cell that holds the project. Passing &emptyCell gives a handle
    // that is not null but whose cell is, a different case from passing nullptr itself.
    void* emptyCell = nullptr;
    // A project disposed of, and a caller's own cell that holds the address of bytes that are no
    // project: no export reads through either.
    Text goneName("gone");
    // It has to be made successfully first, so that the handle swept later is one that really was
    // in use.
    DR_Project disposed = DR_NewDR(goneName.record, folderText.record, 0, 0);
    ASSERT_EQ(DR_GetLastError(), 0);
    // The variable keeps its old value on purpose: from here on it is a stale handle, and the rows
    // must answer it like any other bad one without reading what it points to.
    DR_DisposeProject(disposed);
    // The fill is non-zero so that a mistaken read shows: eight of these bytes taken as a pointer
    // give 0xA5A5A5A5A5A5A5A5, not a null that a simple test would catch. The vector is not
    // resized afterwards, so the address in foreignCell stays good to the end.
    std::vector<unsigned char> notAProject(4096, 0xA5);
    void* foreignCell = notAProject.data();
    // Rows on the outside, handles on the inside: a row meets all its handles before the next row
    // starts. Whatever a row changes in the engine must thus be harmless to its own repeats as
    // well as to the rows after it.
    for (const Row& row : Rows(OnDriveC(base_))) {
        // The expectations sit in Check and would all report the same few lines; the trace adds
        // the export's name to each failure. It does not tell which of the handles was in use.
        SCOPED_TRACE(row.name);
        Check(row, nullptr, true);
        Check(row, &emptyCell, true);
        Check(row, unmade, true);
        Check(row, disposed, true);
        Check(row, &foreignCell, true);
        // The real project comes last and only where the null arguments themselves must fail.
        // DR_SaveAsDR is called with it, DR_SaveDR is not, as that would simply succeed.
        Check(row, project, row.failsWithProject);
    }
    // Disposing of them again, or of the caller's own cell, frees nothing that is not the library's.
    DR_DisposeProject(disposed);
    // The bytes belong to the vector, which frees them itself when the test ends; a free by the
    // library here would make that a double free.
    DR_DisposeProject(&foreignCell);
    DR_DisposeProject(&emptyCell);
    // The cell must still hold the caller's address, so disposing may not even set a foreign cell
    // to null.
    EXPECT_EQ(foreignCell, notAProject.data());
    // The real project came through whole.
    EXPECT_EQ(DR_SaveDR(project), 0);
    // No row may have left a movie behind in the project, although DR_CreateMovie and
    // DR_StyleCreateMovie were both called with it.
    EXPECT_EQ(DR_MovieCount(project), 0);
    // Needed beside the count above: DR_MovieCount also answers 0 when it fails, and only a last
    // error of 0 shows that this 0 is a real count.
    EXPECT_EQ(DR_GetLastError(), 0);
    // Nothing was selected, and the recording choices kept their defaults.
    EXPECT_EQ(DR_GetCurSelectedDeviceID(), -1);
    // The sweep passed 0 to DR_SetNumOfDiscCopies several times, and the number must still read 1.
    EXPECT_EQ(DR_GetNumOfDiscCopies(), 1);
    DR_DisposeProject(project);
    // A refused creation still hands the caller a handle, so it is disposed of like the real one.
    DR_DisposeProject(unmade);
}

} // namespace
