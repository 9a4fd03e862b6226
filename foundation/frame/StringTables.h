// String tables: built-in English defaults replaced entry by entry from a localised 'LStr' resource
// (a big-endian 16-bit count, then NUL-ended strings), alternative texts chosen by a replacement tag,
// double-byte-safe rewriting of defaults, and balls of strings (a self-contained table in one handle).
#pragma once

#include "foundation/frame/Export.h"

struct STR_Table {
    int16_t count;
    int16_t replaced;     // entries that are replacement entries
    const char** strings; // count string pointers
    Handle flags;         // count bytes, 1 for a replacement entry; null until the first one
};

// Marks the end of a default array.
#define STR_END_OF_DEFAULTS (reinterpret_cast<const char*>(-1))

// One package to fill; an array of them ends with a null table.
struct STR_PackageDescriptor {
    int32_t package; // 'LStr' resource ID package + 1000; 0: none
    STR_Table* table;
    const char** defaults;
};

// Writes a generated 'LStr' resource; returns an error number.
typedef int32_t (*STR_GenerationWriter)(void* reference, Handle resource, int32_t resourceId,
                                        const char* name);

ELVAST_C int32_t STRp_BirthStrTab(STR_PackageDescriptor* descriptors);
// "[?]" for an index outside the table.
ELVAST_C const char* STRp_Lookup(const STR_Table* table, int16_t index);
ELVAST_C int32_t STRp_ForgotInit(int32_t package);
ELVAST_C int32_t STRp_Death();
ELVAST_C int32_t STR_UseReplacementTag(const char* tag);
ELVAST_C int32_t STR_IsDBCSafeMode(Boolean* flag);
ELVAST_C int32_t STR_MakeDBCSSafeStr(const char* text, int32_t size, char* out, Boolean* changed);
ELVAST_C int32_t STR_CleanTo7BitOnly(const char* text, char substitute, int32_t size, char* out,
                                     Boolean* changed);
ELVAST_C int32_t STR_NewBall(const char** defaults, int32_t resourceId, const char* name,
                             Boolean copyDefaults, Handle* ball);
ELVAST_C const char* STR_BallStringLookup(Handle ball, int16_t index);
ELVAST_C int32_t STR_DisposeBall(Handle ball);
ELVAST_C int32_t STR_SetQuesselGeneration(STR_GenerationWriter writer, void* reference);
ELVAST_C int32_t STR_ConvertStrTab2Resource(const STR_Table* table, int32_t resourceId, const char* name,
                                            STR_GenerationWriter writer, void* reference);
