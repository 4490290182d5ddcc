/*
 * Gets a passphrase from one of three sources in a fixed order: a file named by an option, a
 * descriptor named by an environment variable, then a hidden prompt on the terminal. Each helper
 * returns a Found. It is passphrase when it filled the caller's Passphrase, none when its source
 * is absent and the next may be tried, and failed when `status` already holds the message.
 * FromScript chooses between the two script sources. ReadPassphrase and ReadNewPassphrase turn to
 * the terminal only on none. ReadNewPassphrase also asks twice there and refuses an empty
 * passphrase from any source.
 */
#include "tools/velmora/passphrase.h"

#include <cstdlib>
#include <cstring>

#include "platform/small_file.h"
#include "platform/terminal.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

// Only none lets a caller move on to the next source; failed stops the search with `status` set.
enum class Found { passphrase, none, failed };

// A passphrase file is read whole, up to this size.
constexpr std::size_t kPassphraseFileLimit = 4 * 1024;

// The first line of `text`, without its line break, into `passphrase`.
void FirstLine(std::string_view text, Passphrase& passphrase) {
  // The line ends at the first line break, or at the end of the text when there is none. A
  // trailing CR is dropped, so "abc\r\nxyz" gives length 3, "abc".
  std::size_t length = text.find('\n');
  if (length == std::string_view::npos) length = text.size();
  if (length > 0 && text[length - 1] == '\r') --length;
  std::memcpy(passphrase.buffer.text, text.data(), length);
  passphrase.length = length;
}

Found FromFile(const std::string& name, Passphrase& passphrase, int& status) {
  StaticSecretText<struct PassphraseFileBuffer, kPassphraseFileLimit> file;
  std::size_t size = 0;
  bool othersHaveAccess = false;
  platform::SystemError error = 0;
  const platform::FileOpen opened = platform::ReadSmallFile(
      name.c_str(), file.text, sizeof file.text, size, othersHaveAccess, error);
  if (opened != platform::FileOpen::opened) {
    // A file that cannot be opened ends the search as failed; it never falls back to the
    // descriptor or the terminal.
    status = FailToOpen(name, opened, error,
                        name + " is larger than " + std::to_string(kPassphraseFileLimit) +
                            " bytes; a passphrase file holds the passphrase on its first line");
    return Found::failed;
  }
  const std::string_view text(file.text, size);
  // With no line break the whole file is the line. The check allows one byte over the limit for a
  // CR that FirstLine removes: 1024 bytes plus "\r\n" gives end 1025, which passes, and FirstLine
  // keeps 1024.
  const std::size_t end = text.find('\n');
  // The line, and a CR before its break.
  if ((end == std::string_view::npos ? size : end) > kPassphraseLimit + 1) {
    status = Fail("the passphrase in " + name + " is longer than " +
                  std::to_string(kPassphraseLimit) + " bytes");
    return Found::failed;
  }
  FirstLine(text, passphrase);
  return Found::passphrase;
}

Found FromDescriptor(const char* variable, Passphrase& passphrase, int& status) {
  const char* value = std::getenv(variable);
  // An unset variable is not an error: the terminal is asked next.
  if (value == nullptr) return Found::none;
  char* end = nullptr;
  const long descriptor = std::strtol(value, &end, 10);
  // This rejects an empty value, trailing characters such as "3x", negative numbers and anything
  // above 1'000'000. The upper bound keeps the number inside an int for the cast below; "3" gives
  // descriptor 3.
  if (*value == '\0' || *end != '\0' || descriptor < 0 || descriptor > 1'000'000) {
    status = Fail(std::string(variable) + " is \"" + value + "\", not a file descriptor's number");
    return Found::failed;
  }
  platform::SystemError error = 0;
  switch (platform::ReadDescriptorLine(static_cast<int>(descriptor), passphrase.buffer.text,
                                       kPassphraseLimit, passphrase.length, error)) {
    case platform::LineRead::read:
      return Found::passphrase;
    // A variable naming a closed descriptor is an error, not a reason to ask on the terminal.
    case platform::LineRead::noSource:
      status = Fail(std::string(variable) + " names descriptor " + value + ", which is not open");
      return Found::failed;
    case platform::LineRead::tooLong:
      status = Fail("the passphrase on descriptor " + std::string(value) + " is longer than " +
                    std::to_string(kPassphraseLimit) + " bytes");
      return Found::failed;
    case platform::LineRead::failed:
      break;
  }
  // Only LineRead::failed reaches here, reported with the system error.
  status = FailWithReason("cannot read descriptor " + std::string(value), error);
  return Found::failed;
}

// From the option's file, else from the variable's descriptor.
Found FromScript(const Options& options, const PassphraseSource& source, Passphrase& passphrase,
                 int& status) {
  // When the option is given, only its file is read and the descriptor variable is ignored even if
  // set.
  if (const std::string* file = options.Value(source.fileOption)) {
    return FromFile(*file, passphrase, status);
  }
  return FromDescriptor(source.descriptorVariable, passphrase, status);
}

Found FromTerminal(const char* prompt, Passphrase& passphrase, int& status) {
  platform::SystemError error = 0;
  switch (platform::AskHiddenLine(prompt, passphrase.buffer.text, kPassphraseLimit,
                                  passphrase.length, error)) {
    case platform::LineRead::read:
      return Found::passphrase;
    // No terminal to ask on gives none; the callers turn that into a message naming the script
    // sources.
    case platform::LineRead::noSource:
      return Found::none;
    case platform::LineRead::tooLong:
      status = Fail("the passphrase is longer than " + std::to_string(kPassphraseLimit) + " bytes");
      return Found::failed;
    case platform::LineRead::failed:
      break;
  }
  status = FailWithReason("cannot read the passphrase from the terminal", error);
  return Found::failed;
}

// For kPassphraseSource this gives "--passphrase-file FILE or VELMORA_PASSPHRASE_FD".
std::string Sources(const PassphraseSource& source) {
  return std::string(source.fileOption) + " FILE or " + source.descriptorVariable;
}

}  // namespace

bool ReadPassphrase(const Options& options, const PassphraseSource& source,
                    const std::string& keyName, Passphrase& passphrase, int& status) {
  Found found = FromScript(options, source, passphrase, status);
  if (found == Found::none) {
    const std::string prompt = "Passphrase for " + keyName + ": ";
    found = FromTerminal(prompt.c_str(), passphrase, status);
  }
  // This is reached only when neither the script sources nor the terminal were there; a failed
  // source has already set `status`.
  if (found == Found::none) {
    status = Fail(keyName +
                  " is protected by a passphrase, and there is no terminal to ask it on: "
                  "give " +
                  Sources(source));
  }
  return found == Found::passphrase;
}

bool ReadNewPassphrase(const Options& options, const PassphraseSource& source,
                       std::string_view command, Passphrase& passphrase, int& status) {
  Found found = FromScript(options, source, passphrase, status);
  if (found == Found::none) {
    found = FromTerminal("New passphrase: ", passphrase, status);
    if (found == Found::passphrase) {
      // The second answer goes into its own Passphrase so the first survives for the comparison.
      Passphrase again;
      found = FromTerminal("The same again: ", again, status);
      // Only two successful readings are compared. The lengths are compared first, so memcmp reads
      // no further than both hold. A failed or absent second reading leaves `found` to the checks
      // below.
      if (found == Found::passphrase &&
          (again.length != passphrase.length ||
           std::memcmp(again.buffer.text, passphrase.buffer.text, passphrase.length) != 0)) {
        status = Fail("the two passphrases differ; nothing was written");
        return false;
      }
    }
  }
  if (found == Found::none) {
    status = Fail(std::string(command) +
                  " protects the key with a passphrase, and there is no terminal to ask it on: "
                  "give " +
                  Sources(source) + ", or --no-passphrase for a key without one");
    return false;
  }
  // The failed outcome already set `status`.
  if (found != Found::passphrase) return false;
  // This applies to every source, so a passphrase file with an empty first line is refused too.
  if (passphrase.length == 0) {
    status = Fail("an empty passphrase protects nothing; --no-passphrase writes a key without one");
    return false;
  }
  return true;
}

}  // namespace velmora::cli
