// velmora.dll's entry point. The library's state is static data the loader sets
// up, so there is nothing to do on load, unload or thread start and end.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
