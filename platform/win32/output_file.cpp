#include "platform/output_file.h"

#include <windows.h>

namespace velmora::platform {

// Windows names its devices (NUL, CON) apart from its files, and a rename never
// replaces one: every existing name that is not a folder may be replaced as far
// as this is concerned, and the system refuses the rest.
OutputKind KindOfOutput(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return OutputKind::absent;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return OutputKind::other;
  return OutputKind::replaceable;
}

bool NamesOneFile(const char* first, const char* second) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  bool same = false;
  const HANDLE one = CreateFileA(first, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const HANDLE two = CreateFileA(second, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (one != INVALID_HANDLE_VALUE && two != INVALID_HANDLE_VALUE &&
      GetFileInformationByHandle(one, &a) && GetFileInformationByHandle(two, &b)) {
    same = a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  }
  if (one != INVALID_HANDLE_VALUE) CloseHandle(one);
  if (two != INVALID_HANDLE_VALUE) CloseHandle(two);
  return same;
}

SystemError WriteToStream(const char*, const char*, std::size_t) {
  return ERROR_NOT_SUPPORTED;
}

}  // namespace velmora::platform
