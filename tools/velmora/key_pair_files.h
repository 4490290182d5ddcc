#pragma once

// The two files of a key pair, NAME.key (readable by its owner alone) and
// NAME.pub, as keygen and import-private write them: both appear, or neither.

#include <cstddef>
#include <string>

namespace velmora::cli {

struct KeyPairNames {
  std::string privateName;
  std::string publicName;
};

// "carol" and "carol.key" both name the pair carol.key and carol.pub.
KeyPairNames KeyPairNamesOf(const std::string& operand);

// kSuccess when neither file exists (or `force` allows replacing them); else
// the failure, said.
int CheckKeyPairNames(const KeyPairNames& names, bool force);

// Writes both files under temporary names, then gives each its name. Returns
// the exit status.
int WriteKeyPairFiles(const KeyPairNames& names, const char* publicFile, std::size_t publicSize,
                      const char* privateFile, std::size_t privateSize, bool force);

}  // namespace velmora::cli
