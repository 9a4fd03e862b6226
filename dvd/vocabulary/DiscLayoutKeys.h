// Keys of the disc layout description: a built DVD-Video volume as a tree of titles, chains and links.
#pragma once

class AVTreeKey;

// None of these keys has a node-name record, a prototype slot, a key table or a schema class, and
// every slot index is -1, so they are always looked up by name. Keys of the same name in two groups
// are separate definitions with the same name, storage and default. Nothing in the engine reads
// or writes them yet.

// One web link of a title, program chain or chapter.
namespace DiscLayout::LinkKeys {
extern const AVTreeKey action;
extern const AVTreeKey link;
extern const AVTreeKey name;
extern const AVTreeKey target;
extern const AVTreeKey urlendtime;
extern const AVTreeKey urlstarttime;
} // namespace DiscLayout::LinkKeys

// Authoring information about the disc, its project and the authoring tool.
namespace DiscLayout::HeaderKeys {
extern const AVTreeKey author;
extern const AVTreeKey authorid;
extern const AVTreeKey discid;
extern const AVTreeKey project;
extern const AVTreeKey projectid;
extern const AVTreeKey projectversion;
extern const AVTreeKey publisher;
extern const AVTreeKey publisherid;
extern const AVTreeKey toolmfg;
extern const AVTreeKey toolname;
extern const AVTreeKey tooltemplate;
extern const AVTreeKey toolversion;
extern const AVTreeKey userid;
} // namespace DiscLayout::HeaderKeys

// The volume as a whole; "titles" and "vtss" list the titles and title sets.
namespace DiscLayout::DiscKeys {
extern const AVTreeKey discname;
extern const AVTreeKey layertype;
extern const AVTreeKey numtitles;
extern const AVTreeKey numvts;
extern const AVTreeKey region;
extern const AVTreeKey side;
extern const AVTreeKey titles;
extern const AVTreeKey tvsystem;
extern const AVTreeKey volumename;
extern const AVTreeKey vtss;
} // namespace DiscLayout::DiscKeys

// The video manager menu: display settings, streams and buttons.
namespace DiscLayout::VideoManagerMenuKeys {
extern const AVTreeKey aspect;
extern const AVTreeKey audiostreams;
extern const AVTreeKey buttons;
extern const AVTreeKey line21_1;
extern const AVTreeKey line21_2;
extern const AVTreeKey numaudio;
extern const AVTreeKey numbuttons;
extern const AVTreeKey numsubpicture;
extern const AVTreeKey subpicturestreams;
extern const AVTreeKey tv;
} // namespace DiscLayout::VideoManagerMenuKeys

// One audio stream of a menu or title.
namespace DiscLayout::AudioStreamKeys {
extern const AVTreeKey audioindex;
extern const AVTreeKey audiolang;
extern const AVTreeKey audiolangext;
} // namespace DiscLayout::AudioStreamKeys

// One menu button and the general register and value it sets.
namespace DiscLayout::ButtonKeys {
extern const AVTreeKey buttonname;
extern const AVTreeKey gprmregister;
extern const AVTreeKey gprmvalue;
} // namespace DiscLayout::ButtonKeys

// One subpicture stream of a menu or title.
namespace DiscLayout::SubpictureStreamKeys {
extern const AVTreeKey subpictureindex;
extern const AVTreeKey subpicturelang;
extern const AVTreeKey subpicturelangext;
} // namespace DiscLayout::SubpictureStreamKeys

// A title set: its menus' settings, streams and buttons, its number and its titles' numbers.
namespace DiscLayout::TitleSetKeys {
extern const AVTreeKey aspect;
extern const AVTreeKey audiostreams;
extern const AVTreeKey buttons;
extern const AVTreeKey line21_1;
extern const AVTreeKey line21_2;
extern const AVTreeKey numaudio;
extern const AVTreeKey numbuttons;
extern const AVTreeKey numsubpicture;
extern const AVTreeKey numtitles;
extern const AVTreeKey subpicturestreams;
extern const AVTreeKey tv;
extern const AVTreeKey vtsnum;
extern const AVTreeKey vtstitlenum;
} // namespace DiscLayout::TitleSetKeys

// A title: display settings, streams, program chains and links.
namespace DiscLayout::TitleKeys {
extern const AVTreeKey aspect;
extern const AVTreeKey audiostreams;
extern const AVTreeKey line21_1;
extern const AVTreeKey line21_2;
extern const AVTreeKey numangle;
extern const AVTreeKey numaudio;
extern const AVTreeKey numpgcs;
extern const AVTreeKey numsubpicture;
extern const AVTreeKey pgcs;
extern const AVTreeKey subpicturestreams;
extern const AVTreeKey titlename;
extern const AVTreeKey titlenum;
extern const AVTreeKey tv;
extern const AVTreeKey type;
extern const AVTreeKey urls;
} // namespace DiscLayout::TitleKeys

// A program chain: its chapters and links.
namespace DiscLayout::ProgramChainKeys {
extern const AVTreeKey chapters;
extern const AVTreeKey numchapters;
extern const AVTreeKey pgcname;
extern const AVTreeKey pgcnum;
extern const AVTreeKey urls;
} // namespace DiscLayout::ProgramChainKeys

// A chapter: its name, number and links.
namespace DiscLayout::ChapterKeys {
extern const AVTreeKey chaptername;
extern const AVTreeKey chapternum;
extern const AVTreeKey urls;
} // namespace DiscLayout::ChapterKeys
