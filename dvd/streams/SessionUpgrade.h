// Helpers of the session object's upgrade of older session records (the upgrade itself is
// DVDBaseSession::UpdateVersion).
#pragma once

class AVTreeMultiNode;
namespace OldStreams {
class SrcAudioParamsEditor;
class SrcBasicParamsEditor;
class SrcMPEGAudioParamsEditor;
class SrcMPEGVideoParamsEditor;
class SrcVideoParamsEditor;
} // namespace OldStreams
namespace Stream {
class StreamInfoEditor;
} // namespace Stream

// Depth first over the tree under `node` (null: nothing): every multi-node that carries the undo
// layer's cache loses its notification editor and its child factory, so that the editors of
// another schema bind the nodes afresh. Editors bound to the nodes stay bound.
void ClearEditorBindings(AVTreeMultiNode* node);

// The measured source parameters of an older record written into a current stream record (older
// session files and the stream records of older projects' session entries share them). Basic:
// "StreamFileType" (mapped from the older code), "Duration", "BitRate", "AssetModDate". Picture:
// "FrameRate", copies of "FrameRect" and "BoundingRect", "TVSystem", "Compression", "AspectRatio",
// "ProgSeq", "UserData", "MissingSysHdr". Audio: "SampleRate", "SampleSize", "NumChannels", "Layer".
void CopySourceBasicParams(OldStreams::SrcBasicParamsEditor& basic, Stream::StreamInfoEditor& info);
void CopySourcePictureParams(OldStreams::SrcVideoParamsEditor& picture,
                             OldStreams::SrcMPEGVideoParamsEditor& mpeg, Stream::StreamInfoEditor& info);
void CopySourceAudioParams(OldStreams::SrcAudioParamsEditor& format,
                           OldStreams::SrcMPEGAudioParamsEditor& mpeg, Stream::StreamInfoEditor& info);
