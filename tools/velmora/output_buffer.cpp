/*
 * Gathers text and writes it out through Print once 64 KiB has built up, or when flushed.
 */
#include "tools/velmora/output_buffer.h"

#include <cstddef>

#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

bool Emit(OutputBuffer& output, std::string_view text, int& status) {
  output.pending.append(text);
  return output.pending.size() < kFlushSize || FlushOutput(output, status);
}

bool FlushOutput(OutputBuffer& output, int& status) {
  if (output.pending.empty()) return true;
  const bool written = Print(output.pending, status);
  // Cleared even after a failed write, so no text is written twice.
  output.pending.clear();
  return written;
}

}  // namespace velmora::cli
