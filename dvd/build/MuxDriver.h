// The multiplexing phase of one domain: cut every stream into packs, give every pack its SCR (simple
// multiplexer, advanced one as fallback, angles in lock-step), then fix the VOBU addresses, the
// seamless-playback fields and the SCR origin of every VOB.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "dvd/operations/compilation/StreamKinds.h"

class CBlockNode;
class CVNode;
class ProgramStreamPackIterator;
class Tickler;
class VOBSNode;

// Lead of a contiguous VOB's first pack before the VOB's start (60 ms at 27 MHz).
inline constexpr int64_t kVobMuxLead = 1620000;
// Packs of a VOB the overrun report lists.
inline constexpr int32_t kOverrunHistoryPacks = 25;

// The phase over the domain's blocks. multiplex false: only PlanAllPacks. A domain whose VOBs are all
// kept from the disc being edited is left alone; some but not all kept throws errCannotEditThisDisc
// (-31201). Progress: 0.1 planning, 0.8 multiplexing, 0.1 addresses. Overruns in both multiplexers
// throw pgc_error -20404 "Data exceeded multiplexable bit rate." after the console report.
void MultiplexTitleSet(VOBSNode& vobs, const Tickler& tickler, bool multiplex);

// Pack planning of every VOB that has streams (progress split by VOB duration).
void PlanAllPacks(VOBSNode& vobs, const Tickler& tickler);
// Multiplexes the blocks from the last to the first, handing lead and skip to the block before a
// block whose flag is set.
void MultiplexAllBlocks(VOBSNode& vobs, const Tickler& tickler);
// One block with one retry after a failed interleaving check; answers the skip distance into it.
int32_t MultiplexBlock(CBlockNode& block, int64_t& outLead, int64_t timeOffset, int32_t skip,
                       const Tickler& tickler);
void MultiplexBlockOnce(CBlockNode& block, int64_t& outLead, int64_t timeOffset, int32_t skip,
                        const Tickler& tickler);
void MultiplexContiguousBlock(CBlockNode& block, int64_t& outLead, int64_t timeOffset,
                              const Tickler& tickler);
void MultiplexAngleBlock(CBlockNode& block, int64_t& outLead, int64_t timeOffset, const Tickler& tickler);
// One VOB through the simple multiplexer, then the advanced one when a stream overruns.
void MultiplexVob(CVNode& vob, int64_t& outLead, int64_t timeOffset, const Tickler& tickler);

// NAV LBN and pack count of every VOBU from the packs in title order.
void AssignVobuAddresses(ProgramStreamPackIterator& packs, const Tickler& tickler);
// Unit-start/end flags, ILVU addresses and angle tables of every VOBU.
void ComputeUnitInfo(VOBSNode& vobs);
// Shifts every pack SCR of each VOB so that its first NAV pack has SCR 0. KV_X 'DVer' -1 "Internal
// error: no NAV PACKs in VOB." for a VOB without NAV packs.
void RebaseVobScrs(VOBSNode& vobs);
// Every pack of every stream of every VOB of the block gets SCR 0 (absolute).
void ClearBlockScrs(CBlockNode& block);
// Prints "Overrun on <key> at time <t>." and the multiplexer history, then throws pgc_error -20404.
// Nothing when the key is empty.
void ReportOverrun(const KeyIndexPair& streamKey, CVNode& vob, int64_t time);
// "Multiplexer history:" and the first n packs of the VOB with a non-zero SCR, one "LBN = " line each.
void PrintMultiplexerHistory(std::ostream& out, CVNode& vob, int32_t n);
// "LBN = <n>; <pack description>" for every pack of the domain.
void DumpTitlePacks(std::ostream& out, VOBSNode& vobs);
// Whether every VOB comes unchanged from the disc being edited; throws errCannotEditThisDisc when some
// but not all do. No VOB at all: false.
bool AllVobsKept(const VOBSNode& vobs);
