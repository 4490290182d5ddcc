#pragma once

// Where passphrases come from: the terminal, asked without echo; for scripts a
// file (--passphrase-file, its first line) or an open file descriptor named by
// an environment variable (VELMORA_PASSPHRASE_FD=3 ... 3<file). Never from the
// command line, where other users can read it.

#include <cstddef>
#include <span>
#include <string>

#include "tools/velmora/options.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {

constexpr std::size_t kPassphraseLimit = 1024;

struct Passphrase {
  SecretText<kPassphraseLimit> buffer;
  std::size_t length = 0;
  std::span<const char> View() const { return {buffer.text, length}; }
};

// Where one passphrase may come from: an option naming a file, an environment
// variable naming a descriptor.
struct PassphraseSource {
  std::string_view fileOption;     // "--passphrase-file"
  const char* descriptorVariable;  // "VELMORA_PASSPHRASE_FD"
};

constexpr PassphraseSource kPassphraseSource = {"--passphrase-file", "VELMORA_PASSPHRASE_FD"};
constexpr PassphraseSource kNewPassphraseSource = {"--new-passphrase-file",
                                                   "VELMORA_NEW_PASSPHRASE_FD"};

// The options that name passphrase files, for the commands' tables.
constexpr OptionSpec kPassphraseFileOption = {"--passphrase-file", "", "a file name"};
constexpr OptionSpec kNewPassphraseFileOption = {"--new-passphrase-file", "", "a file name"};

// The passphrase of the existing key file `keyName`: from `source`, else asked
// once on the terminal. False, after a message in `status`, when there is none.
bool ReadPassphrase(const Options& options, const PassphraseSource& source,
                    const std::string& keyName, Passphrase& passphrase, int& status);

// A passphrase for a key about to be written: from `source`, else asked twice
// on the terminal (the two must agree). Never empty. False, after a message in
// `status`, when there is none; `command` names the command in the message.
bool ReadNewPassphrase(const Options& options, const PassphraseSource& source,
                       std::string_view command, Passphrase& passphrase, int& status);

}  // namespace velmora::cli
