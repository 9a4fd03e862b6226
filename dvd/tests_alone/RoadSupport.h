/* What the C programs that drive the engine's roads through its C interface share: the scratch folder,
   the failure report, text and path records, and the first line a shell command prints. Each program
   includes it once and names itself in gRoadName. */
#ifndef CORVANE_ROAD_SUPPORT_H
#define CORVANE_ROAD_SUPPORT_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dvd/api/DravelAPI.h"

enum { kRoadPathBytes = 1024 };

/* The program's name in its messages, and its scratch folder ("" before it is made). */
static const char* gRoadName = "road";
static char gRoadFolder[kRoadPathBytes];

/* Prints the step and the engine's last error, removes the folder and ends the program. */
static inline void RoadFail(const char* step) {
    DR_String* text = DR_NewString(0, 1024);
    const int32_t code = DR_GetLastErrorMessage(text);
    fprintf(stderr, "%s: %s failed: %d %s\n", gRoadName, step, (int)code,
            text ? (const char*)text->data : "");
    DR_FreeString(text);
    DR_Deinitialize();
    if (gRoadFolder[0] != '\0') {
        char command[kRoadPathBytes + 16];
        snprintf(command, sizeof command, "rm -rf '%s'", gRoadFolder);
        if (system(command) != 0) fprintf(stderr, "%s: %s was not removed\n", gRoadName, gRoadFolder);
    }
    exit(1);
}

/* Makes the scratch folder from the mkdtemp pattern. */
static inline void RoadMakeFolder(const char* pattern) {
    snprintf(gRoadFolder, sizeof gRoadFolder, "%s", pattern);
    if (mkdtemp(gRoadFolder) == NULL) {
        gRoadFolder[0] = '\0';
        RoadFail("mkdtemp");
    }
}

/* A kind-0 record holding the text. */
static inline DR_String* RoadText(const char* text) {
    DR_String* record = DR_NewString(0, (int32_t)strlen(text));
    if (record == NULL) RoadFail("DR_NewString");
    memcpy(record->data, text, strlen(text));
    return record;
}

/* A kind-0 record holding the host path as the engine's path on drive C: (the host's root). */
static inline DR_String* RoadPath(const char* host) {
    char path[kRoadPathBytes + 2];
    snprintf(path, sizeof path, "C:%s", host);
    for (char* c = path; *c != '\0'; ++c)
        if (*c == '/') *c = '\\';
    return RoadText(path);
}

/* The first line a shell command prints, without its line end; false when it prints nothing. */
static inline bool RoadFirstLine(const char* command, char* line, size_t size) {
    line[0] = '\0';
    FILE* pipe = popen(command, "r");
    if (pipe == NULL) return false;
    const bool got = fgets(line, (int)size, pipe) != NULL;
    while (got && fgetc(pipe) != EOF) {
    }
    pclose(pipe);
    if (got) line[strcspn(line, "\n")] = '\0';
    return got;
}

/* Runs the shell command; its first line must be `expected`, else the step fails. */
static inline void RoadExpect(const char* command, const char* expected, const char* step) {
    char line[kRoadPathBytes];
    if (!RoadFirstLine(command, line, sizeof line) || strcmp(line, expected) != 0) {
        fprintf(stderr, "%s: %s printed \"%s\", not \"%s\"\n", gRoadName, command, line, expected);
        RoadFail(step);
    }
}

/* The folder of the volume built below `out` (the one holding VIDEO_TS), into `volume`. */
static inline void RoadVolumeFolder(const char* out, char* volume, size_t size) {
    char command[2 * kRoadPathBytes];
    snprintf(command, sizeof command, "find '%s' -name VIDEO_TS.IFO", out);
    if (!RoadFirstLine(command, volume, size)) RoadFail("the volume's VIDEO_TS.IFO");
    char* cut = strstr(volume, "/VIDEO_TS/VIDEO_TS.IFO");
    if (cut == NULL) RoadFail("the volume's folder");
    *cut = '\0';
}

/* Removes the scratch folder; false when that failed. */
static inline bool RoadRemoveFolder(void) {
    char command[kRoadPathBytes + 16];
    snprintf(command, sizeof command, "rm -rf '%s'", gRoadFolder);
    return system(command) == 0;
}

/* lsdvd must list the volume folder as one title of two chapters. */
static inline void RoadExpectOneTitleOfTwoChapters(const char* volume) {
    char command[2 * kRoadPathBytes];
    snprintf(command, sizeof command, "lsdvd -c '%s' 2>/dev/null | grep -c '^Title: '", volume);
    RoadExpect(command, "1", "lsdvd: one title");
    snprintf(command, sizeof command, "lsdvd '%s' 2>/dev/null | grep -c 'Chapters: 02'", volume);
    RoadExpect(command, "1", "lsdvd: two chapters");
}

/* Empties the project's temporary folder, disposes of the project, stops the engine, removes the
   scratch folder and prints the message; answers the program's exit status. */
static inline int RoadFinish(DR_Project project, const char* message) {
    if (DR_EmptyTemporaryDir(project) != 0) RoadFail("DR_EmptyTemporaryDir");
    DR_DisposeProject(project);
    if (DR_Deinitialize() != 0) RoadFail("DR_Deinitialize");
    if (!RoadRemoveFolder()) return 1;
    printf("%s: %s\n", gRoadName, message);
    return 0;
}

#endif
