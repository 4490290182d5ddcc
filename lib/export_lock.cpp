#include "lib/export_lock.h"

namespace velmora {

constinit std::mutex exportLock;

}  // namespace velmora
