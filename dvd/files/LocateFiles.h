// The process-wide list of folders where the user located files, and the shut-down of the file layer.
#pragma once

class FileSpec;

// The list holds specs in the order added; a spec of a file stands for the folder that holds it.
// Every file the user picks in a locate dialog is added (duplicates stay), so that later
// references whose files moved the same way are found without asking again. No lock: used from
// the thread that resolves references.
void AddSearchFolder(const FileSpec& spec);
void ClearSearchFolders();

// Ends the engine's file layer: forgets the host program's spec, empties the search-folder list,
// deletes the installed locate chooser (SetLocateChooser) and has the local file-system server
// drop its cached volumes. Call it once no reference is being resolved.
void ShutdownFileSystem();
