// The default menu of an (S)VCD project that has none: a black picture with one small button per
// title, made by the engine for the (S)VCD formatter.
#pragma once

class DREditor;

// Writes a black 720 x 480 (NTSC) or 576 24-bit picture as "defaultvcdmenu.bmp" into the project's
// "Sources\Video" folder (made with its parents when missing), imports it through the decoder set
// and makes a menu of it placed first; every title chain with video, in project order, gets a 32 x 32
// button from (16, 16) on, rows of 18 buttons 36 pixels apart, as long as a row fits above the last
// 32 lines and up to the 36 buttons a menu holds (kMenuMostButtons: the titles after the 36th get no
// button and stay tracks of the disc), linked to the title's first entry point; the menu is then
// compiled and the project's (S)VCD settings say "HasDefaultMenu". An import that yields nothing ends
// it without a menu. File, import, menu and compile errors pass through.
void BuildDefaultVCDMenu(DREditor& root);
