// QuickTime stand-in: graphics importers for still pictures. Targa files are decoded by FFmpeg's
// decoder; layered Dapplor files give their merged composite picture; any other file (Macintosh PICT
// files among them) has no importer here.
#pragma once

#include "outside/quicktime/Movies.h"

#include <cstdint>

namespace qt {

// No importer reads the file.
inline constexpr OSErr cantFindHandler = -2003;

struct GraphicsImporterRecord;
using GraphicsImportComponent = GraphicsImporterRecord*;

// An importer for the file, its picture decoded at once: Targa by the name's extension ".tga"
// (any case), Dapplor by the signature '3QTW'. fnfErr for a missing file, cantFindHandler for other
// files, badImageDescription for a corrupt, truncated or (beyond 2^26 pixels or 32767 pixels a side)
// too large picture, checked before its pixels are allocated. The caller closes it with CloseComponent.
OSErr GetGraphicsImporterForFile(const FSSpec* file, GraphicsImportComponent* importer);
// The picture's description: cType 'tga ' or '3QTW'.
OSErr GraphicsImportGetImageDescription(GraphicsImportComponent importer, ImageDescription* description);
// Where GraphicsImportDraw draws: a '24BG' or 'BGRA' buffer, the picture scaled into `bounds`
// (default: the buffer's whole area) and clipped to the buffer.
OSErr GraphicsImportSetGWorld(GraphicsImportComponent importer, GWorldPtr world);
OSErr GraphicsImportSetBoundsRect(GraphicsImportComponent importer, const Rect* bounds);
// The bounds set, else the picture's own (0, 0, height, width).
OSErr GraphicsImportGetBoundsRect(GraphicsImportComponent importer, Rect* bounds);
// Reads another file's picture into the importer (as GetGraphicsImporterForFile reads it; on an error
// the importer keeps its picture), its bounds back to the new picture's own.
OSErr GraphicsImportSetDataFile(GraphicsImportComponent importer, const FSSpec* file);
// paramErr without a buffer or with empty bounds.
OSErr GraphicsImportDraw(GraphicsImportComponent importer);
void CloseComponent(GraphicsImportComponent importer);

} // namespace qt
