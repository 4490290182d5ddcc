#include "platform/system_error.h"

#include <cstring>

namespace velmora::platform {

const char* SystemErrorText(SystemError error) {
  return std::strerror(error);
}

}  // namespace velmora::platform
