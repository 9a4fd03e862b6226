// The recording library's disc-layout records: media, tracks, sessions, tables of contents and the
// small records around them.
#include "outside/qorvel/Layout.h"

#include <algorithm>
#include <climits>
#include <string>

namespace qorvel {

namespace {

// Callers add in 64 bits and narrow here, so a sum past the 32-bit range stops at the limit
// instead of wrapping: 3000000000 becomes 2147483647.
int32_t SaturatedSum(int64_t sum) {
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : int32_t(sum));
}

// The sign test has to come first: cast to size_t, a position of -1 would turn into a huge number
// rather than a negative one.
bool InsideList(int32_t position, size_t count) {
    return position >= 0 && size_t(position) < count;
}

} // namespace

int CCdxMedium::IsDVD() const {
    // Only the family digit of the type is compared, the bits below it do not matter: 0x210000
    // masks to 0x200000 and counts as DVD.
    const int32_t family = mediumType & 0xF00000;
    return (family == kMediumDvdRom || family == kMediumDvdMinusR) ? 1 : 0;
}

int CCdxMedium::Drive(int set, int32_t& value) {
    if (set != 0)
        drive_ = value;
    else
        value = drive_;
    return 1;
}

int CCdxMedium::Object(int set, int32_t& value) {
    if (set != 0)
        object_ = value;
    else
        value = object_;
    return 1;
}

int CCdxMedium::Description(int set, std::string& text) {
    if (set != 0)
        description_ = text;
    else
        text = description_;
    return 1;
}

// Drops the index, name, network and database together; drive, description, label, bar codes and
// suggested layout stay. The database pointer is just forgotten, since the medium does not own it.
void CCdxMedium::ClearIdentity() {
    index = -1;
    name_.clear();
    net_ = {};
    networkSet_ = 0;
    dataBase_ = nullptr;
}

void CCdxMedium::SetIndex(int32_t idx, int clear) {
    if (clear != 0) ClearIdentity();
    index = idx;
}

void CCdxMedium::SetName(const std::string& name, int clear) {
    if (clear != 0) ClearIdentity();
    name_ = name;
}

// With clear zero the earlier identities remain beside the new one: after SetName and then
// SetNetwork(net, 0), IsFile still answers 1.
void CCdxMedium::SetNetwork(const CCdxNetInfo& net, int clear) {
    if (clear != 0) ClearIdentity();
    net_ = net;
    networkSet_ = 1;
}

int CCdxMedium::Label(int set, CCdxMediumLabel& label) {
    if (set != 0) {
        label_ = label;
        // IsLabel answers from this flag, not from the contents, so storing a label with default
        // settings also makes it answer 1.
        labelSet_ = 1;
    } else {
        label = label_;
    }
    return 1;
}

void CCdxMedium::SetSuggested(int32_t toc, int32_t mode, int32_t block, int32_t offset, int32_t size) {
    // The order of these five values is fixed: GetSuggested hands them out by position.
    suggested_ = {toc, mode, block, offset, size};
}

void CCdxMedium::GetSuggested(int32_t* toc, int32_t* mode, int32_t* block, int32_t* offset,
                              int32_t* size) const {
    // Must match suggested_ in order and length, because the loop pairs the two by position. A
    // null pointer skips that value, so a caller can ask for just some of them.
    int32_t* const out[] = {toc, mode, block, offset, size};
    for (size_t i = 0; i < suggested_.size(); ++i)
        if (out[i] != nullptr) *out[i] = suggested_[i];
}

int CCdxMedium::SetBarCode(int32_t idx, const std::string& code) {
    if (!InsideList(idx, barCodes_.size())) return 0;
    barCodes_[size_t(idx)] = code;
    return 1;
}

int CCdxMedium::GetBarCode(int32_t idx, std::string& code) const {
    if (!InsideList(idx, barCodes_.size())) {
        code.clear();
        return 0;
    }
    code = barCodes_[size_t(idx)];
    return 1;
}

void CCdxMedium::ATIPReset() {
    atipValid = atipLeadInSize = atipWritePower = atipDiscAppCode = atipWriteSpeed = 0;
}

// Assigning a fresh medium resets private fields too: label, bar codes and identity go, and id
// returns to kMediumNotExisting.
void CCdxMedium::Clear() {
    *this = CCdxMedium();
}

void CCdxMedium::SetDataBase(const CCdpImageData* image, int clear) {
    if (clear != 0) ClearIdentity();
    dataBase_ = image;
}

// Index points are stored relative to the track: a track at address 1000 with an index of 150
// answers 1150.
int32_t CCdxTrack::IndexOffset(int32_t idx) const {
    if (!InsideList(idx, indexes.size())) return -1;
    return SaturatedSum(int64_t(address) + indexes[size_t(idx)]);
}

// Kilobytes are rounded down. A track of 1000 audio blocks, raw and with rwAudio set, takes 2448
// bytes a block: 2448000 / 1024 gives 2390. A negative size counts as 0.
int32_t CCdxTrack::ImageSizeKB(int raw, int rwAudio, int rwData) const {
    const bool audio = mode == 0;
    int64_t blockBytes = 2048;
    // Raw is decided before the mode, so the mode then matters only for choosing between rwAudio
    // and rwData.
    if (raw != 0)
        blockBytes = 2352 + (((audio ? rwAudio : rwData) != 0) ? 96 : 0);
    else if (audio)
        blockBytes = 2352;
    else if (mode == 2)
        blockBytes = 2336;
    return SaturatedSum(int64_t(std::max(size, 0)) * blockBytes / 1024);
}

int32_t CCdxSession::SessionSize() const {
    int64_t sum = 0;
    for (const CCdxTrack& track : tracks) sum += track.size;
    return SaturatedSum(sum);
}

int32_t CCdxSession::TrackOffset(int32_t trk) const {
    return InsideList(trk, tracks.size()) ? tracks[size_t(trk)].address : -1;
}

int32_t CCdxSession::ImageSizeKB(int raw, int rwAudio, int rwData) const {
    int64_t sum = 0;
    // Each track is rounded down before it is added, so the sum can fall below the size of the
    // joined bytes: four one-block cooked audio tracks give 4 * 2 = 8, while 9408 bytes would give
    // 9.
    for (const CCdxTrack& track : tracks) sum += track.ImageSizeKB(raw, rwAudio, rwData);
    return SaturatedSum(sum);
}

int CCdxSession::NeedProcessing() const {
    return std::any_of(tracks.begin(), tracks.end(), [](const CCdxTrack& t) { return t.newMedium != 0; }) ? 1
                                                                                                          : 0;
}

void CCdxTOC::Clear() {
    outerLeadOut = 0;
    volumeName.clear();
    userData.clear();
    // Numbering restarts at 1, not 0, because Description and SessionFirstTrackNum add zero-based
    // positions to these numbers.
    firstSessionNum = 1;
    firstTrackNum = 1;
    sessions.clear();
    upcValid = 0;
    flags = 0;
    cdText_.clear();
}

int CCdxTOC::CDTextGet(uint8_t*& text, int32_t& size) {
    text = cdText_.empty() ? nullptr : cdText_.data();
    // The cast cannot lose anything, as CDTextSet lets in at most kMaxCdTextBytes.
    size = int32_t(cdText_.size());
    return cdText_.empty() ? 0 : 1;
}

int CCdxTOC::CDTextSet(const uint8_t* text, int32_t size) {
    // Tested before the address, so a null text with size 0 is a valid way to forget the CD-Text.
    if (size == 0) {
        cdText_.clear();
        return 1;
    }
    // A refused call leaves the earlier bytes in place. The negative test must precede the cast to
    // unsigned.
    if (text == nullptr || size < 0 || uint32_t(size) > kMaxCdTextBytes) return 0;
    cdText_.assign(text, text + size);
    return 1;
}

int CCdxTOC::CDTextEncode() {
    return CDTextIsAvailable();
}

int CCdxTOC::CDTextDecode() {
    return CDTextIsAvailable();
}

// At most one session is left out: a closed session followed by an empty open one counts as 1, but
// an open session that already has a track is counted.
int32_t CCdxTOC::SessionTot() const {
    size_t count = sessions.size();
    if (count > 0 && sessions.back().type == kSessionOpen && sessions.back().tracks.empty()) --count;
    return int32_t(count);
}

int32_t CCdxTOC::TrackTot() const {
    int64_t sum = 0;
    for (const CCdxSession& session : sessions) sum += session.TrackTot();
    return SaturatedSum(sum);
}

// With sessions of 3 and 2 tracks, session 1 starts at position 3; with firstTrackNum 1,
// SessionFirstTrackNum then answers 4.
int32_t CCdxTOC::SessionFirstTrack(int32_t sess) const {
    if (!InsideList(sess, sessions.size())) return -1;
    int64_t before = 0;
    for (int32_t i = 0; i < sess; ++i) before += sessions[size_t(i)].TrackTot();
    return SaturatedSum(before);
}

int32_t CCdxTOC::SessionFirstTrackNum(int32_t sess) const {
    const int32_t first = SessionFirstTrack(sess);
    return first < 0 ? -1 : SaturatedSum(int64_t(firstTrackNum) + first);
}

// The pointer leads into the sessions' own vectors and holds only until those are changed.
const CCdxTrack* CCdxTOC::FindTrack(int32_t sess, int32_t trk) const {
    if (!InsideList(sess, sessions.size())) return nullptr;
    const CCdxSession& session = sessions[size_t(sess)];
    return InsideList(trk, session.tracks.size()) ? &session.tracks[size_t(trk)] : nullptr;
}

int32_t CCdxTOC::SessionAddress(int32_t sess) const {
    const CCdxTrack* track = FindTrack(sess, 0);
    return track != nullptr ? track->address : -1;
}

int32_t CCdxTOC::TrackAddress(int32_t sess, int32_t trk) const {
    const CCdxTrack* track = FindTrack(sess, trk);
    return track != nullptr ? track->address : -1;
}

// An unknown session, track or index position ends in the same -1.
int32_t CCdxTOC::IndexAddress(int32_t sess, int32_t trk, int32_t idx) const {
    const CCdxTrack* track = FindTrack(sess, trk);
    return track != nullptr ? track->IndexOffset(idx) : -1;
}

int32_t CCdxTOC::TOCType() const {
    return sessions.empty() ? kSessionOpen : sessions.front().type;
}

int32_t CCdxTOC::TOCSize(int32_t& free) const {
    int64_t used = 0;
    for (const CCdxSession& session : sessions) used += session.SessionSize();
    // Sessions larger than the outer lead-out leave 0 free rather than a negative count: lead-out
    // 1000 with 1200 used gives 0.
    free = SaturatedSum(std::max<int64_t>(0, int64_t(outerLeadOut) - used));
    return SaturatedSum(used);
}

int32_t CCdxTOC::ImageSizeKB(int raw, int rwAudio, int rwData) const {
    int64_t sum = 0;
    for (const CCdxSession& session : sessions) sum += session.ImageSizeKB(raw, rwAudio, rwData);
    return SaturatedSum(sum);
}

int32_t CCdxTOC::ChopSize(int32_t maxBlocks) const {
    if (maxBlocks <= 0) return 0;
    int32_t free = 0;
    const int64_t used = TOCSize(free);
    // Division rounded up, in 64 bits so that adding maxBlocks cannot overflow: 1000 used blocks
    // in pieces of 400 make (1000 + 399) / 400 = 3.
    return SaturatedSum((used + maxBlocks - 1) / maxBlocks);
}

void CCdxTOC::UpdateMedium(const CCdxMedium& newMedium) {
    medium = newMedium;
}

int CCdxTOC::NeedProcessing() const {
    return std::any_of(sessions.begin(), sessions.end(),
                       [](const CCdxSession& s) { return s.NeedProcessing() != 0; })
               ? 1
               : 0;
}

int CCdxTOC::IsWritable() const {
    if (medium.id < 0) return 0;
    // Only the last session decides; earlier ones may have another type.
    return (sessions.empty() || sessions.back().type == kSessionOpen) ? 1 : 0;
}

int CCdxTOC::IsDVDCompatible() const {
    // SessionTot leaves out an empty open session at the end, so such a session does not spoil the
    // answer.
    return (medium.IsDVD() != 0 && SessionTot() <= 1) ? 1 : 0;
}

// The first negative position among session, track and idx picks the level, and those after it are
// ignored. A position outside its list leaves the four texts empty.
void CCdxTOC::Description(std::string& num, std::string& desc, std::string& start, std::string& size,
                          int32_t session, int32_t track, int32_t idx, int extended) const {
    num.clear();
    desc.clear();
    start.clear();
    size.clear();
    if (session < 0) {
        int32_t free = 0;
        num = std::to_string(SessionTot());
        desc = extended != 0 ? "Disc " + volumeName : "Disc";
        start = std::to_string(0);
        size = std::to_string(TOCSize(free));
        return;
    }
    if (!InsideList(session, sessions.size())) return;
    const CCdxSession& s = sessions[size_t(session)];
    if (track < 0) {
        num = std::to_string(int64_t(firstSessionNum) + session);
        desc = "Session";
        start = std::to_string(SessionAddress(session));
        size = std::to_string(s.SessionSize());
        return;
    }
    const CCdxTrack* t = FindTrack(session, track);
    if (t == nullptr) return;
    if (idx < 0) {
        // The session was checked above, so its first track number is not the -1 answer. With
        // sessions of 3 and 2 tracks numbered from 1, session 1 and track 1 give 4 + 1 = 5.
        num = std::to_string(int64_t(SessionFirstTrackNum(session)) + track);
        // A mode other than 0 and 2 is shown as Mode 1.
        desc = t->mode == 0 ? "Audio" : (t->mode == 2 ? "Mode 2" : "Mode 1");
        start = std::to_string(t->address);
        size = std::to_string(t->size);
        return;
    }
    if (!InsideList(idx, t->indexes.size())) return;
    num = std::to_string(idx);
    desc = "Index";
    start = std::to_string(t->IndexOffset(idx));
    // An index point is a position without a length, so its size is given as 0.
    size = std::to_string(0);
}

void CCdxCDDBEntry::Empty() {
    category.clear();
    idDisc.clear();
    titleDisc.clear();
    authorDisc.clear();
}

int CCdxCDDBEntry::IsEmpty() const {
    return (category.empty() && idDisc.empty() && titleDisc.empty() && authorDisc.empty()) ? 1 : 0;
}

} // namespace qorvel
