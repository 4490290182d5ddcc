// The checker's reader (the short-message build's settings) on the input as the
// whole vector text, in a buffer of exactly its size where a mapped file would
// leave slack up to the page end: a read past the text is caught at once.
// Run with -close_fd_mask=3: the checker prints its digests and reports.

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "tools/sha1check/vector_check.h"

using namespace velmora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = AsText(data, size);
  const auto text = ExactBytes(input);
  if (velmora::CheckVectorText(reinterpret_cast<const char*>(text.get()), size) ==
      velmora::VectorOutcome::malformed) {
    velmora::ReportMalformed();
  }
  return 0;
}
