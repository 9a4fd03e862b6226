// The volume plan dump: the volume tree written as indented text, one value a line, for the plan dump
// files that people compare line by line across builds.
#pragma once

#include <iosfwd>

class CNavNode;
class CVNode;
class CVolumeNode;
struct DomainContent;

// Every line is an indent, a label and a value, then "\n". Times are written in 90 kHz units (the
// 27 MHz value / 300) as unsigned 32-bit decimals; writing one leaves the stream at a precision of 20
// significant digits, with which every later real (a VOBU's mux rate) is written. Byte-sized values
// written as characters go out as that one byte (0 is a NUL byte). Lookups of the navigation's cell
// references raise their KV_X errors; what was written before stays in the stream.

// "##Volume", the encryption status and the base folder, then the manager and every title set.
void DumpVolumePlan(std::ostream& out, const CVolumeNode& volume);
// The "##INFO" video record, the navigation and the blocks with their VOBs of one domain.
void DumpDomainContent(std::ostream& out, const DomainContent& content);
// "##LU", "##PGC" and "##PG" records with the VOB and cell IDs each program plays.
void DumpNavigation(std::ostream& out, const CNavNode& nav);
// "##VNODE" with its audio gaps, cells and VOBUs.
void DumpVOBNode(std::ostream& out, const CVNode& vob);
