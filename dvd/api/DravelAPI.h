/* The engine's public C interface: the records and callback types that cross it. */
#ifndef DRAVEL_API_H
#define DRAVEL_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A text record of the interface. Records are made and freed only by the engine (the caller owns
   one it was given and frees it through the engine). `data` points at a zero-filled buffer of
   length + 1 units; the unit width follows `kind`: 0 = 8-bit units in the ANSI code page,
   2 = 16-bit UTF-16 units, 3 = 32-bit units, any other value 8-bit units. */
typedef struct DR_String {
    void* data;
    uint32_t length; /* units of text, not counting the terminating zero unit */
    int32_t kind;
} DR_String;

/* The caller's progress function: the fraction done (0.0 to 1.0) and the caller's user value
   passed back unchanged. Only the low byte of the answer counts: non-zero cancels the operation.
   (A function declared to answer one byte leaves the rest of the register undefined, so the engine
   never reads more than that byte.) */
typedef int32_t (*DR_ProgressCallback)(float fraction, uint32_t userValue);

/* The caller's erase progress function: the percentage done (0 to 100). An answer of 0 cancels
   the erase; any other value lets it go on. */
typedef int32_t (*DR_EraseCallback)(int32_t percent);

/* Engine start and end, for callers that load the engine library by name and find these exports
   with GetProcAddress. DR_Initialize starts the engine and answers 0 on success; DR_Deinitialize
   shuts it down; DR_SetApplicationName keeps the caller's name (read, not kept, by the engine) in
   its image options. */
int32_t DR_Initialize(void);
void DR_Deinitialize(void);
void DR_SetApplicationName(DR_String name);
/* Copies the last error text into message->data (8-bit or UTF-16 by message->kind, cut to
   message->length - 1 units and terminated) and stores the text's full length in message->length. */
void DR_GetLastErrorMessage(DR_String* message);

#ifdef __cplusplus
}
#endif

#endif /* DRAVEL_API_H */
