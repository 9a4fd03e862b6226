/* A C program that drives the engine's whole authoring road through its C interface alone, as an
   outside caller does: a clip and a still ffmpeg makes are added to a new project; the clip becomes a
   movie of two chapters with its audio; the still becomes a menu with a highlight button linked to the
   movie, a text button linked to its second chapter and a thumbnail button of its first; the menu is
   the first play; a data file goes into a folder of the disc's data files; the project is estimated
   and built into a volume folder, which holds the data file in its folder beside VIDEO_TS. lsdvd must list
   one title of two chapters, dvdunauthor must read the menu's three buttons (one of them to the second
   chapter) and ffmpeg must decode the menu's VOB. Exits 0 when every step succeeded; otherwise prints the
   failing step and the engine's error. */
#define _DEFAULT_SOURCE
#include "dvd/tests_alone/RoadSupport.h"

/* Adds the media file, fills info with its entry and answers its stream count. */
static uint32_t MenuRoadAdd(DR_Project project, const char* host, DR_MediaFileInfo* info) {
    DR_String* path = RoadPath(host);
    memset(info, 0, sizeof *info);
    if (DR_AddMediaFile(project, path, info, NULL, 0) != 0) RoadFail("DR_AddMediaFile");
    DR_FreeString(path);
    return info->streamCount;
}

static DR_MediaStream MenuRoadStream(const DR_MediaFileInfo* info, uint32_t index) {
    DR_MediaStream stream;
    memset(&stream, 0, sizeof stream);
    memcpy(stream.name, info->name, sizeof stream.name);
    stream.stream = info->firstStream + index;
    return stream;
}

int main(void) {
    gRoadName = "menu road";
    RoadMakeFolder("/tmp/corvane-menu-road-XXXXXX");
    /* Paths in the scratch folder: its path and a short name each. */
    char clip[kRoadPathBytes + 16], still[kRoadPathBytes + 16], notes[kRoadPathBytes + 16],
        out[kRoadPathBytes + 16];
    char command[4 * kRoadPathBytes];
    snprintf(clip, sizeof clip, "%s/clip.mpg", gRoadFolder);
    snprintf(still, sizeof still, "%s/still.bmp", gRoadFolder);
    snprintf(notes, sizeof notes, "%s/notes.txt", gRoadFolder);
    snprintf(out, sizeof out, "%s/out", gRoadFolder);
    snprintf(
        command, sizeof command,
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=sample_rate=48000 -t 4 -threads 1 -target ntsc-dvd -aspect 4:3 -slices 1 -bitexact '%s' && "
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x480 -frames:v 1 -threads 1 '%s'",
        clip, still);
    if (system(command) != 0) RoadFail("ffmpeg (scripts/packages.txt)");
    FILE* file = fopen(notes, "w");
    if (file == NULL || fputs("disc notes\n", file) < 0 || fclose(file) != 0) RoadFail("the data file");

    if (DR_Initialize() != 0) RoadFail("DR_Initialize");
    DR_String* name = RoadText("menuroad");
    DR_String* base = RoadPath(gRoadFolder);
    DR_Project project = DR_NewDR(name, base, 1, 0);
    if (project == NULL || DR_GetLastError() != 0) RoadFail("DR_NewDR");

    /* The movie: video, two chapters, audio. */
    DR_MediaFileInfo clipInfo, stillInfo;
    if (MenuRoadAdd(project, clip, &clipInfo) != 2) RoadFail("the clip's two streams");
    DR_MediaStream video = MenuRoadStream(&clipInfo, 0), audio = MenuRoadStream(&clipInfo, 1);
    if (!DR_IsVideo(project, video)) {
        video = MenuRoadStream(&clipInfo, 1);
        audio = MenuRoadStream(&clipInfo, 0);
    }
    char movie[DR_MOVIE_NAME_SIZE];
    if (DR_CreateMovie(project, video, movie, NULL, 0) != 0) RoadFail("DR_CreateMovie");
    const double chapters[] = {2.0};
    if (DR_SetChapterPoints(project, movie, chapters, 1) != 0) RoadFail("DR_SetChapterPoints");
    if (DR_AddAudio(project, audio, movie, 0) != 0) RoadFail("DR_AddAudio");

    /* The menu of the still: three buttons, each linked. */
    if (MenuRoadAdd(project, still, &stillInfo) != 1) RoadFail("the still's one stream");
    char menu[DR_MENU_NAME_SIZE];
    if (DR_CreateMenu(project, MenuRoadStream(&stillInfo, 0), NULL, menu) != 0) RoadFail("DR_CreateMenu");
    int32_t play = -1, second = -1, thumbnail = -1;
    if (DR_AddHighLightButton(project, menu, 100, 100, 300, 150, &play) != 0 || play != 0)
        RoadFail("DR_AddHighLightButton");
    if (DR_LinkButtonToDst(project, menu, play, movie) != 0) RoadFail("DR_LinkButtonToDst");
    DR_String* label = RoadText("Chapter 2");
    DR_String* face = RoadText("Arial");
    if (DR_AddTextButton(project, menu, label, 0, 0, face, 24, 0, 100, 200, 0, 0, 0, 9, 0, 0, 0, &second) !=
            0 ||
        second != 1)
        RoadFail("DR_AddTextButton");
    if (DR_LinkButtonAndChapterPoint(project, menu, movie, second, 1) != 0)
        RoadFail("DR_LinkButtonAndChapterPoint");
    if (DR_LinkThumbnailButtonAndChapterPoint(project, menu, movie, 0, 400, 100, 551, 213, &thumbnail) != 0 ||
        thumbnail != 2)
        RoadFail("DR_LinkThumbnailButtonAndChapterPoint");
    if (DR_ButtonCount(project, menu) != 3) RoadFail("DR_ButtonCount");
    char target[DR_MENU_NAME_SIZE];
    int32_t chapter = -1;
    if (DR_GetButtonLinkTo(project, menu, second, target, &chapter) != 0 || strcmp(target, movie) != 0 ||
        chapter != 1)
        RoadFail("DR_GetButtonLinkTo");
    if (DR_SetFirstPlay(project, menu) != 0) RoadFail("DR_SetFirstPlay");

    /* The data file, in a folder of the disc's data files. */
    DR_String* notesPath = RoadPath(notes);
    DR_String* docs = RoadText("\\Docs");
    if (!DR_ROMAdd(project, &notesPath, 1, docs) || DR_ROMEntryCount(project, docs) != 1)
        RoadFail("DR_ROMAdd");
    if (DR_ROMEstimate(project) != 11u) RoadFail("DR_ROMEstimate");
    uint64_t estimate = 0;
    if (DR_EstimateDR(project, &estimate) != 0 || estimate <= 11u || (estimate - 11u) % 2048u != 0)
        RoadFail("DR_EstimateDR");

    DR_String* volume = RoadPath(out);
    if (DR_BuildVolume(project, volume, NULL, 0) != 0) RoadFail("DR_BuildVolume");

    char ifo[kRoadPathBytes];
    RoadVolumeFolder(out, ifo, sizeof ifo);
    snprintf(command, sizeof command, "cmp '%s/Docs/notes.txt' '%s' && echo same", ifo, notes);
    RoadExpect(command, "same", "the data file in its folder beside VIDEO_TS");
    RoadExpectOneTitleOfTwoChapters(ifo);
    snprintf(command, sizeof command,
             "cd '%s' && mkdir -p unauthored && cd unauthored && dvdunauthor '%s' >/dev/null 2>&1 && "
             "grep -c '<button name=' dvdauthor.xml",
             gRoadFolder, ifo);
    RoadExpect(command, "3", "dvdunauthor: the menu's three buttons");
    snprintf(command, sizeof command, "grep -c 'jump title 1 chapter 2;' '%s/unauthored/dvdauthor.xml'",
             gRoadFolder);
    RoadExpect(command, "1", "dvdunauthor: one button to the second chapter");
    snprintf(command, sizeof command,
             "ffmpeg -nostdin -v error -threads 1 -i '%s/VIDEO_TS/VIDEO_TS.VOB' -f null - 2>&1 | wc -l", ifo);
    RoadExpect(command, "0", "ffmpeg: the menu's VOB decodes");

    DR_FreeString(volume);
    DR_FreeString(docs);
    DR_FreeString(notesPath);
    DR_FreeString(face);
    DR_FreeString(label);
    DR_FreeString(base);
    DR_FreeString(name);
    return RoadFinish(project, "a menu of three linked buttons before one title of two chapters");
}
