#pragma once

// What came of decoding a key or a signature in a standard format; beside it,
// a string says what was wrong.

namespace velmora::formats {

enum class Decoded {
  ok,
  malformed,    // not the DER (or PEM) of the shape expected
  foreign,      // well formed, but something other than velmora's: another curve or
                // algorithm, another kind of PEM block
  unsupported,  // a form velmora does not read (a compressed point, say)
};

}  // namespace velmora::formats
