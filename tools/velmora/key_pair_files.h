#pragma once

// The two files of a key pair, NAME.key (readable by its owner alone) and
// NAME.pub, as keygen and import-private write them: both appear, or neither.

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/velmora/options.h"

namespace velmora::cli {

struct KeyPairNames {
  std::string privateName;
  std::string publicName;
};

// The names of NAME's pair: a final ".key" or ".pub" of the operand is the
// suffix ("carol", "carol.key" and "carol.pub" all name carol.key and
// carol.pub). False when nothing is left to name a file: "sub/", "sub/.key".
bool KeyPairNamesOf(const std::string& operand, KeyPairNames& names);

// kSuccess when neither name is taken, or `force` allows replacing what has
// it (regular files only); else the failure, said as `command`'s.
int CheckKeyPairNames(const KeyPairNames& names, bool force, const std::string& command);

// Writes both files unnamed or under temporary names, then gives both their
// names or neither, the private key first. Returns the exit status.
int WriteKeyPairFiles(const KeyPairNames& names, const char* publicFile, std::size_t publicSize,
                      const char* privateFile, std::size_t privateSize, bool force);

struct PrivateKey;

// The pair of `key` (its public key known), the private key protected by a
// passphrase unless `options` say --no-passphrase; `command` names the command
// in messages. Returns the exit status. Called after the key is made, so that
// the passphrase's and the files' buffers are not on the stack beneath the
// library's call.
int WriteNewKeyPair(const KeyPairNames& names, const PrivateKey& key, const Options& options,
                    std::string_view command, bool force);

}  // namespace velmora::cli
