#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "lib/export/workspace.h"
#include "lib/reference/reference_scratch.h"

namespace velmora::test {

// The Workspace with what persists between calls by rule cleared: the random
// pool, the active modulus and its complement. Every
// other byte of every record must be zero between calls, so a record or field
// added later is covered without naming it here.
inline Workspace WorkspaceWithoutPersistentState() {
  Workspace rest = workspace;
  rest.pool = {};
  rest.modulus = {};
  return rest;
}

// Names the first nonzero byte of the Workspace outside what persists, or of
// the reference layer's scratch, or "".
inline std::string WorkspaceLeftOver() {
  const Workspace rest = WorkspaceWithoutPersistentState();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&rest);
  for (std::size_t i = 0; i < sizeof rest; ++i) {
    if (bytes[i] != 0) return "Workspace byte " + std::to_string(i);
  }
  const auto* reference = reinterpret_cast<const unsigned char*>(&referenceScratch);
  for (std::size_t i = 0; i < sizeof referenceScratch; ++i) {
    if (reference[i] != 0) return "ReferenceScratch byte " + std::to_string(i);
  }
  return "";
}

// Success when the routines left nothing in the Workspace but what persists.
inline ::testing::AssertionResult ScratchIsClear() {
  const std::string leftOver = WorkspaceLeftOver();
  if (leftOver.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "scratch left behind at " << leftOver << "; ";
}

}  // namespace velmora::test
