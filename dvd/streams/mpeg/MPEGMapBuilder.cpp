// MPEG map builder: stream records, entries and the end-of-parse pass.
#include "dvd/streams/mpeg/MPEGMapBuilder.h"

#include "dvd/operations/AudioFrameSizePredictor.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace MPEGSystemStreamParser {
class MPMapBuilderPSParser : public ProgramStreamParser {};
} // namespace MPEGSystemStreamParser

MPEGMapBuilder::StreamRecord::StreamRecord() : pendingPTS(kNoPTS), headerSink(&headerData, 32768) {}

MPEGMapBuilder::StreamRecord::~StreamRecord() = default;

MPEGMapBuilder::MPEGMapBuilder(const Stream::SessionFileEditor& editor) : session(editor) {
    initialLastUniqueID = session.GetLastUniqueID();
    initialStreamFileCount = session.GetStreamFileCount();
    session.SetCurrentVersion(6);
}

MPEGMapBuilder::~MPEGMapBuilder() = default;

void MPEGMapBuilder::Finish() {}

std::unique_ptr<MPEGSystemStreamParser::Base> MPEGMapBuilder::Clone() {
    throw KV_X(kDomainDVD, -19010);
}

void MPEGMapBuilder::ParseFile(const FileSpec&, const Tickler&) {
    throw KV_X(kDomainDVD, -19010);
}

void MPEGMapBuilder::ParseFilePieces(std::vector<MPEGFilePiece>, const Tickler&) {
    throw KV_X(kDomainDVD, -19010);
}

void MPEGMapBuilder::WriteSystemStreamParts(const std::vector<MPEGFilePiece>&) {}

void MPEGMapBuilder::WriteSystemStreamParts(const std::vector<std::string>&, const std::vector<uint64_t>&,
                                            const int32_t*) {}

bool MPEGMapBuilder::DetectCDXA(const FileSpec&, CDXALayout&) {
    return false;
}

std::vector<MPEGFilePiece> MPEGMapBuilder::ExpandTitleSet(const FileSpec&, int32_t) {
    return {};
}

int32_t MPEGMapBuilder::TitleSetOfName(const std::string&) {
    return 0;
}

MPEGSystemStreamParser::Base* MPEGMapBuilder::GetStreamParser(StreamKey) {
    return nullptr;
}

void MPEGMapBuilder::FinishMap(bool) {}

void MPEGMapBuilder::Complete() {}

void MPEGMapBuilder::Error(int32_t code) {
    if (code != 0) throw KV_X(kDomainDVD, code);
}

MPEGSystemStreamParser::Base* MPEGMapBuilder::GetProgramStreamParser() {
    return nullptr;
}

MPEGSystemStreamParser::Base* MPEGMapBuilder::GetPESParser(uint8_t) {
    return nullptr;
}

MPEGSystemStreamParser::Base* MPEGMapBuilder::GetVideoESParser() {
    return nullptr;
}

void MPEGMapBuilder::OnGOPTimes(GOPBuilder&) {}

MPEGMapBuilder::StreamRecord& MPEGMapBuilder::GetStreamRecord(uint32_t vob, StreamKey key) {
    auto& slot = vobs[vob].streams[key];
    if (!slot) slot = std::make_unique<StreamRecord>();
    return *slot;
}

void MPEGMapBuilder::DetectFieldDuration(StreamRecord&, uint64_t&, bool&) {}

void MPEGMapBuilder::FinishVideoMap(StreamRecord&, bool) {}
