// Calls an API that Windows 8 introduced. The build's headers are pinned to
// Windows 7, so compiling this must fail: the files would not load there.
#include <windows.h>

void StackLimits(ULONG_PTR* low, ULONG_PTR* high) {
  GetCurrentThreadStackLimits(low, high);
}
