/* A C program that drives the engine's movie road through its C interface alone, as an outside caller
   does: a clip ffmpeg makes is added to a new project, made a movie with a chapter, its audio and a
   first play, and built into a volume folder, which lsdvd must list as one title of two chapters.
   Exits 0 when every step succeeded; otherwise prints the failing step and the engine's error. */
#define _DEFAULT_SOURCE
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dvd/api/DravelAPI.h"

enum { kRoadPathBytes = 1024 };

static char gRoadFolder[kRoadPathBytes];

/* Prints the step and the engine's last error, removes the folder and ends the program. */
static void RoadFail(const char* step) {
    DR_String* text = DR_NewString(0, 1024);
    const int32_t code = DR_GetLastErrorMessage(text);
    fprintf(stderr, "movie road: %s failed: %d %s\n", step, (int)code, text ? (const char*)text->data : "");
    DR_FreeString(text);
    DR_Deinitialize();
    if (gRoadFolder[0] != '\0') {
        char command[kRoadPathBytes + 16];
        snprintf(command, sizeof command, "rm -rf '%s'", gRoadFolder);
        if (system(command) != 0) fprintf(stderr, "movie road: %s was not removed\n", gRoadFolder);
    }
    exit(1);
}

/* A kind-0 record holding the host path as the engine's path on drive C: (the host's root). */
static DR_String* RoadPath(const char* host) {
    const size_t length = strlen(host) + 2;
    DR_String* record = DR_NewString(0, (int32_t)length);
    if (record == NULL) RoadFail("DR_NewString");
    char* data = (char*)record->data;
    data[0] = 'C';
    data[1] = ':';
    for (size_t i = 0; host[i] != '\0'; ++i) data[i + 2] = host[i] == '/' ? '\\' : host[i];
    return record;
}

static DR_String* RoadText(const char* text) {
    DR_String* record = DR_NewString(0, (int32_t)strlen(text));
    if (record == NULL) RoadFail("DR_NewString");
    memcpy(record->data, text, strlen(text));
    return record;
}

/* The first line a shell command prints, without its line end; false when it prints nothing. */
static bool RoadFirstLine(const char* command, char* line, size_t size) {
    FILE* pipe = popen(command, "r");
    if (pipe == NULL) return false;
    const bool got = fgets(line, (int)size, pipe) != NULL;
    while (got && fgetc(pipe) != EOF) {
    }
    pclose(pipe);
    if (got) line[strcspn(line, "\n")] = '\0';
    return got;
}

int main(void) {
    strcpy(gRoadFolder, "/tmp/corvane-movie-road-XXXXXX");
    if (mkdtemp(gRoadFolder) == NULL) {
        gRoadFolder[0] = '\0';
        RoadFail("mkdtemp");
    }
    char clip[kRoadPathBytes], out[kRoadPathBytes], command[4 * kRoadPathBytes];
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
    snprintf(command, sizeof command, "find '%s' -name VIDEO_TS.IFO", out);
    if (!RoadFirstLine(command, ifo, sizeof ifo)) RoadFail("the volume's VIDEO_TS.IFO");
    char* cut = strstr(ifo, "/VIDEO_TS/VIDEO_TS.IFO");
    if (cut == NULL) RoadFail("the volume's folder");
    *cut = '\0';
    char listed[kRoadPathBytes];
    snprintf(command, sizeof command, "lsdvd -c '%s' 2>/dev/null | grep -c '^Title: '", ifo);
    if (!RoadFirstLine(command, listed, sizeof listed) || strcmp(listed, "1") != 0)
        RoadFail("lsdvd: one title");
    snprintf(command, sizeof command, "lsdvd '%s' 2>/dev/null | grep -c 'Chapters: 02'", ifo);
    if (!RoadFirstLine(command, listed, sizeof listed) || strcmp(listed, "1") != 0)
        RoadFail("lsdvd: two chapters");

    DR_FreeString(volume);
    DR_FreeString(path);
    DR_FreeString(base);
    DR_FreeString(name);
    if (DR_EmptyTemporaryDir(project) != 0) RoadFail("DR_EmptyTemporaryDir");
    DR_DisposeProject(project);
    if (DR_Deinitialize() != 0) RoadFail("DR_Deinitialize");
    snprintf(command, sizeof command, "rm -rf '%s'", gRoadFolder);
    if (system(command) != 0) return 1;
    puts("movie road: one title of two chapters");
    return 0;
}
