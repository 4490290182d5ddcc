#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "lib/workspace.h"

namespace velmora::test {

// Success when every scratch field of the arithmetic and the curve routines is
// zero; the active modulus and its complement are meant to persist.
inline ::testing::AssertionResult ScratchIsClear() {
  struct Field {
    const char* name;
    const void* address;
    std::size_t size;
  };
#define VELMORA_FIELD(f)                 \
  Field {                                \
#f, &workspace.f, sizeof workspace.f \
  }
  const Field fields[] = {
      VELMORA_FIELD(digestWide), VELMORA_FIELD(product),     VELMORA_FIELD(t1),
      VELMORA_FIELD(t2),         VELMORA_FIELD(t3),          VELMORA_FIELD(scalar),
      VELMORA_FIELD(multiple),   VELMORA_FIELD(accumulator), VELMORA_FIELD(inverseU),
      VELMORA_FIELD(inverseV),   VELMORA_FIELD(inverseX1),   VELMORA_FIELD(inverseX2),
      VELMORA_FIELD(fold),       VELMORA_FIELD(lowLimbs),
  };
#undef VELMORA_FIELD
  std::string dirty;
  for (const Field& field : fields) {
    const auto* bytes = static_cast<const unsigned char*>(field.address);
    for (std::size_t i = 0; i < field.size; ++i) {
      if (bytes[i] != 0) {
        dirty += std::string(" ") + field.name;
        break;
      }
    }
  }
  if (dirty.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "scratch left behind in workspace:" << dirty;
}

}  // namespace velmora::test
