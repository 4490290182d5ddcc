#include "platform/owned_file.h"

#include <windows.h>

namespace velmora::platform {

// Windows files carry no permission bits: `mode` has no effect here, and a new
// file gets the folder's inherited access rights. CREATE_NEW makes "does it
// exist" and "create it" one step, as O_EXCL does; FILE_FLAG_OPEN_REPARSE_POINT
// opens a symbolic link itself instead of the file it names.
FileWrite WriteOwnedFile(const char* name, const char* bytes, std::size_t size, unsigned,
                         bool replace) {
  const HANDLE handle =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, replace ? CREATE_ALWAYS : CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FileWrite::exists
                                                                       : FileWrite::failed;
  }
  bool ok = true;
  while (ok && size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    ok = WriteFile(handle, bytes, chunk, &written, nullptr) != 0 && written != 0;
    bytes += written;
    size -= written;
  }
  if (!CloseHandle(handle)) ok = false;
  return ok ? FileWrite::written : FileWrite::failed;
}

}  // namespace velmora::platform
