/* A C program that drives the engine's movie road through its C interface alone, as an outside caller
   does: a clip ffmpeg makes is added to a new project, made a movie with a chapter, its audio and a
   first play, and built into a volume folder, which lsdvd must list as one title of two chapters.
   Exits 0 when every step succeeded; otherwise prints the failing step and the engine's error. */
#define _DEFAULT_SOURCE
#include "dvd/tests_alone/RoadSupport.h"

int main(void) {
    gRoadName = "movie road";
    RoadMakeFolder("/tmp/corvane-movie-road-XXXXXX");
    /* Paths in the scratch folder: its path and a short name each. */
    char clip[kRoadPathBytes + 16], out[kRoadPathBytes + 16], command[4 * kRoadPathBytes];
    snprintf(clip, sizeof clip, "%s/clip.mpg", gRoadFolder);
    snprintf(out, sizeof out, "%s/out", gRoadFolder);
    snprintf(command, sizeof command,
             "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
             "sine=sample_rate=48000 -t 4 -threads 1 -target ntsc-dvd -aspect 4:3 -slices 1 -bitexact '%s'",
             clip);
    if (system(command) != 0) RoadFail("ffmpeg (scripts/packages.txt)");

    if (DR_Initialize() != 0) RoadFail("DR_Initialize");
    DR_String* name = RoadText("road");
    DR_String* base = RoadPath(gRoadFolder);
    DR_Project project = DR_NewDR(name, base, 1, 0);
    if (project == NULL || DR_GetLastError() != 0) RoadFail("DR_NewDR");

    DR_String* path = RoadPath(clip);
    DR_MediaFileInfo info;
    memset(&info, 0, sizeof info);
    if (DR_AddMediaFile(project, path, &info, NULL, 0) != 0 || info.streamCount != 2)
        RoadFail("DR_AddMediaFile");
    DR_MediaStream video, audio;
    memset(&video, 0, sizeof video);
    memset(&audio, 0, sizeof audio);
    for (uint32_t index = 0; index < 2; ++index) {
        DR_MediaStream stream;
        memset(&stream, 0, sizeof stream);
        memcpy(stream.name, info.name, sizeof stream.name);
        stream.stream = index;
        if (DR_IsVideo(project, stream))
            video = stream;
        else
            audio = stream;
    }
    char movie[DR_MOVIE_NAME_SIZE];
    if (DR_CreateMovie(project, video, movie, NULL, 0) != 0) RoadFail("DR_CreateMovie");
    const double chapters[] = {2.0};
    if (DR_SetChapterPoints(project, movie, chapters, 1) != 0) RoadFail("DR_SetChapterPoints");
    if (DR_ChapterCount(project, movie) != 2) RoadFail("DR_ChapterCount");
    if (DR_AddAudio(project, audio, movie, 0) != 0) RoadFail("DR_AddAudio");
    if (DR_SetFirstPlay(project, movie) != 0) RoadFail("DR_SetFirstPlay");
    DR_String* volume = RoadPath(out);
    if (DR_BuildVolume(project, volume, NULL, 0) != 0) RoadFail("DR_BuildVolume");

    char ifo[kRoadPathBytes];
    RoadVolumeFolder(out, ifo, sizeof ifo);
    RoadExpectOneTitleOfTwoChapters(ifo);

    DR_FreeString(volume);
    DR_FreeString(path);
    DR_FreeString(base);
    DR_FreeString(name);
    return RoadFinish(project, "one title of two chapters");
}
