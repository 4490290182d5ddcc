#pragma once

// --lines: each line of the input is one message (line_reader.h has the rules
// of a line). A message line holds UTF-8 text of at most kLineLimit bytes; an
// empty line is the empty message. A line that breaks the rules gets no
// signature or verdict of its own: it is named on standard error, and the
// exit status is 2.

#include <string>

#include "tools/velmora/key_id.h"
#include "tools/velmora/verdicts.h"

namespace velmora::cli {

// Prints "SIGNATURE<TAB>LINE" for each line of `input` ("-": standard input),
// or with `raw` the signature alone, and an empty line for a line refused.
int SignLines(const char* key, const std::string& keyName, const std::string& input, bool raw);

// Checks each "SIGNATURE<TAB>LINE" of `input` against `key`, a verdict per line.
int VerifyLines(const char* key, const KeyId& keyId, const std::string& input, VerdictStyle style);

}  // namespace velmora::cli
