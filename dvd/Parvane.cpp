// The DVD authoring engine's shared library: the subsystem libraries are linked in whole; the
// engine's exported C functions are the only symbols it shows.
