// Timelines of the graph stand-in: groups of clips, the render engine that plays them through a
// source with an output per group, and a reader of the small timeline files the engine writes.
#include "outside/dshow/Timeline.h"

#include "outside/dshow/Decoding.h"
#include "outside/dshow/Enumerators.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/SystemFilters.h"
#include "outside/win32/files/WinPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace dshow {

namespace {

// Answers the timeline object itself, for the render engine and the file reader.
const GUID kIidTimelineObject = {
    0x2F7B0C11, 0x6E3D, 0x4A52, {0x8B, 0x90, 0x1C, 0x44, 0x5E, 0x7A, 0x33, 0x0D}};

// The limit counts the clips of all groups together: the 4,096th is still taken, the next one
// fails with kEOutOfMemory.
constexpr size_t kMaxTimelineClips = 4096;
// 1,048,576 bytes; a file of exactly this size is still read.
constexpr size_t kMaxTimelineFile = 1 << 20;

// Holds groups of clips in the order they were added. The member groups is public because
// RenderEngine reads it directly once it has reached this class through kIidTimelineObject.
class TimelineObject final : public CountedObject<IAMTimeline> {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        // This id yields the class pointer itself instead of an interface, which lets the render
        // engine get from any IAMTimeline to the groups. A null object falls through to the base
        // class.
        if (object && iid == kIidTimelineObject) {
            *object = this;
            AddRef();
            return com::kSOk;
        }
        return CountedObject::QueryInterface(iid, object);
    }
    HRESULT AddGroup(const Guid& majorType, int32_t width, int32_t height, int32_t* group) override {
        if (!group) return com::kEPointer;
        // Only video needs a size, from 1 to 8,192 each way. Other groups keep whatever was
        // passed, such as the 0 × 0 the file reader gives an audio group without those attributes.
        if (majorType == kMediaTypeVideo && (width <= 0 || height <= 0 || width > 8192 || height > 8192))
            return com::kEInvalidArg;
        // The number handed back is the position in the vector. No method here removes or reorders
        // groups, so it stays valid for AddClip and GetGroupMediaType.
        groups.push_back({majorType, width, height, {}});
        *group = int32_t(groups.size() - 1);
        return com::kSOk;
    }
    HRESULT AddClip(int32_t group, const char16_t* file, int64_t start, int64_t stop) override {
        if (!file) return com::kEPointer;
        // The negative test has to come before the cast to size_t. Refusing stop <= start gives
        // every clip a positive length, which GetDuration2 adds up.
        if (group < 0 || size_t(group) >= groups.size() || start < 0 || stop <= start)
            return com::kEInvalidArg;
        if (clips_ >= kMaxTimelineClips) return com::kEOutOfMemory;
        const std::string host = HostFilePath(file);
        // The file must exist when the clip is added, since the clip keeps the host path. Code 2
        // becomes 0x80070002, file not found.
        if (host.empty()) return ResultFromWin32(2);
        groups[size_t(group)].clips.push_back({host, start, stop});
        ++clips_;
        return com::kSOk;
    }
    HRESULT GetGroupCount(int32_t* count) override {
        if (!count) return com::kEPointer;
        *count = int32_t(groups.size());
        return com::kSOk;
    }
    HRESULT GetGroupMediaType(int32_t group, MediaType* type) override {
        if (!type) return com::kEPointer;
        if (group < 0 || size_t(group) >= groups.size()) return com::kEInvalidArg;
        const TimelineGroup& chosen = groups[size_t(group)];
        MediaType made;
        made.majorType = chosen.majorType;
        // Declared outside the branch because made.format points into it: it has to live until
        // CopyMediaType has run. A group that is not video reports its major type with no format
        // block.
        VideoInfoHeader info;
        if (chosen.majorType == kMediaTypeVideo) {
            info.header.size = 40;
            info.header.width = chosen.width;
            info.header.height = chosen.height;
            info.header.bitCount = 24;
            made.subtype = kSubtypeRGB24;
            made.formatType = kFormatVideoInfo;
            made.format = reinterpret_cast<uint8_t*>(&info);
            made.formatSize = sizeof info;
        }
        CopyMediaType(*type, made);
        return com::kSOk;
    }

    // Clips of a group count one after another and groups run side by side, so the longest group
    // decides. Clips of 0–20,000,000 and 50,000,000–60,000,000 give 30,000,000 units of 100 ns, or
    // 3.0 seconds; the gap between them is not counted.
    HRESULT GetDuration2(double* seconds) override {
        if (!seconds) return com::kEPointer;
        int64_t longest = 0;
        for (const TimelineGroup& group : groups) {
            int64_t length = 0;
            for (const TimelineClip& clip : group.clips) length += clip.stop - clip.start;
            longest = std::max(longest, length);
        }
        *seconds = double(longest) / 1e7;
        return com::kSOk;
    }

    std::vector<TimelineGroup> groups;

protected:
    const GUID& InterfaceId() const override { return kIidIAMTimeline; }

private:
    size_t clips_ = 0;
};

// Expects SetTimelineObject, then ConnectFrontEnd, then RenderOutputPins. Steps taken too early
// return kVfwEWrongState.
class RenderEngine final : public CountedObject<IRenderEngine> {
public:
    HRESULT SetTimelineObject(IAMTimeline* timeline) override {
        // The earlier timeline goes first, so after a null or foreign argument the engine has none
        // and ConnectFrontEnd refuses to run.
        timeline_.Reset();
        if (!timeline) return com::kEPointer;
        TimelineObject* own = nullptr;
        const HRESULT result = timeline->QueryInterface(kIidTimelineObject, reinterpret_cast<void**>(&own));
        if (com::Failed(result)) return result;
        // QueryInterface has already added the reference; Attach takes it over without a second
        // AddRef.
        timeline_.Attach(own);
        return com::kSOk;
    }
    HRESULT ConnectFrontEnd() override {
        if (!timeline_) return kVfwEWrongState;
        // Each call builds a new graph; a caller that took the earlier one from GetFilterGraph
        // still holds its own reference.
        graph_.Reset();
        HRESULT result = com::CoCreateInstance(kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                               kIidIGraphBuilder, graph_.OutVoid());
        if (com::Failed(result)) return result;
        result = CreateTimelineSource(timeline_->groups, source_.Out());
        if (com::Failed(result)) return result;
        return graph_->AddFilter(source_.Get(), u"Timeline Source");
    }
    HRESULT GetFilterGraph(IGraphBuilder** graph) override {
        if (!graph) return com::kEPointer;
        *graph = graph_.Get();
        if (!*graph) return kVfwEWrongState;
        (*graph)->AddRef();
        return com::kSOk;
    }
    HRESULT RenderOutputPins() override {
        if (!graph_ || !source_) return kVfwEWrongState;
        std::vector<Ref<IPin>> pins;
        HRESULT result = ListPins(source_.Get(), pins);
        // A pin that fails to render doesn't stop the others. With several failures the last one
        // is returned, and success codes from Render are not passed on.
        for (Ref<IPin>& pin : pins) {
            const HRESULT rendered = graph_->Render(pin.Get());
            if (com::Failed(rendered)) result = rendered;
        }
        return result;
    }

protected:
    const GUID& InterfaceId() const override { return kIidIRenderEngine; }

private:
    Ref<TimelineObject> timeline_;
    Ref<IGraphBuilder> graph_;
    Ref<IBaseFilter> source_;
};

// Gives the text between the double quotes of the first match, so type="audio" yields audio. A
// missing attribute and an empty one both give an empty string. The name goes into the pattern
// unescaped, so it must be a plain word.
std::string Attribute(const std::string& tag, const char* name) {
    const std::regex pattern(std::string("\\b") + name + "\\s*=\\s*\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(tag, match, pattern) ? match[1].str() : std::string();
}

// Turns seconds into units of 100 ns: "1.5" gives 15,000,000, while "1.5s" fails because text is
// left over. The flag can only go from true to false, so one flag serves several calls. The bound
// of 1e6 keeps the product under 1e13, well within int64_t.
int64_t Seconds(const std::string& text, bool& ok) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    ok = ok && !text.empty() && end && *end == '\0' && std::isfinite(value) && value >= 0 && value < 1e6;
    return ok ? int64_t(std::llround(value * 1e7)) : 0;
}

} // namespace

HRESULT CreateTimeline(const GUID& iid, void** object) {
    return CreateObject<TimelineObject>(iid, object);
}

HRESULT CreateRenderEngine(const GUID& iid, void** object) {
    return CreateObject<RenderEngine>(iid, object);
}

// Adds to the timeline while it reads. An error part way returns at once, and the groups and clips
// added before it remain.
HRESULT ReadTimelineFile(IUnknown* timeline, const char16_t* file) {
    if (!timeline || !file) return com::kEPointer;
    Ref<IAMTimeline> target;
    const HRESULT asked = QueryRef(timeline, kIidIAMTimeline, target);
    if (com::Failed(asked)) return asked;
    const std::string host = HostFilePath(file);
    if (host.empty()) return ResultFromWin32(2);
    std::ifstream in(host, std::ios::binary);
    std::string text;
    // One byte over the limit, so that a file that is too large shows as such instead of looking
    // cut to exactly the limit. A file that won't open reads 0 bytes and fails the "<timeline"
    // test.
    text.resize(kMaxTimelineFile + 1);
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxTimelineFile || text.find("<timeline") == std::string::npos) return com::kEFail;
    // Tags in order: a group opens, its clips follow.
    const std::regex tags("<(group|clip)\\b([^>]*)>");
    // Stays -1 until a group tag has been added, which is how a clip ahead of the first group is
    // recognised and refused.
    int32_t group = -1;
    for (auto tag = std::sregex_iterator(text.begin(), text.end(), tags); tag != std::sregex_iterator();
         ++tag) {
        const std::string kind = (*tag)[1].str();
        const std::string body = (*tag)[2].str();
        if (kind == "group") {
            const std::string type = Attribute(body, "type");
            if (type != "video" && type != "audio") return com::kEFail;
            // A missing or non-numeric size becomes 0, which AddGroup refuses for video and
            // accepts for audio.
            const int32_t width = std::atoi(Attribute(body, "width").c_str());
            const int32_t height = std::atoi(Attribute(body, "height").c_str());
            const HRESULT added =
                target->AddGroup(type == "video" ? kMediaTypeVideo : kMediaTypeAudio, width, height, &group);
            if (com::Failed(added)) return added;
            continue;
        }
        if (group < 0) return com::kEFail;
        // Starts afresh for each clip and covers both times. Their order is left to AddClip, which
        // refuses a stop at or before the start.
        bool ok = true;
        const int64_t start = Seconds(Attribute(body, "start"), ok);
        const int64_t stop = Seconds(Attribute(body, "stop"), ok);
        if (!ok) return com::kEFail;
        const std::u16string source = win32::detail::Utf8ToUtf16(Attribute(body, "src"));
        const HRESULT added = target->AddClip(group, source.c_str(), start, stop);
        if (com::Failed(added)) return added;
    }
    return com::kSOk;
}

} // namespace dshow
