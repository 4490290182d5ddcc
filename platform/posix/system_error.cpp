/*
 * Platform errors are errno values: their text comes from strerror, and the two named errors are
 * ENOMEM and ENAMETOOLONG.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

#include "platform/system_calls.h"

namespace velmora::platform {

const char* SystemErrorText(SystemError error) {
  return std::strerror(error);
}

SystemError OutOfMemoryError() {
  return ENOMEM;
}

SystemError NameTooLongError() {
  return ENAMETOOLONG;
}

}  // namespace velmora::platform
