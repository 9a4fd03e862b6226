// Test and benchmark helper: a project read from tree text whose media session files get stream
// records that name media files, for the motion-menu source and render tests.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/TreeCache.h"

namespace motionsource {

// Link commands of a highlight layer: one link (kind 3) to the chain and its entry point.
inline std::string Link(const std::string& pgc, const std::string& entryPoint) {
    return "HLILayer = { Commands = [ Go = { components = { commandType = 3; specificCommand = 2147483647; "
           "mainDestination = \"" +
           pgc + "\"; subDestination = \"" + entryPoint + "\"; }; } ]; };";
}

// A menu item with its bounds (fractions of the frame: left, top, right, bottom) and more fields.
inline std::string Item(const std::string& name, double left, double top, double right, double bottom,
                        const std::string& rest) {
    return name + " = { Bounds = { Left = " + std::to_string(left) + "; Top = " + std::to_string(top) +
           "; Right = " + std::to_string(right) + "; Bottom = " + std::to_string(bottom) + "; }; " + rest +
           " }";
}

// A moving thumbnail over the whole item, starting `streamPos` seconds into its stream.
inline std::string MovingThumb(double streamPos, bool userEdited = false) {
    return "ThumbLayer = { On = true; IsMotion = true; ThumbRect = { Right = 1.0; Bottom = 1.0; }; StreamPos "
           "= " +
           std::to_string(streamPos) + "; UserEditedSreamPos = " + (userEdited ? "true" : "false") + "; }; ";
}

// A moving image layer over the whole item showing stream `id` of the session file.
inline std::string MovingImage(const std::string& sessionFile, uint32_t id) {
    return "ImageLayer = { On = true; IsMotion = true; SubRect = { Right = 1.0; Bottom = 1.0; }; Stream = { "
           "SFRef = \"" +
           sessionFile + "\"; StreamID = " + std::to_string(id) + "; }; }; ";
}

// A chain whose video track holds one segment of stream `id` of the session file, played from
// `start` for `play` seconds of the chain, starting `esStart` seconds into the stream.
inline std::string Chain(const std::string& name, const std::string& sessionFile, uint32_t id, double start,
                         double play, double esStart, const std::string& rest = "") {
    return name + " = { " + rest + " track = [ Avid = { trackType = \"VIDEO\"; Stream = [ Aseg = { " +
           "pgcRelativeStartTime = " + std::to_string(start) +
           "; pgcRelativePlayTime = " + std::to_string(play) + "; streamRef = { SFRef = \"" + sessionFile +
           "\"; StreamID = " + std::to_string(id) + "; }; esRelativeStart = " + std::to_string(esStart) +
           "; } ]; } ]; }";
}

// The project of the text ("DR = { sessionFiles = { ... }; PGC = [ ... ]; }"), with its project
// file T:\proj\project.dvp (or the one given) and a 720 x 480 encoding (or the size given). A text
// that does not parse leaves the root null and the editor unbound.
class TextProject {
public:
    explicit TextProject(const std::string& text, uint32_t width = 720, uint32_t height = 480,
                         const std::string& projectFile = "T:\\proj\\project.dvp") {
        static const bool registered = [] {
            RegisterProjectEditorPrototypes();
            return true;
        }();
        (void)registered;
        folder = projectFile.substr(0, projectFile.find_last_of('\\') + 1);
        std::istringstream in(text);
        root = NodePtr(ParseAVTreeText(in));
        if (!root) return;
        AVUndo::SetChildFactory(root->AsMultiNode(), DravelCore::DREditorBase::kSchema.GetChildFactory());
        editor = DREditor(root->AsMultiNode(), AVUndoAccessor());
        editor.SetProjectFile(FileSpec(projectFile));
        TranscodeParamsEditor params = editor.GetTranscodeParams();
        params.SetSrcHDim(width);
        params.SetSrcVDim(height);
    }
    TextProject(const TextProject&) = delete;
    TextProject& operator=(const TextProject&) = delete;

    // Appends a stream record of the class to the session of entry `sessionFile`, its data in the
    // files named, one system-stream part each; false when the project has no such entry.
    bool AddStream(const std::string& sessionFile, uint32_t id, uint32_t classType, double duration,
                   const std::vector<std::string>& files) {
        SFEditor entry = editor.GetSessionFileByName(sessionFile);
        if (!entry.IsValid()) return false;
        entry.SetSessionCurrentVersion();
        Stream::SessionFileEditor session;
        entry.GetSession(session);
        Stream::StreamFileEditor file;
        session.CreateStreamFileWithID(id, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        info.SetStreamClassType(static_cast<Stream::eStreamClassType>(classType));
        info.SetTVSystem(static_cast<eVideoFormatType>(2));
        info.SetDuration(duration);
        info.SetName("clip" + std::to_string(id));
        for (const std::string& path : files) {
            NodePtr scratch(new AVTree(InternName("File")));
            const FileRef reference(scratch->AsMultiNode(), FileSpec(path), FileSpec(folder));
            Stream::SystemStreamPartEditor part = file.GetSystemStreamParts().Append();
            part.SetFile(reference);
        }
        return true;
    }
    MenuCore::MenuEditor Menu(const std::string& sessionFile) {
        MenuCore::MenuEditor menu;
        editor.GetSessionFileByName(sessionFile).GetMenu(menu);
        return menu;
    }

    NodePtr root;
    DREditor editor;
    // The project file's folder, which the part references are relative to.
    std::string folder;
};

} // namespace motionsource
