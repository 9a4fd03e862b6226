// The information files the records write, read back by outside readers: libdvdread field by field, lsdvd,
// dvdunauthor, mediainfo and genisoimage.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"

extern "C" {
#include <dvdread/ifo_types.h>
}

namespace {

using ifodisc::ChainCommands;
using ifodisc::MinimalDisc;

using videots::ByValue;

// Runs make on a fresh builder, so the word returned holds just that one instruction. The
// instruction pointer that make returns is ignored; the builder is what gets packed into the
// 64-bit word.
uint64_t OutsideWord(const std::function<CInstruction*(CCommandBuilder&)>& make) {
    CCommandBuilder builder;
    make(builder);
    return builder.Build();
}

// Where a command word goes.
enum class OutsidePlace { FirstPlayPre, TitlePre, TitlePost, TitleCell };

// One command word, the place it is written to and the text expected back. The same table feeds
// OutsideCommands, which writes the words, and the dvdunauthor test, which looks for the texts, so
// a new row takes part in both.
struct OutsideCommandCase {
    const char* name;
    OutsidePlace place;
    // Returns void, unlike the callback of OutsideWord, so that a row can keep the instruction the
    // builder hands out and go on to change it, as the goto row does with its comparison.
    std::function<void(CCommandBuilder&)> make;
    // Searched for in output whose white space has been squashed, so it needs single blanks and no
    // line breaks.
    const char* text; // what dvdunauthor prints for the word
};

// Command words from the builder and the text of the decompiled command. The title's pre-commands keep
// this order, so that the fourth one is the line the goto names.
const std::vector<OutsideCommandCase>& OutsideCommandCases() {
    static const std::vector<OutsideCommandCase> cases = {
        {"JumpTitleSetRootMenu", OutsidePlace::FirstPlayPre,
         [](CCommandBuilder& b) { b.JumpSSVTSM(3, 1, 1); }, "jump titleset 1 menu entry root;"},
        {"Counter", OutsidePlace::TitlePre, [](CCommandBuilder& b) { b.SetGPRMMD(2, 1, 5, 1); },
         "counter g2 = 5;"},
        {"NavigationTimer", OutsidePlace::TitlePre, [](CCommandBuilder& b) { b.SetNVTMR(2, 10, 1); },
         "s9 = 10; s10 = 2;"},
        {"GoToWhenGreaterOrEqual", OutsidePlace::TitlePre,
         [](CCommandBuilder& b) {
             // The goto is made first and its condition is added to the returned instruction: left
             // side 15 is printed as g15, right value 2 as 2, and operator 4 as ge.
             CInstruction* go = b.GoTo(4);
             go->SetCompareLeft(15);
             go->SetCompareRightValue(2);
             go->SetCompareOperator(4, 1);
         },
         "if (g15 ge 2) { goto l4; }"},
        {"CallManagerMenu", OutsidePlace::TitlePost, [](CCommandBuilder& b) { b.CallSS(0, 3, 4, 2); },
         "call vmgm menu 4 resume 2;"},
        {"Button", OutsidePlace::TitleCell, [](CCommandBuilder& b) { b.SetHL_BTNN(3, 1); }, "button = 3k;"},
    };
    return cases;
}

// The audio mixing word, which dvdunauthor does not decompile; its bytes as the command table shows them.
uint64_t OutsideMixingWord() {
    return OutsideWord([](CCommandBuilder& b) { return b.SetAMXMD(1, 0, 1, 0, 1, 1); });
}
// Expected file bytes of the word above, in file order. The dvdunauthor test compares them with
// eight bytes taken straight from VTS_01_0.IFO.
const uint8_t kOutsideMixingBytes[8] = {0x54, 0x00, 0x00, 0x00, 0x18, 0x14, 0x00, 0x00};

// Sorts the words of the case table into the lists of the two chains, keeping the table's order.
// It appends without clearing, so a second call on the same lists would double the commands. From
// empty lists the first-play chain gets one pre-command, and the title chain four pre-commands,
// one post-command and one cell command.
void OutsideCommands(ChainCommands& firstPlay, ChainCommands& title) {
    for (const OutsideCommandCase& c : OutsideCommandCases()) {
        // A new builder for each row keeps the words apart; one shared builder would carry the
        // instructions of earlier rows along.
        CCommandBuilder builder;
        c.make(builder);
        const uint64_t word = builder.Build();
        switch (c.place) {
        case OutsidePlace::FirstPlayPre:
            firstPlay.pre.push_back(word);
            break;
        case OutsidePlace::TitlePre:
            title.pre.push_back(word);
            break;
        case OutsidePlace::TitlePost:
            title.post.push_back(word);
            break;
        case OutsidePlace::TitleCell:
            title.cell.push_back(word);
            break;
        }
    }
    title.pre.push_back(OutsideMixingWord()); // the fourth pre-command
}

// libdvdread can report a field it does not like and still open the file, so a successful open
// proves too little. The log text is therefore searched for the two messages its checks print.
bool OutsideFlagged(const std::string& log) {
    return log.find("CHECK_VALUE failed") != std::string::npos ||
           log.find("Zero check failed") != std::string::npos;
}

void OutsideExpectTime(const dvd_time_t& read, BSPAtom& hours, BSPAtom& minutes, BSPAtom& seconds,
                       BSPAtom& rate, BSPAtom& frames) {
    EXPECT_EQ(ByValue(read.hour), hours.Get());
    EXPECT_EQ(ByValue(read.minute), minutes.Get());
    EXPECT_EQ(ByValue(read.second), seconds.Get());
    // libdvdread keeps rate and frame count in one byte, the rate in the top two bits and the
    // frames in the low six. Rate 3 with 0 frames, as on this disc, reads as 0xC0.
    EXPECT_EQ(ByValue(read.frame_u), (rate.Get() << 6) | frames.Get());
}

// Video attributes; libdvdread splits the resolution and letterbox bits differently, so those two are
// checked through mediainfo and the raw bytes instead.
template <class V> void OutsideExpectVideo(const video_attr_t& read, V& video) {
    // A template because menu and title video are passed in as separate record members; the type
    // needs just these six fields. Film mode is compared by OutsideExpectAttributes, for the title
    // video alone.
    EXPECT_EQ(ByValue(read.mpeg_version), video.coding.Get());
    EXPECT_EQ(ByValue(read.video_format), video.system.Get());
    EXPECT_EQ(ByValue(read.display_aspect_ratio), video.aspect.Get());
    EXPECT_EQ(ByValue(read.permitted_df), video.displayModes.Get());
    EXPECT_EQ(ByValue(read.line21_cc_1), video.caption1.Get());
    EXPECT_EQ(ByValue(read.line21_cc_2), video.caption2.Get());
}

void OutsideExpectMenuAudio(const audio_attr_t& read, VTSM_AST_ATR& audio) {
    EXPECT_EQ(ByValue(read.audio_format), audio.coding.Get());
    EXPECT_EQ(ByValue(read.quantization), audio.quantization.Get());
    EXPECT_EQ(ByValue(read.sample_frequency), audio.frequency.Get());
    EXPECT_EQ(ByValue(read.channels), audio.channelsMinus1.Get());
    // libdvdread uses one structure for menu and title audio. The remaining fields are compared
    // with plain zeros because a menu stream has no values for them here; a nonzero one would mean
    // that a byte has slipped into the wrong place.
    EXPECT_EQ(ByValue(read.multichannel_extension), 0u);
    EXPECT_EQ(ByValue(read.lang_type), 0u);
    EXPECT_EQ(ByValue(read.application_mode), 0u);
    EXPECT_EQ(ByValue(read.lang_code), 0u);
    EXPECT_EQ(ByValue(read.code_extension), 0u);
}

void OutsideExpectAudio(const audio_attr_t& read, VTS_AST_ATR& audio) {
    EXPECT_EQ(ByValue(read.audio_format), audio.coding.Get());
    EXPECT_EQ(ByValue(read.multichannel_extension), audio.multichannel.Get());
    EXPECT_EQ(ByValue(read.lang_type), audio.audioType.Get());
    EXPECT_EQ(ByValue(read.application_mode), audio.applicationMode.Get());
    EXPECT_EQ(ByValue(read.quantization), audio.quantization.Get());
    EXPECT_EQ(ByValue(read.sample_frequency), audio.frequency.Get());
    EXPECT_EQ(ByValue(read.channels), audio.channelsMinus1.Get());
    EXPECT_EQ(ByValue(read.lang_code), audio.language.Get());
    // Compared with a constant, like unknown3 below, since no record field is matched to these
    // bytes; they have to come back as zero.
    EXPECT_EQ(ByValue(read.lang_extension), 0u);
    EXPECT_EQ(ByValue(read.code_extension), audio.codeExtension.Get());
    EXPECT_EQ(ByValue(read.unknown3), 0u);
    Application_Information& app = audio.application;
    // app_info is a union over a single byte. The karaoke view is used for the comparison whatever
    // the application mode is, because it splits the byte into pieces that can be set against the
    // record's fields.
    EXPECT_EQ(ByValue(read.app_info.karaoke.channel_assignment), app.field1.Get());
    EXPECT_EQ(ByValue(read.app_info.karaoke.version), app.field2.Get());
    EXPECT_EQ(ByValue(read.app_info.karaoke.mc_intro), app.flag1.Get());
    EXPECT_EQ(ByValue(read.app_info.karaoke.mode), app.flag2.Get());
}

void OutsideExpectSubpicture(const subp_attr_t& read, VTS_SPST_ATR& subpicture) {
    EXPECT_EQ(ByValue(read.code_mode), subpicture.coding.Get());
    EXPECT_EQ(ByValue(read.type), subpicture.subpictureType.Get());
    EXPECT_EQ(ByValue(read.lang_code), subpicture.language.Get());
    EXPECT_EQ(ByValue(read.lang_extension), 0u);
    EXPECT_EQ(ByValue(read.code_extension), subpicture.codeExtension.Get());
}

// Compares one block of menu and title attributes. The block is on the disc twice, in the title
// set's management table and as a copy in the manager's attribute table, and libdvdread reads the
// two into different structures with different member names. That is why the parts are passed one
// by one instead of as one object.
void OutsideExpectAttributes(const video_attr_t& menuVideo, uint8_t menuAudioCount,
                             const audio_attr_t& menuAudio, uint8_t menuSubpictureCount,
                             const subp_attr_t& menuSubpicture, const video_attr_t& video, uint8_t audioCount,
                             const audio_attr_t* audio, uint8_t subpictureCount,
                             const subp_attr_t* subpictures, VTS_ATRI& block) {
    OutsideExpectVideo(menuVideo, block.menuVideo);
    EXPECT_EQ(ByValue(menuAudioCount), block.menuAudioCount.count.Get());
    OutsideExpectMenuAudio(menuAudio, block.menuAudio);
    EXPECT_EQ(ByValue(menuSubpictureCount), block.menuSubpictureCount.count.Get());
    EXPECT_EQ(ByValue(menuSubpicture.code_mode), block.menuSubpicture.coding.Get());
    OutsideExpectVideo(video, block.video);
    EXPECT_EQ(ByValue(video.film_mode), block.video.filmMode.Get());
    EXPECT_EQ(ByValue(audioCount), block.audioCount.count.Get());
    // Runs over the eight slots and not just the one stream in use, so the unused slots are
    // checked against their cleared records too. The 32 subpicture slots below are treated the
    // same way.
    for (std::size_t i = 0; i < 8; ++i) OutsideExpectAudio(audio[i], block.audio.entries[i]);
    EXPECT_EQ(ByValue(subpictureCount), block.subpictureCount.count.Get());
    for (std::size_t i = 0; i < 32; ++i)
        OutsideExpectSubpicture(subpictures[i], block.subpictures.entries[i]);
}

void OutsideExpectCommands(const vm_cmd_t* read, std::size_t n, const std::vector<uint64_t>& words) {
    // Equal counts are required before the loop, which indexes words by the count that was read. A
    // failed ASSERT leaves this helper only; the caller goes on with its next check.
    ASSERT_EQ(ByValue(n), words.size());
    for (std::size_t i = 0; i < n; ++i) {
        uint64_t word = 0;
        // Builds the word with the first byte on top: 54 00 00 00 18 14 00 00 becomes
        // 0x5400000018140000, the form in which the builder returned it.
        for (uint8_t byte : read[i].bytes) word = (word << 8) | byte;
        EXPECT_EQ(word, words[i]) << "command " << i;
    }
}

// Every field of a program chain as libdvdread reads it against the record.
void OutsideExpectChain(const pgc_t* read, PGCI& pgci, const ChainCommands& words) {
    // Leaves before the first dereference when libdvdread gave no chain.
    ASSERT_NE(read, nullptr);
    PGC_GI& general = pgci.general;
    EXPECT_EQ(ByValue(read->zero_1), 0u);
    EXPECT_EQ(ByValue(read->nr_of_programs), general.count.programs.Get());
    EXPECT_EQ(ByValue(read->nr_of_cells), general.count.cells.Get());
    PGC_PB_TM& time = general.time;
    OutsideExpectTime(read->playback_time, time.hours, time.minutes, time.seconds, time.rate, time.frames);
    const user_ops_t& ops = read->prohibited_ops;
    // The operations are separate bit-fields and cannot be indexed, so they are copied into an
    // array whose order must match the flag numbers of the record. The disc prohibits 0, 5 and 24,
    // which have to show up as title_or_time_play, time_or_chapter_search and
    // video_pres_mode_change. Swapping two names here would break that pairing.
    const unsigned read_ops[25] = {ops.title_or_time_play,
                                   ops.chapter_search_or_play,
                                   ops.title_play,
                                   ops.stop,
                                   ops.go_up,
                                   ops.time_or_chapter_search,
                                   ops.prev_or_top_pg_search,
                                   ops.next_pg_search,
                                   ops.forward_scan,
                                   ops.backward_scan,
                                   ops.title_menu_call,
                                   ops.root_menu_call,
                                   ops.subpic_menu_call,
                                   ops.audio_menu_call,
                                   ops.angle_menu_call,
                                   ops.chapter_menu_call,
                                   ops.resume,
                                   ops.button_select_or_activate,
                                   ops.still_off,
                                   ops.pause_on,
                                   ops.audio_stream_change,
                                   ops.subpic_stream_change,
                                   ops.angle_change,
                                   ops.karaoke_audio_pres_mode_change,
                                   ops.video_pres_mode_change};
    for (std::size_t i = 0; i < 25; ++i)
        EXPECT_EQ(ByValue(read_ops[i]), general.userOperations.flags[i].Get()) << i;
    EXPECT_EQ(ByValue(ops.zero), 0u);
    // A 16-bit word for each audio stream: the available flag in bit 15 and the decoding number
    // from bit 8. Stream 1, available with number 0, gives 0x8000; the other seven give 0.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(ByValue(read->audio_control[i]),
                  (general.audio[i].available.Get() << 15) | (general.audio[i].decodingNumber.Get() << 8));
    // A 32-bit word for each subpicture stream: the available flag in bit 31, then the stream
    // numbers for 4:3, wide, letterbox and pan-scan from bits 24, 16, 8 and 0. The first stream,
    // available with wide number 1, gives 0x80010000.
    for (std::size_t i = 0; i < 32; ++i) {
        PGC_SPST_CTLT& s = general.subpictures[i];
        EXPECT_EQ(ByValue(read->subp_control[i]), (s.available.Get() << 31) | (s.number43.Get() << 24) |
                                                      (s.numberWide.Get() << 16) |
                                                      (s.numberLetterbox.Get() << 8) | s.numberPanScan.Get());
    }
    EXPECT_EQ(ByValue(read->next_pgc_nr), general.navigation.nextPgc.Get());
    EXPECT_EQ(ByValue(read->prev_pgc_nr), general.navigation.previousPgc.Get());
    EXPECT_EQ(ByValue(read->goup_pgc_nr), general.navigation.goUpPgc.Get());
    EXPECT_EQ(ByValue(read->pg_playback_mode), general.navigation.playbackMode.Get());
    EXPECT_EQ(ByValue(read->still_time), general.navigation.stillTime.Get());
    // A palette entry is a zero byte, luminance, Cr and Cb. Entry 2 was filled with 0x12, 0x80 and
    // 0x72 and therefore reads as 0x00128072. Since luminance and Cb change with the index, an
    // entry read from the wrong place shows up.
    for (std::size_t i = 0; i < 16; ++i) {
        PGC_SP_PLT& colour = general.palette[i];
        EXPECT_EQ(ByValue(read->palette[i]),
                  (colour.luminance.Get() << 16) | (colour.cr.Get() << 8) | colour.cb.Get());
    }
    // Byte offsets counted from the start of the chain. MinimalDisc does not set these four by
    // hand, so comparing them tests what laying out the records stored against what the reader
    // found.
    EXPECT_EQ(ByValue(read->command_tbl_offset), general.commandsStart.Get());
    EXPECT_EQ(ByValue(read->program_map_offset), general.programMapStart.Get());
    EXPECT_EQ(ByValue(read->cell_playback_offset), general.cellPlaybackStart.Get());
    EXPECT_EQ(ByValue(read->cell_position_offset), general.cellPositionStart.Get());

    // The table must be there on both sides or missing on both. The same test guards the three
    // lists below, which the title chain has and the first-play chain, made of commands alone, has
    // not.
    ASSERT_EQ(read->command_tbl != nullptr, !pgci.commands.empty());
    if (read->command_tbl != nullptr) {
        const pgc_command_tbl_t& table = *read->command_tbl;
        PGC_CMDTI& info = pgci.commands[0].info;
        EXPECT_EQ(ByValue(table.nr_of_pre), info.preCount.Get());
        EXPECT_EQ(ByValue(table.nr_of_post), info.postCount.Get());
        EXPECT_EQ(ByValue(table.nr_of_cell), info.cellCount.Get());
        // The last byte counted from the start of the table: an 8-byte head plus 8 bytes a
        // command, less one. The title chain's six commands give 8 * 6 + 7 = 55, the single one of
        // the first-play chain gives 15.
        EXPECT_EQ(ByValue(table.last_byte), info.end.Get());
        OutsideExpectCommands(table.pre_cmds, table.nr_of_pre, words.pre);
        OutsideExpectCommands(table.post_cmds, table.nr_of_post, words.post);
        OutsideExpectCommands(table.cell_cmds, table.nr_of_cell, words.cell);
    }
    ASSERT_EQ(read->program_map != nullptr, !pgci.programMap.empty());
    // The pointer is tested again in the loop condition because the ASSERT above also passes when
    // the map is missing on both sides. The record side uses at(), so a program count larger than
    // the map ends in an exception and a failed test, not in a read past the end.
    for (std::size_t i = 0; read->program_map != nullptr && i < read->nr_of_programs; ++i)
        EXPECT_EQ(ByValue(read->program_map[i]), pgci.programMap[0].entries.at(i).cell.Get());
    ASSERT_EQ(read->cell_playback != nullptr, !pgci.cellPlayback.empty());
    for (std::size_t i = 0; read->cell_playback != nullptr && i < read->nr_of_cells; ++i) {
        const cell_playback_t& cell = read->cell_playback[i];
        C_PBI& record = pgci.cellPlayback[0].cells.at(i);
        C_CAT& category = record.category;
        // The category bits are compared one by one, so a failure names the field that moved.
        EXPECT_EQ(ByValue(cell.block_mode), category.blockMode.Get());
        EXPECT_EQ(ByValue(cell.block_type), category.blockType.Get());
        EXPECT_EQ(ByValue(cell.seamless_play), category.seamless.Get());
        EXPECT_EQ(ByValue(cell.interleaved), category.interleaved.Get());
        EXPECT_EQ(ByValue(cell.stc_discontinuity), category.stcDiscontinuity.Get());
        EXPECT_EQ(ByValue(cell.seamless_angle), category.seamlessAngle.Get());
        EXPECT_EQ(ByValue(cell.zero_1), 0u);
        EXPECT_EQ(ByValue(cell.playback_mode), category.playbackMode.Get());
        EXPECT_EQ(ByValue(cell.restricted), category.restricted.Get());
        EXPECT_EQ(ByValue(cell.cell_type), category.cellType.Get());
        EXPECT_EQ(ByValue(cell.still_time), category.stillTime.Get());
        EXPECT_EQ(ByValue(cell.cell_cmd_nr), category.command.Get());
        C_PBTM& t = record.time;
        OutsideExpectTime(cell.playback_time, t.hours, t.minutes, t.seconds, t.rate, t.frames);
        // Sectors are counted from the start of the title VOBs. The one cell covers sectors 0 to
        // 9, and since it has a single VOBU, its first and last VOBU both start at 0.
        EXPECT_EQ(ByValue(cell.first_sector), record.firstVobuStart.Get());
        EXPECT_EQ(ByValue(cell.first_ilvu_end_sector), record.firstIlvuEnd.Get());
        EXPECT_EQ(ByValue(cell.last_vobu_start_sector), record.lastVobuStart.Get());
        EXPECT_EQ(ByValue(cell.last_sector), record.lastSector.Get());
    }
    ASSERT_EQ(read->cell_position != nullptr, !pgci.cellPositions.empty());
    for (std::size_t i = 0; read->cell_position != nullptr && i < read->nr_of_cells; ++i) {
        // The VOB and cell numbers here are the same pair that the cell address table holds for
        // this cell.
        EXPECT_EQ(ByValue(read->cell_position[i].vob_id_nr), pgci.cellPositions[0].cells.at(i).vobId.Get());
        EXPECT_EQ(ByValue(read->cell_position[i].zero_1), 0u);
        EXPECT_EQ(ByValue(read->cell_position[i].cell_nr), pgci.cellPositions[0].cells.at(i).cellId.Get());
    }
}

// Compares the manager file with the records still held by disc. MinimalDisc has by then put final
// sectors and end addresses into them, so they hold the numbers that were written. Each table's
// pointer and length are required first, then its entries are compared.
void OutsideExpectManager(const ifo_handle_t& ifo, MinimalDisc& disc, const ChainCommands& firstPlay) {
    VMGI& vmgi = disc.vmgi;
    VMGI_MAT& mat = vmgi.mat;
    ASSERT_NE(ifo.vmgi_mat, nullptr);
    const vmgi_mat_t& m = *ifo.vmgi_mat;
    // libdvdread stores the identifier as char, the record as unsigned bytes. The cast stops a
    // byte above 0x7F from turning negative. The 12 characters have no terminating zero.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(ByValue(static_cast<uint8_t>(m.vmg_identifier[i])), mat.id[i].Get());
    // With n information sectors the file's own last sector is n - 1. The manager as a whole ends
    // at 2n - 1, because the BUP follows the IFO directly and there are no menu VOBs.
    EXPECT_EQ(ByValue(m.vmg_last_sector), mat.vmgEa.Get());
    EXPECT_EQ(ByValue(m.vmgi_last_sector), mat.vmgiEa.Get());
    EXPECT_EQ(ByValue(m.specification_version), mat.vern.version.Get());
    uint32_t category = 0;
    // The eight region flags fill bits 23 to 16 of the category, index 0 on top: a flag at index 0
    // alone would give 0x800000, one at index 7 alone 0x010000. This disc leaves them clear, so 0
    // is expected.
    for (std::size_t i = 0; i < 8; ++i) category |= mat.category.regions[i].Get() << (23 - i);
    EXPECT_EQ(ByValue(m.vmg_category), category);
    EXPECT_EQ(ByValue(m.vmg_nr_of_volumes), mat.volumes.volumes.Get());
    EXPECT_EQ(ByValue(m.vmg_this_volume_nr), mat.volumes.number.Get());
    EXPECT_EQ(ByValue(m.disc_side), mat.volumes.side.Get());
    EXPECT_EQ(ByValue(m.vmg_nr_of_title_sets), mat.vtsNs.count.Get());
    // The provider text takes 20 of the 32 bytes; the other 12 are compared as well and stay zero
    // from Clear.
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_EQ(ByValue(static_cast<uint8_t>(m.provider_identifier[i])), mat.provider[i].Get());
    EXPECT_EQ(ByValue(m.vmg_pos_code), mat.positionCode.Get64());
    EXPECT_EQ(ByValue(m.vmgi_last_byte), mat.matEnd.Get());
    // A byte offset in the file. The table starts from tt_srpt on are sectors instead: MinimalDisc
    // divides those by 2048 after the layout and leaves this one as it is.
    EXPECT_EQ(ByValue(m.first_play_pgc), mat.firstPlayStart.Get());
    EXPECT_EQ(ByValue(m.vmgm_vobs), mat.menuVobsStart.Get());
    EXPECT_EQ(ByValue(m.tt_srpt), mat.titleSearchStart.Get());
    EXPECT_EQ(ByValue(m.vmgm_pgci_ut), mat.menuTableStart.Get());
    EXPECT_EQ(ByValue(m.ptl_mait), mat.parentalStart.Get());
    EXPECT_EQ(ByValue(m.vts_atrt), mat.attributesStart.Get());
    EXPECT_EQ(ByValue(m.txtdt_mgi), mat.textStart.Get());
    EXPECT_EQ(ByValue(m.vmgm_c_adt), mat.menuCellsStart.Get());
    EXPECT_EQ(ByValue(m.vmgm_vobu_admap), mat.menuVobusStart.Get());
    OutsideExpectVideo(m.vmgm_video_attr, mat.menuVideo);
    EXPECT_EQ(ByValue(m.nr_of_vmgm_audio_streams), mat.menuAudioCount.count.Get());
    OutsideExpectMenuAudio(m.vmgm_audio_attr, mat.menuAudio);
    EXPECT_EQ(ByValue(m.nr_of_vmgm_subp_streams), mat.menuSubpictureCount.count.Get());
    EXPECT_EQ(ByValue(m.vmgm_subp_attr.code_mode), mat.menuSubpicture.coding.Get());

    OutsideExpectChain(ifo.first_play_pgc, mat.firstPlay.at(0), firstPlay);

    ASSERT_NE(ifo.tt_srpt, nullptr);
    TT_SRPT& titles = vmgi.titleSearch;
    EXPECT_EQ(ByValue(ifo.tt_srpt->nr_of_srpts), titles.info.titles.Get());
    EXPECT_EQ(ByValue(ifo.tt_srpt->last_byte), titles.info.end.Get());
    // Must hold before the loop, which indexes the array libdvdread allocated by the length of the
    // record's list.
    ASSERT_EQ(ByValue(ifo.tt_srpt->nr_of_srpts), titles.titles.size());
    for (std::size_t i = 0; i < titles.titles.size(); ++i) {
        const title_info_t& read = ifo.tt_srpt->title[i];
        TT_SRP& title = titles.titles[i];
        TT_PB_TY& type = title.playbackType;
        EXPECT_EQ(ByValue(read.pb_ty.zero_1), 0u);
        EXPECT_EQ(ByValue(read.pb_ty.multi_or_random_pgc_title), type.titleType.Get());
        EXPECT_EQ(ByValue(read.pb_ty.jlc_exists_in_cell_cmd), type.jlcInCells.Get());
        EXPECT_EQ(ByValue(read.pb_ty.jlc_exists_in_prepost_cmd), type.jlcInPrePost.Get());
        EXPECT_EQ(ByValue(read.pb_ty.jlc_exists_in_button_cmd), type.jlcInButtons.Get());
        EXPECT_EQ(ByValue(read.pb_ty.jlc_exists_in_tt_dom), type.jlcInTitleDomain.Get());
        EXPECT_EQ(ByValue(read.pb_ty.chapter_search_or_play), type.uop1.Get());
        EXPECT_EQ(ByValue(read.pb_ty.title_or_time_play), type.uop0.Get());
        EXPECT_EQ(ByValue(read.nr_of_angles), title.angles.Get());
        EXPECT_EQ(ByValue(read.nr_of_ptts), title.chapters.Get());
        EXPECT_EQ(ByValue(read.parental_id), title.parentalId.Get());
        EXPECT_EQ(ByValue(read.title_set_nr), title.vtsn.Get());
        EXPECT_EQ(ByValue(read.vts_ttn), title.vtsTtn.Get());
        // The sector on the disc where the title set begins: 2 * vmgSectors, right behind the
        // manager's IFO and BUP.
        EXPECT_EQ(ByValue(read.title_set_sector), title.vtsStartSector.Get());
    }

    ASSERT_NE(ifo.vts_atrt, nullptr);
    VTS_ATRT& table = vmgi.attributes;
    EXPECT_EQ(ByValue(ifo.vts_atrt->nr_of_vtss), table.info.vtsNs.count.Get());
    EXPECT_EQ(ByValue(ifo.vts_atrt->last_byte), table.info.end.Get());
    ASSERT_EQ(ByValue(ifo.vts_atrt->nr_of_vtss), table.records.size());
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        // Offsets count from the start of the table. With an 8-byte head and one 4-byte pointer,
        // the only record starts at 12.
        EXPECT_EQ(ByValue(ifo.vts_atrt->vts_atrt_offsets[i]), table.pointers[i].start.Get());
        const vts_attributes_t& read = ifo.vts_atrt->vts[i];
        VTS_ATR& record = table.records[i];
        // Counted inside the record, not the table: 775 stands for a record of 776 bytes.
        EXPECT_EQ(ByValue(read.last_byte), record.end.Get());
        EXPECT_EQ(ByValue(read.vts_cat), record.category.type.Get());
        OutsideExpectAttributes(read.vtsm_vobs_attr, read.nr_of_vtsm_audio_streams, read.vtsm_audio_attr,
                                read.nr_of_vtsm_subp_streams, read.vtsm_subp_attr, read.vtstt_vobs_video_attr,
                                read.nr_of_vtstt_audio_streams, read.vtstt_audio_attr,
                                read.nr_of_vtstt_subp_streams, read.vtstt_subp_attr, record.attributes);
    }
    // Tables the disc does not have.
    EXPECT_EQ(ifo.ptl_mait, nullptr);
    EXPECT_EQ(ifo.txtdt_mgi, nullptr);
    EXPECT_EQ(ifo.pgci_ut, nullptr);
    EXPECT_EQ(ifo.menu_c_adt, nullptr);
    EXPECT_EQ(ifo.menu_vobu_admap, nullptr);
}

// The counterpart of OutsideExpectManager for the title set's file. It goes from the management
// table to chapters, chains, cell addresses and VOBU addresses. The disc has one title chain, and
// the chains found are compared with the one list of words in title.
void OutsideExpectTitleSet(const ifo_handle_t& ifo, MinimalDisc& disc, const ChainCommands& title) {
    VTSI& vtsi = disc.vtsi;
    VTSI_MAT& mat = vtsi.mat;
    ASSERT_NE(ifo.vtsi_mat, nullptr);
    const vtsi_mat_t& m = *ifo.vtsi_mat;
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(ByValue(static_cast<uint8_t>(m.vts_identifier[i])), mat.id[i].Get());
    // Counts the IFO, the ten sectors of title VOBs and the BUP: with n information sectors this
    // is 2n + 9. The VOB file itself is not written, yet its sectors are counted here and in the
    // cell addresses.
    EXPECT_EQ(ByValue(m.vts_last_sector), mat.vtsEa.Get());
    EXPECT_EQ(ByValue(m.vtsi_last_sector), mat.vtsiEa.Get());
    EXPECT_EQ(ByValue(m.specification_version), mat.vern.version.Get());
    EXPECT_EQ(ByValue(m.vts_category), mat.category.type.Get());
    EXPECT_EQ(ByValue(m.vtsi_last_byte), mat.matEnd.Get());
    EXPECT_EQ(ByValue(m.vtsm_vobs), mat.menuVobsStart.Get());
    // The title VOBs follow the IFO, so their start equals the number of information sectors, one
    // more than vtsi_last_sector.
    EXPECT_EQ(ByValue(m.vtstt_vobs), mat.titleVobsStart.Get());
    EXPECT_EQ(ByValue(m.vts_ptt_srpt), mat.chapterSearchStart.Get());
    EXPECT_EQ(ByValue(m.vts_pgcit), mat.titleChainsStart.Get());
    EXPECT_EQ(ByValue(m.vtsm_pgci_ut), mat.menuTableStart.Get());
    EXPECT_EQ(ByValue(m.vts_tmapt), mat.timeMapsStart.Get());
    EXPECT_EQ(ByValue(m.vtsm_c_adt), mat.menuCellsStart.Get());
    EXPECT_EQ(ByValue(m.vtsm_vobu_admap), mat.menuVobusStart.Get());
    EXPECT_EQ(ByValue(m.vts_c_adt), mat.cellsStart.Get());
    EXPECT_EQ(ByValue(m.vts_vobu_admap), mat.vobusStart.Get());
    OutsideExpectAttributes(m.vtsm_video_attr, m.nr_of_vtsm_audio_streams, m.vtsm_audio_attr,
                            m.nr_of_vtsm_subp_streams, m.vtsm_subp_attr, m.vts_video_attr,
                            m.nr_of_vts_audio_streams, m.vts_audio_attr, m.nr_of_vts_subp_streams,
                            m.vts_subp_attr, mat.attributes);
    // Multichannel attributes: libdvdread's flags are the low bits of the first five (2, 2, 4)-bit group
    // bytes; the other bytes it keeps as zero runs.
    for (std::size_t i = 0; i < 8; ++i) {
        // Adds the stream index to failure messages, which would otherwise look alike for the
        // eight streams.
        SCOPED_TRACE(i);
        const multichannel_ext_t& read = m.vts_mu_audio_attr[i];
        VTS_MU_AST_ATR& record = mat.attributes.multichannel.entries[i];
        // The record holds a group byte as three fields, and the loop puts them together again: A
        // = 1, B = 2 and C = 3 would give 0x63. The comparison is then made on whole bytes,
        // because libdvdread cuts them at other bits.
        uint64_t group[8];
        for (std::size_t g = 0; g < 8; ++g)
            group[g] = (record.groupA[g].Get() << 6) | (record.groupB[g].Get() << 4) | record.groupC[g].Get();
        // The first two bytes have one flag below seven zero bits, the next three have four flags
        // below four zero bits. Including the zero runs means that a bit set in the A or B fields
        // is noticed too.
        EXPECT_EQ(ByValue((read.zero1 << 1) | read.ach0_gme), group[0]);
        EXPECT_EQ(ByValue((read.zero2 << 1) | read.ach1_gme), group[1]);
        EXPECT_EQ(ByValue((read.zero3 << 4) | (read.ach2_gv1e << 3) | (read.ach2_gv2e << 2) |
                          (read.ach2_gm1e << 1) | read.ach2_gm2e),
                  group[2]);
        EXPECT_EQ(ByValue((read.zero4 << 4) | (read.ach3_gv1e << 3) | (read.ach3_gv2e << 2) |
                          (read.ach3_gmAe << 1) | read.ach3_se2e),
                  group[3]);
        EXPECT_EQ(ByValue((read.zero5 << 4) | (read.ach4_gv1e << 3) | (read.ach4_gv2e << 2) |
                          (read.ach4_gmBe << 1) | read.ach4_seBe),
                  group[4]);
        // zero6 is a run of 19 bytes: groups 6 to 8 come first, then the record's 16 plain bytes.
        // With the five bytes above that makes 24 for each stream.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(ByValue(read.zero6[k]), group[5 + k]);
        for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(ByValue(read.zero6[3 + k]), record.bytes[k].Get());
    }

    ASSERT_NE(ifo.vts_ptt_srpt, nullptr);
    VTS_PTT_SRPT& chapters = vtsi.chapterSearch;
    EXPECT_EQ(ByValue(ifo.vts_ptt_srpt->nr_of_srpts), chapters.info.units.Get());
    EXPECT_EQ(ByValue(ifo.vts_ptt_srpt->last_byte), chapters.info.end.Get());
    ASSERT_EQ(ByValue(ifo.vts_ptt_srpt->nr_of_srpts), chapters.units.size());
    for (std::size_t u = 0; u < chapters.units.size(); ++u) {
        // The offset of the unit from the start of the table: 8 bytes of head and one 4-byte
        // pointer put it at 12.
        EXPECT_EQ(ByValue(ifo.vts_ptt_srpt->ttu_offset[u]), chapters.pointers[u].start.Get());
        const ttu_t& unit = ifo.vts_ptt_srpt->title[u];
        // The file stores no chapter count. libdvdread works it out from the unit offsets and the
        // end of the table: (15 + 1 - 12) / 4 = 1 here. A wrong end address would therefore show
        // up as a wrong number of chapters.
        ASSERT_EQ(ByValue(unit.nr_of_ptts), chapters.units[u].chapters.size());
        for (std::size_t c = 0; c < unit.nr_of_ptts; ++c) {
            EXPECT_EQ(ByValue(unit.ptt[c].pgcn), chapters.units[u].chapters[c].pgcn.Get());
            EXPECT_EQ(ByValue(unit.ptt[c].pgn), chapters.units[u].chapters[c].pgn.Get());
        }
    }

    ASSERT_NE(ifo.vts_pgcit, nullptr);
    VTS_PGCIT& chains = vtsi.titleChains;
    EXPECT_EQ(ByValue(ifo.vts_pgcit->nr_of_pgci_srp), chains.info.count.Get());
    EXPECT_EQ(ByValue(ifo.vts_pgcit->zero_1), 0u);
    EXPECT_EQ(ByValue(ifo.vts_pgcit->last_byte), chains.info.end.Get());
    ASSERT_EQ(ByValue(ifo.vts_pgcit->nr_of_pgci_srp), chains.chains.size());
    for (std::size_t i = 0; i < chains.chains.size(); ++i) {
        const pgci_srp_t& pointer = ifo.vts_pgcit->pgci_srp[i];
        VTS_PGC_CAT& category = chains.pointers[i].category;
        // libdvdread leaves the entry flag and the title number together in one byte, the flag in
        // bit 7. Entry 1 with title 1 reads as 0x81.
        EXPECT_EQ(ByValue(pointer.entry_id), (category.entry.Get() << 7) | category.title.Get());
        EXPECT_EQ(ByValue(pointer.block_mode), category.blockMode.Get());
        EXPECT_EQ(ByValue(pointer.block_type), category.blockType.Get());
        EXPECT_EQ(ByValue(pointer.zero_1), 0u);
        EXPECT_EQ(ByValue(pointer.ptl_id_mask), category.mask.Get());
        // Counted from the start of the chain table, not of the file; the dvdunauthor test adds
        // the table's sector to reach the chain.
        EXPECT_EQ(ByValue(pointer.pgc_start_byte), chains.pointers[i].start.Get());
        OutsideExpectChain(pointer.pgc, chains.chains[i], title);
    }

    ASSERT_NE(ifo.vts_c_adt, nullptr);
    // The number of VOBs, not of table entries. How many cell pieces the table holds follows from
    // last_byte, so the loop below takes its length from the record.
    EXPECT_EQ(ByValue(ifo.vts_c_adt->nr_of_vobs), vtsi.cells.info.vobs.Get());
    EXPECT_EQ(ByValue(ifo.vts_c_adt->last_byte), vtsi.cells.info.end.Get());
    for (std::size_t i = 0; i < vtsi.cells.pieces.size(); ++i) {
        const cell_adr_t& piece = ifo.vts_c_adt->cell_adr_table[i];
        EXPECT_EQ(ByValue(piece.vob_id), vtsi.cells.pieces[i].vobId.Get());
        EXPECT_EQ(ByValue(piece.cell_id), vtsi.cells.pieces[i].cellId.Get());
        EXPECT_EQ(ByValue(piece.zero_1), 0u);
        EXPECT_EQ(ByValue(piece.start_sector), vtsi.cells.pieces[i].firstSector.Get());
        EXPECT_EQ(ByValue(piece.last_sector), vtsi.cells.pieces[i].lastSector.Get());
    }
    ASSERT_NE(ifo.vts_vobu_admap, nullptr);
    // This table has no count of its own either; its end address is what tells the number of
    // VOBUs.
    EXPECT_EQ(ByValue(ifo.vts_vobu_admap->last_byte), vtsi.vobus.info.end.Get());
    for (std::size_t i = 0; i < vtsi.vobus.vobus.size(); ++i)
        EXPECT_EQ(ByValue(ifo.vts_vobu_admap->vobu_start_sectors[i]), vtsi.vobus.vobus[i].sector.Get());
    // Absent tables are expected as null pointers, which matches the start sector 0 compared for
    // them above.
    EXPECT_EQ(ifo.vts_tmapt, nullptr);
    EXPECT_EQ(ifo.pgci_ut, nullptr);
    EXPECT_EQ(ifo.menu_c_adt, nullptr);
    EXPECT_EQ(ifo.menu_vobu_admap, nullptr);
}

// One disc, written once: the whole folder, the IFO files alone and the BUP files alone.
class IfoOutside : public ::testing::Test {
protected:
    // Runs once for the suite. The words must be filled before the disc is built from them, and
    // the folder must exist before Folder can be used. The disc object is kept after writing
    // because the tests compare the files with its records.
    static void SetUpTestSuite() {
        OutsideCommands(firstPlayWords(), titleWords());
        disc_ = new MinimalDisc(firstPlayWords(), titleWords());
        folder_ = new ifodisc::TempFolder();
        disc_->WriteTo(Folder("full"));
        disc_->WriteTo(Folder("ifo"), true, false);
        disc_->WriteTo(Folder("bup"), false, true);
    }
    static void TearDownTestSuite() {
        delete disc_;
        // Deleting the folder object also removes the three written copies from the temporary
        // directory.
        delete folder_;
        disc_ = nullptr;
        folder_ = nullptr;
    }
    // Valid between SetUpTestSuite and TearDownTestSuite, while folder_ points to an object.
    static std::filesystem::path Folder(const char* name) { return folder_->Path() / name; }
    // A function-local static is made on first use and handed out by reference, so SetUpTestSuite
    // can fill it and the tests read the same list later.
    static ChainCommands& firstPlayWords() {
        static ChainCommands words;
        return words;
    }
    static ChainCommands& titleWords() {
        static ChainCommands words;
        return words;
    }

    static MinimalDisc* disc_;
    static ifodisc::TempFolder* folder_;
};

MinimalDisc* IfoOutside::disc_ = nullptr;
ifodisc::TempFolder* IfoOutside::folder_ = nullptr;

// libdvdread falls back to the BUP silently, so each half of the pairs is read alone.
TEST_F(IfoOutside, LibdvdreadReadsEveryFieldFromEachFileAlone) {
    for (const char* half : {"ifo", "bup"}) {
        SCOPED_TRACE(half);
        videots::Reader reader(Folder(half));
        // The log goes into the message because a null handle alone does not say why libdvdread
        // refused the folder.
        ASSERT_NE(reader.dvd, nullptr) << reader.log;
        {
            // Number 0 opens the manager, 1 the first title set. The braces end the life of this
            // handle before the next file is opened, and well before the reader goes.
            videots::Reader::Ifo manager = reader.Open(0);
            ASSERT_NE(manager, nullptr) << reader.log;
            OutsideExpectManager(*manager, *disc_, firstPlayWords());
        }
        {
            videots::Reader::Ifo titleSet = reader.Open(1);
            ASSERT_NE(titleSet, nullptr) << reader.log;
            OutsideExpectTitleSet(*titleSet, *disc_, titleWords());
        }
        // Stands after both blocks so that reports from either file are in the log. The
        // comparisons alone would not notice a check that libdvdread reports without changing the
        // value.
        EXPECT_FALSE(OutsideFlagged(reader.log)) << reader.log;
    }
}

// The tables of each folder agree with each other (places, cells, maps, chapters).
TEST_F(IfoOutside, TablesAgreeWithEachOther) {
    for (const char* half : {"full", "ifo", "bup"})
        EXPECT_EQ(videots::TableProblems(Folder(half)), "") << half;
}

// The IFO and BUP of each pair are the same bytes, as long as the laid-out file.
TEST_F(IfoOutside, BackupEqualsInformationFile) {
    for (const char* name : {"VIDEO_TS", "VTS_01_0"}) {
        auto slurp = [](const std::filesystem::path& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(streamrest::ReadRest(in));
        };
        const std::filesystem::path base = Folder("full") / "VIDEO_TS" / name;
        // The ending is appended to the text of the path, since the two base names have none to
        // replace.
        const std::string ifo = slurp(base.string() + ".IFO");
        EXPECT_EQ(ifo, slurp(base.string() + ".BUP")) << name;
        // The last-sector fields were worked out by rounding the laid-out size up to whole
        // sectors. A file that stops inside a sector would not fill the last one they name.
        EXPECT_EQ(ByValue(ifo.size() % ifodisc::kSector), 0u);
    }
}

} // namespace

namespace {

// ADP_ID lies in bytes libdvdread expects to be zero: with the switch on, its one report is that check.
TEST_F(IfoOutside, AdpIdOneGivesOnlyTheZeroThreeReport) {
    // Empty command lists leave only the table head in both chains, so nothing but the value set
    // below differs from an ordinary disc.
    ChainCommands none;
    MinimalDisc disc(none, none);
    // Set after the constructor has done the layout. That is early enough, because WriteTo turns
    // the records into bytes when it is called.
    disc.vmgi.mat.adpId.value.Set(1);
    ifodisc::TempFolder folder;
    // Writes the IFO half only, so the report must come from this file and not from its backup.
    disc.WriteTo(folder.Path(), true, false);
    videots::Reader reader(folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    videots::Reader::Ifo manager = reader.Open(0);
    ASSERT_NE(manager, nullptr) << reader.log;
    EXPECT_EQ(reader.log.find("CHECK_VALUE failed"), std::string::npos) << reader.log;
    const std::size_t first = reader.log.find("Zero check failed");
    ASSERT_NE(first, std::string::npos) << reader.log;
    // Searching again from one character past the first hit proves that there is exactly one such
    // report.
    EXPECT_EQ(reader.log.find("Zero check failed", first + 1), std::string::npos) << reader.log;
    // Bytes 43-61 of the management table; ADP_ID's value 1 is the low bits of byte 47.
    EXPECT_NE(reader.log.find("vmgi_mat->zero_3 : 0x00000000010000000000000000000000000000", first),
              std::string::npos)
        << reader.log;
}

} // namespace

namespace {

// Quotes keep the shell from splitting a temporary path at blanks or expanding characters in it.
std::string OutsideQuoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string OutsideFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

TEST_F(IfoOutside, LsdvdListsTitlesChaptersCellsAndLengths) {
    // A missing tool fails the test instead of skipping it, so a machine without it cannot pass
    // unnoticed. The tests for genisoimage, dvdunauthor and mediainfo do the same.
    ASSERT_TRUE(ifodisc::ToolPresent("lsdvd")) << "lsdvd is not installed";
    int status = -1;
    // The options ask for XML with chapters (-c) and cells (-d). Squashing the output lets the
    // expected text below be one string, whatever line breaks and indents lsdvd prints.
    const std::string xml = ifodisc::Squashed(
        ifodisc::Run("lsdvd -Ox -c -d " + OutsideQuoted(Folder("full")) + " 2>/dev/null", &status));
    EXPECT_EQ(status, 0) << xml;
    EXPECT_NE(xml.find("<vmg_id>DVDVIDEO-VMG</vmg_id> <provider_id>IFOCHK TEST PROVIDER</provider_id>"),
              std::string::npos)
        << xml;
    // One title of 1 second (30 frames a second, 0 frames) with one chapter starting at cell 1 and one cell.
    EXPECT_NE(xml.find("<track> <ix>1</ix> <length>1.000</length> <vts_id>DVDVIDEO-VTS</vts_id> "
                       "<chapter> <ix>1</ix> <length>1.000</length> <startcell>1</startcell> </chapter> "
                       "<cell> <ix>1</ix> <length>1.000</length> </cell> </track>"),
              std::string::npos)
        << xml;
    // Titles, chapters and cells are all numbered with ix, so one search rules out a second of any
    // of them.
    EXPECT_EQ(xml.find("<ix>2</ix>"), std::string::npos) << xml;
}

TEST_F(IfoOutside, GenisoimageAcceptsTheFolder) {
    ASSERT_TRUE(ifodisc::ToolPresent("genisoimage")) << "genisoimage is not installed";
    int status = -1;
    // The image itself goes to /dev/null; what counts is that -dvd-video makes the tool read the
    // information files and that it exits with 0. Its messages are captured for the failure text.
    const std::string output = ifodisc::Run(
        "genisoimage -dvd-video -quiet -o /dev/null " + OutsideQuoted(Folder("full")) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
}

TEST_F(IfoOutside, DvdunauthorDecompilesTheCommandWords) {
    ASSERT_TRUE(ifodisc::ToolPresent("dvdunauthor")) << "dvdunauthor (dvdauthor) is not installed";
    // dvdunauthor writes dvdauthor.xml into the current directory, so it is run from a folder of
    // its own.
    ifodisc::TempFolder work;
    int status = -1;
    // The order of the redirections matters: standard error is first sent to the pipe, then
    // standard output is dropped. The other way round both would be lost, and with them the
    // message searched for below.
    const std::string errors =
        ifodisc::Run("cd " + OutsideQuoted(work.Path()) + " && dvdunauthor " +
                         OutsideQuoted(Folder("full") / "VIDEO_TS") + " 2>&1 >/dev/null",
                     &status);
    ASSERT_EQ(status, 0) << errors;
    const std::string xml = ifodisc::Squashed(OutsideFile(work.Path() / "dvdauthor.xml"));
    ASSERT_FALSE(xml.empty()) << errors;
    for (const OutsideCommandCase& c : OutsideCommandCases()) {
        SCOPED_TRACE(c.name);
        // The text may stand anywhere in the output; this shows that the word was understood, not
        // which chain it came from.
        EXPECT_NE(xml.find(c.text), std::string::npos) << xml;
    }
    // The audio mixing word is not decompiled; its bytes are checked where the file holds them: the fourth
    // pre-command of the title chain.
    EXPECT_NE(errors.find("Unknown system set instruction (4)"), std::string::npos) << errors;
    VTSI& vtsi = disc_->vtsi;
    // Adds up the nested places: the chain table's sector times 2048, the chain's offset in the
    // table, the command table's offset in the chain, 8 bytes of table head and the three
    // pre-commands before this one.
    const std::size_t at = std::size_t{vtsi.mat.titleChainsStart.Get()} * ifodisc::kSector +
                           vtsi.titleChains.pointers[0].start.Get() +
                           vtsi.titleChains.chains[0].general.commandsStart.Get() + 8 + 3 * 8;
    const std::string file = OutsideFile(Folder("full") / "VIDEO_TS" / "VTS_01_0.IFO");
    // Checked first, because substr throws for a start beyond the end and returns fewer bytes near
    // it.
    ASSERT_LE(at + 8, file.size());
    // The length 8 is given explicitly since the expected bytes contain zeros, at which a plain C
    // string would stop.
    EXPECT_EQ(file.substr(at, 8), std::string(reinterpret_cast<const char*>(kOutsideMixingBytes), 8));
}

struct OutsideVideoCase {
    const char* name;
    ifodisc::VideoSetting video;
    const char* size; // as mediainfo prints Width x Height
};

// Source resolution codes 0-3 for both television systems.
TEST(IfoOutsideVideo, MediainfoReadsTheResolution) {
    ASSERT_TRUE(ifodisc::ToolPresent("mediainfo")) << "mediainfo is not installed";
    // The four numbers are system, aspect, resolution code and letterboxed. Codes 0 to 2 set the
    // width to 720, 704 or 352 at full height; code 3 is 352 at half height, 240 lines for 525/60
    // and 288 for 625/50. The half-height rows use aspect 0, for which MinimalDisc also sets
    // display modes 3 instead of 0.
    const OutsideVideoCase cases[] = {
        {"Ntsc720", {0, 3, 0, 0}, "720x480"}, {"Ntsc704", {0, 3, 1, 0}, "704x480"},
        {"Ntsc352", {0, 3, 2, 0}, "352x480"}, {"NtscHalf", {0, 0, 3, 0}, "352x240"},
        {"Pal720", {1, 3, 0, 0}, "720x576"},  {"PalHalf", {1, 0, 3, 1}, "352x288"},
    };
    for (const OutsideVideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChainCommands none;
        MinimalDisc disc(none, none, c.video);
        ifodisc::TempFolder folder;
        disc.WriteTo(folder.Path(), true, false);
        // The information file is named directly and there is no VOB beside it, so the size has to
        // come from the attribute bits. Squashed below removes the line end mediainfo prints.
        const std::string size = ifodisc::Run("mediainfo --Inform=\"Video;%Width%x%Height%\" " +
                                              OutsideQuoted(folder.Path() / "VIDEO_TS" / "VTS_01_0.IFO"));
        EXPECT_EQ(ifodisc::Squashed(size), c.size);
    }
}

// The title video attribute's two bytes at byte 512 of the title-set file: MPEG-2, 525/60, 4:3, display
// modes 3, caption in field 1, 720 wide, letterboxed.
TEST(IfoOutsideVideo, LetterboxedAttributeBytes) {
    ChainCommands none;
    MinimalDisc disc(none, none, {0, 0, 0, 1});
    // Writes the record to memory, so no folder or outside tool is needed to look at the two
    // bytes.
    const std::string bytes = MinimalDisc::Bytes(disc.vtsi);
    // Byte 513 is the last one read, so at least 514 bytes are required before indexing.
    ASSERT_GE(bytes.size(), 514u);
    // 01 00 00 11 in bits: coding 1, system 0, aspect 0, display modes 3.
    EXPECT_EQ(static_cast<uint8_t>(bytes[512]), 0x43);
    // 0x80 is the caption flag and 0x04 the letterbox flag; resolution code 0 adds nothing.
    EXPECT_EQ(static_cast<uint8_t>(bytes[513]), 0x84);
}

} // namespace
