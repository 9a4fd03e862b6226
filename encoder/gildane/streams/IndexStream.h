// The access-unit index stream: passes every byte and aux message on to the main output stream,
// watches the MPEG video elementary stream go by and writes an XML index of its access units
// (position, PTS, duration, size, header and picture headers in base64) to a second stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "encoder/gildane/streams/FileStream.h"

namespace vivezudadev {
struct bufstream;
}

namespace gildane {

// A stream in front of main (which must not be null: "No main stream buffer ." goes to the
// callback and the answer is null) that writes the index to index (null: a plain pass-through).
// free_space, write_bytes, chunk_size and split_file are main's; bytes through write_bytes are
// not counted in the positions. The index stream never closes or destroys main or index: their
// owner does, after closing and destroying this one. close(abort) writes the pending unit unless
// abort is set, then the stream trailer. Null, after "Unable to allocate memory for
// open_bufstream_write_with_index.", when memory is short.
vivezudadev::bufstream* open_bufstream_write_with_index(vivezudadev::bufstream* main,
                                                        vivezudadev::bufstream* index,
                                                        StreamMessageCallback callback);

// The RFC 4648 base64 text of size bytes, "=" padded, no line breaks.
std::string Base64(const uint8_t* bytes, size_t size);

} // namespace gildane
