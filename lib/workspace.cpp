#include "lib/workspace.h"

namespace velmora {

Workspace workspace;

}  // namespace velmora
