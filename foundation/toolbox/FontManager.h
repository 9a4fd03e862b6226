// The Font Manager: Toolbox font numbers mapped to face names, each face keeping the GDI fonts made
// for its (size, style) pairs, locked while in use. Results are the font routines' codes: 0 done,
// 1 no memory, 3 bad parameter, 4 unlocking an unlocked font, 5 face name too long, 6 bad font number,
// 7 the font cannot be made, 8 a locked font at shut-down. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/gdi/GdiFonts.h"

// One GDI font of a face. Entries stay where they are until EMUL_ShutdownFonts.
struct FontEntry {
    gdi::HFONT font;
    int16_t size;
    int16_t style; // bold 1, italic 2, underline 4 (other bits kept)
    int16_t locks;
};

// Numbers 0 and 1: "TqvJMLg"; 2-9, 11, 12 and 20-24: one family with an empty face (the system's
// default); the other slots empty. The fonts of an earlier start-up are deleted.
ELVAST_C OSErr InitFonts();
// Unlocks the small and application fonts, deletes every font and family; the first error (8 for a locked
// font) stops it.
ELVAST_C int32_t EMUL_ShutdownFonts();
// The first family of exactly that name, else a new one in the first empty slot (the table grows by
// 25). An empty name leaves number alone.
ELVAST_C int32_t GetFNum(const uint8_t* name, int16_t* number);
ELVAST_C int16_t FMGetFontFamilyFromName(const uint8_t* name);
// Empty for an empty slot or a number beyond the table.
ELVAST_C void GetFontName(int16_t number, uint8_t* name);
ELVAST_C int16_t GetDefFontSize(); // the current port's text size
ELVAST_C int16_t GetSysFont();     // the current port's text font
ELVAST_C void SetFractEnable(Boolean enable);
// The cached entry for (face or number, size, style), made when missing: height -size, bold, italic
// and underline from the style, "Helvetica" in the Swiss family with the ANSI set.
ELVAST_C int32_t EMUL_GetHFntFromFacename(const char* face, int16_t size, int16_t style, FontEntry** entry);
ELVAST_C int32_t EMUL_GetHFntFromFNum(int16_t number, int16_t size, int16_t style, FontEntry** entry);
ELVAST_C int32_t EMUL_LockHFnt(FontEntry* entry, gdi::HFONT* font);
ELVAST_C int32_t EMUL_UnlockHFnt(FontEntry* entry);
ELVAST_C void EMUL_SetAppFont(int16_t number, int16_t size, int16_t style);
ELVAST_C void EMUL_SetSmallFont(int16_t number, int16_t size, int16_t style);
// The small font, made and locked on first use.
ELVAST_C int32_t EMUL_GetSmallHFnt(gdi::HFONT* font);

// DBCS-safe mode: the display's first TrueType family with a Shift-JIS or Hangul set (small interface
// size 10) or a GB2312 or Big5 set (12; faces beginning with "@" skipped, a later non-TrueType match
// winning over an earlier one) becomes the face of every font made from then on, weight normal and no
// style; sizes 9, 10 and 12 become the small, medium (12) and large (14) interface sizes, which the
// profile's "SmallInterfaceFontSize", "MediumInterfaceFontSize" and "LargeInterfaceFontSize" replace.
// The profile's "InterfaceFontName" names the face when set, and is written with the found one
// otherwise. Family 0 takes the face's name and its fonts are made again (new entries; the old ones
// keep no font). Without such a family nothing changes.
ELVAST_C void EMUL_SetDBCSSafeModeFonts();

namespace elvast::toolbox {

// The application font (EMUL_SetAppFont's triple) for control captions, made and locked on first use
// like the small font; 0 or the Font Manager's code.
int32_t ApplicationFont(gdi::HFONT* font);
// Tests only: fonts are made of their families' faces again.
void LeaveDbcsSafeModeForTesting();

} // namespace elvast::toolbox
