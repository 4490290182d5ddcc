/*
 * Writes a file under a temporary name in its final folder and then renames it into place, so the
 * final name shows either its old content or all of the new. CreatePendingFile picks an unused
 * temporary name and opens it; CompletePendingFile writes, flushes and closes it;
 * PublishPendingFile or PublishPendingPair renames it; DiscardPendingFile removes what is left.
 * Between these calls a PendingFile holds the open handle and the temporary name, and it is
 * emptied once published or discarded.
 */
#include "platform/pending_file.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/system_calls.h"

namespace velmora::platform {

namespace {

constexpr int kNameAttempts = 100;

HANDLE AsHandle(void* handle) {
  return static_cast<HANDLE>(handle);
}

}  // namespace

std::uint64_t TemporaryNameSeed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // << binds tighter than ^, so the process id fills the high 32 bits and the counter is XORed
  // over the whole word; two processes started at the same moment still get different seeds.
  return static_cast<std::uint64_t>(GetCurrentProcessId()) << 32 ^
         static_cast<std::uint64_t>(now.QuadPart);
}

// Windows files carry no permission bits: `mode` has no effect here, and a new
// file gets the folder's inherited access rights. CREATE_NEW makes "does it
// exist" and "create it" one step, as O_EXCL does.
bool CreatePendingFile(const char* finalName, unsigned, PendingFile& file, SystemError& error) {
  file = PendingFile{};
  const std::size_t folder = LeafOffset(finalName);
  // The folder part plus the temporary leaf must fit the fixed name buffer, or nothing is created.
  if (folder + kTemporaryNameSize > sizeof file.temporaryName) {
    error = ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  char prefix[kTemporaryPrefixSize];
  MakeTemporaryPrefix(finalName, prefix);
  const std::uint64_t seed = TemporaryNameSeed();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char name[kTemporaryNameSize];
    MakeTemporaryName(prefix, GetCurrentProcessId(), seed + static_cast<std::uint64_t>(attempt),
                      name);
    // The final name's folder part comes first, then the new leaf, so the later rename stays
    // within one folder.
    std::memcpy(file.temporaryName, finalName, folder);
    std::memcpy(file.temporaryName + folder, name, sizeof name);
    const HANDLE handle = CreateFileA(file.temporaryName, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.handle = handle;
      return true;
    }
    error = static_cast<SystemError>(GetLastError());
    // Only a name collision moves on to the next seed; any other error ends the search at once.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  file = PendingFile{};
  return false;
}

bool CompletePendingFile(PendingFile& file, const char* bytes, std::size_t size,
                         SystemError& error) {
  const HANDLE handle = AsHandle(file.handle);
  bool ok = true;
  while (ok && size > 0) {
    // WriteFile takes a DWORD count, so the bytes go in chunks of at most 2^30: 3 GiB takes three
    // calls.
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // A write of zero bytes counts as failure, so the loop cannot spin forever.
    if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) {
      error = static_cast<SystemError>(GetLastError());
      ok = false;
      break;
    }
    bytes += written;
    size -= written;
  }
  if (ok && !FlushFileBuffers(handle)) {
    error = static_cast<SystemError>(GetLastError());
    ok = false;
  }
  // Closed now: a file open for writing cannot be renamed.
  if (!CloseHandle(handle) && ok) {
    error = static_cast<SystemError>(GetLastError());
    ok = false;
  }
  // Cleared even on failure, so DiscardPendingFile does not close the handle twice; the temporary
  // name stays for it to delete.
  file.handle = nullptr;
  return ok;
}

// MoveFileExA without MOVEFILE_REPLACE_EXISTING fails when the name exists;
// with it, the name is replaced, not the file it named written through.
FilePublish PublishPendingFile(PendingFile& file, const char* finalName, bool replace,
                               SystemError& error) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExA(file.temporaryName, finalName, flags)) {
    error = static_cast<SystemError>(GetLastError());
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? FilePublish::exists
                                                                       : FilePublish::failed;
  }
  file = PendingFile{};
  return FilePublish::published;
}

// The first file's old content is kept under a temporary name by ReplaceFileA
// until the second is in place, and put back should the second fail.
FilePublish PublishPendingPair(PendingFile& first, const char* firstName, PendingFile& second,
                               const char* secondName, bool replace, const char*& failedName,
                               SystemError& error) {
  char backup[sizeof first.temporaryName] = {};
  FilePublish result = FilePublish::published;
  failedName = firstName;
  // Only an existing name that is to be replaced gets a backup; an empty backup buffer marks that
  // none was made.
  if (replace && NameExists(firstName)) {
    std::memcpy(backup, first.temporaryName, sizeof backup);
    // The backup name is the temporary name with its last four characters overwritten by .old, in
    // the same folder.
    std::memcpy(backup + std::strlen(backup) - 4, ".old", 4);
    if (!ReplaceFileA(firstName, first.temporaryName, backup, REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr)) {
      error = static_cast<SystemError>(GetLastError());
      return FilePublish::failed;
    }
    first = PendingFile{};
  } else {
    result = PublishPendingFile(first, firstName, replace, error);
  }
  // If the first file failed, the second is left pending for the caller to discard.
  if (result != FilePublish::published) return result;
  result = PublishPendingFile(second, secondName, replace, error);
  if (result == FilePublish::published) {
    if (backup[0] != '\0') DeleteFileA(backup);
    failedName = nullptr;
    return result;
  }
  failedName = secondName;
  // The second file failed after the first was in place. The old first file comes back from its
  // backup, or else the newly created first name is removed.
  if (backup[0] != '\0') {
    MoveFileExA(backup, firstName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  } else {
    DeleteFileA(firstName);
  }
  return result;
}

void DiscardPendingFile(PendingFile& file) {
  if (file.handle != nullptr) CloseHandle(AsHandle(file.handle));
  if (file.temporaryName[0] != '\0') DeleteFileA(file.temporaryName);
  file = PendingFile{};
}

bool NameExists(const char* name) {
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

void RemoveName(const char* name) {
  DeleteFileA(name);
}

}  // namespace velmora::platform
