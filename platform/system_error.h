#pragma once

namespace velmora::platform {

// Why a call into the operating system failed, as the system numbers it (errno).
// 0 means no failure.
using SystemError = int;

// The system's own one-line description of `error`, e.g. "No space left on device".
// The text is static; it stays valid until the next call.
const char* SystemErrorText(SystemError error);

}  // namespace velmora::platform
