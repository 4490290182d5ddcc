#include "platform/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/system_calls.h"

namespace velmora::platform {

static_assert(sizeof PendingFile::temporaryName == kTemporaryNameSize);

namespace {

constexpr int kNameAttempts = 100;

// The folder of `finalName`, open for the *at calls, the lock and fsync.
int OpenFolder(const char* finalName, SystemError& error) {
  const std::size_t leaf = LeafOffset(finalName);
  const std::string folder = leaf == 0 ? "." : std::string(finalName, leaf);
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) error = errno;
  return descriptor;
}

// When this process started, in nanoseconds of the real-time clock, rounded
// up to the kernel's clock tick; 0 when that cannot be told, so that nothing
// counts as older.
std::int64_t ProcessStartTime() {
  std::FILE* stat = std::fopen("/proc/self/stat", "re");
  if (stat == nullptr) return 0;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  // The 22nd field, start time in clock ticks after boot; the second field,
  // the command, may hold spaces and parentheses and ends at the last ')'.
  const char* at = read ? std::strrchr(line, ')') : nullptr;
  for (int field = 2; field < 22 && at != nullptr; ++field) at = std::strchr(at + 1, ' ');
  unsigned long long ticks = 0;
  if (at == nullptr || std::sscanf(at + 1, "%llu", &ticks) != 1) return 0;
  timespec sinceBoot{}, now{};
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0 ||
      ::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return 0;
  }
  constexpr std::int64_t kBillion = 1000000000;
  const auto started = static_cast<std::int64_t>(ticks + 1) * (kBillion / perSecond);
  const std::int64_t age = sinceBoot.tv_sec * kBillion + sinceBoot.tv_nsec - started;
  return now.tv_sec * kBillion + now.tv_nsec - age;
}

// Removes the temporary files of `prefix` in `folder` that a killed process
// left: regular files of this user with the mode this one gets (`mode` less
// the umask), older than this process, whose process is gone. Files of a
// process still at work are kept.
void RemoveStaleTemporaries(int folder, const char (&prefix)[kTemporaryPrefixSize], mode_t mode) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode &= ~mask;
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  std::int64_t started = -1;
  while (const dirent* entry = ::readdir(entries)) {
    if (std::strncmp(entry->d_name, prefix, kTemporaryPrefixSize - 1) != 0) continue;
    const std::uint32_t owner = TemporaryProcessId(entry->d_name);
    struct stat info {};
    if (owner == 0 || ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != mode) {
      continue;
    }
    if (started < 0) started = ProcessStartTime();
    if (info.st_mtim.tv_sec * std::int64_t{1000000000} + info.st_mtim.tv_nsec >= started) continue;
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(entries);
}

// Whether a file made with O_TMPFILE can be given a name: linkat reaches it
// through /proc/self/fd.
bool UnnamedFilesCanBeNamed() {
  return ::access("/proc/self/fd", X_OK) == 0;
}

// Gives `name` in `folder` to the file `from` names there (through /proc for
// an unnamed file), failing when `name` exists.
int LinkTo(const PendingFile& file, int folder, const char* name) {
  if (file.unnamed) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", file.descriptor);
    return ::linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW);
  }
  return ::linkat(folder, file.temporaryName, folder, name, 0);
}

// A fresh temporary name in `folder` for what `from` names there (its final
// name, or an unnamed file); false, with the reason, when there is nothing to
// link or no name could be had. ENOENT says there was nothing.
bool LinkToTemporary(int folder, const char* from, const PendingFile* unnamed,
                     const char (&prefix)[kTemporaryPrefixSize], char (&name)[kTemporaryNameSize],
                     SystemError& error) {
  const std::uint64_t seed = TemporaryNameSeed();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    MakeTemporaryName(prefix, static_cast<std::uint32_t>(::getpid()),
                      seed + static_cast<std::uint64_t>(attempt), name);
    const int linked = unnamed != nullptr ? LinkTo(*unnamed, folder, name)
                                          : ::linkat(folder, from, folder, name, 0);
    if (linked == 0) return true;
    if (errno != EEXIST) break;
  }
  error = errno;
  name[0] = '\0';
  return false;
}

// Gives the completed file its final name `leaf` in its folder: the naming
// step of PublishPendingFile, without the folder's fsync.
FilePublish Name(PendingFile& file, const char* leaf, bool replace, SystemError& error) {
  if (!replace) {
    // linkat fails when the name exists, with no moment where it is taken twice.
    if (LinkTo(file, file.folder, leaf) != 0) {
      error = errno;
      return error == EEXIST ? FilePublish::exists : FilePublish::failed;
    }
    if (!file.unnamed) ::unlinkat(file.folder, file.temporaryName, 0);
    file.temporaryName[0] = '\0';
    file.unnamed = false;
    return FilePublish::published;
  }
  // renameat replaces the name itself, whatever it is; an unnamed file first
  // needs a name to rename.
  if (file.unnamed) {
    char prefix[kTemporaryPrefixSize];
    MakeTemporaryPrefix(leaf, prefix);
    if (!LinkToTemporary(file.folder, nullptr, &file, prefix, file.temporaryName, error)) {
      return FilePublish::failed;
    }
    file.unnamed = false;
  }
  if (::renameat(file.folder, file.temporaryName, file.folder, leaf) != 0) {
    error = errno;
    return FilePublish::failed;
  }
  file.temporaryName[0] = '\0';
  return FilePublish::published;
}

// Closes what a published file still holds open.
void Close(PendingFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  if (file.folder >= 0) ::close(file.folder);
  file = PendingFile{};
}

}  // namespace

std::uint64_t TemporaryNameSeed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(now.tv_nsec) ^
         static_cast<std::uint64_t>(now.tv_sec);
}

bool CreatePendingFile(const char* finalName, unsigned mode, PendingFile& file,
                       SystemError& error) {
  file = PendingFile{};
  file.folder = OpenFolder(finalName, error);
  if (file.folder < 0) return false;
  char prefix[kTemporaryPrefixSize];
  MakeTemporaryPrefix(finalName, prefix);
  const auto permissions = static_cast<mode_t>(mode);
  RemoveStaleTemporaries(file.folder, prefix, permissions);

  if (UnnamedFilesCanBeNamed()) {
    const int descriptor =
        ::openat(file.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
    if (descriptor >= 0) {
      file.descriptor = descriptor;
      file.unnamed = true;
      return true;
    }
    // Old kernels (EISDIR) and file systems without unnamed files fall back to
    // a temporary name; any other failure would meet that as well.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error = errno;
      DiscardPendingFile(file);
      return false;
    }
  }
  const std::uint64_t seed = TemporaryNameSeed();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    MakeTemporaryName(prefix, static_cast<std::uint32_t>(::getpid()),
                      seed + static_cast<std::uint64_t>(attempt), file.temporaryName);
    // O_EXCL with O_NOFOLLOW: never open something an attacker placed there.
    const int descriptor =
        ::openat(file.folder, file.temporaryName,
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (descriptor >= 0) {
      file.descriptor = descriptor;
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  file.temporaryName[0] = '\0';
  DiscardPendingFile(file);
  return false;
}

bool CompletePendingFile(PendingFile& file, const char* bytes, std::size_t size,
                         SystemError& error) {
  while (size > 0) {
    const ssize_t written = ::write(file.descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  // Some file systems report a full disk only when the data is flushed.
  if (::fsync(file.descriptor) != 0) {
    error = errno;
    return false;
  }
  return true;
}

FilePublish PublishPendingFile(PendingFile& file, const char* finalName, bool replace,
                               SystemError& error) {
  const FilePublish result = Name(file, finalName + LeafOffset(finalName), replace, error);
  if (result != FilePublish::published) return result;
  // The new name is in the folder, which is pushed to the disk as the file was.
  ::fsync(file.folder);
  Close(file);
  return result;
}

FilePublish PublishPendingPair(PendingFile& first, const char* firstName, PendingFile& second,
                               const char* secondName, bool replace, const char*& failedName,
                               SystemError& error) {
  const int folder = first.folder;
  const char* firstLeaf = firstName + LeafOffset(firstName);
  while (::flock(folder, LOCK_EX) != 0 && errno == EINTR) {
  }
  // What the first name names now, kept under a temporary name until the
  // second is in place. Where the file system has no hard links there is no
  // such copy, and a failure of the second leaves the first replaced.
  char backup[kTemporaryNameSize] = {};
  if (replace) {
    char prefix[kTemporaryPrefixSize];
    MakeTemporaryPrefix(firstName, prefix);
    SystemError ignored = 0;
    LinkToTemporary(folder, firstLeaf, nullptr, prefix, backup, ignored);
  }
  FilePublish result = Name(first, firstLeaf, replace, error);
  failedName = firstName;
  if (result == FilePublish::published) {
    result = Name(second, secondName + LeafOffset(secondName), replace, error);
    failedName = secondName;
    if (result != FilePublish::published) {
      if (backup[0] != '\0') {
        ::renameat(folder, backup, folder, firstLeaf);
        backup[0] = '\0';
      } else {
        ::unlinkat(folder, firstLeaf, 0);
      }
    }
  }
  if (backup[0] != '\0') ::unlinkat(folder, backup, 0);
  ::fsync(folder);
  ::flock(folder, LOCK_UN);
  if (result == FilePublish::published) {
    Close(first);
    Close(second);
    failedName = nullptr;
  }
  return result;
}

void DiscardPendingFile(PendingFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  if (file.temporaryName[0] != '\0' && file.folder >= 0) {
    ::unlinkat(file.folder, file.temporaryName, 0);
  }
  if (file.folder >= 0) ::close(file.folder);
  file = PendingFile{};
}

bool NameExists(const char* name) {
  struct stat info {};
  return ::lstat(name, &info) == 0;
}

void RemoveName(const char* name) {
  ::unlink(name);
}

}  // namespace velmora::platform
