/* Preloaded (LD_PRELOAD) into a program under test, to make its file system
 * calls meet what a test cannot arrange otherwise. Each behaviour is off
 * unless its variable is set:
 *   VELMORA_SHIM_NO_TMPFILE   open with O_TMPFILE fails with EOPNOTSUPP, as on
 *                             a file system without unnamed files
 *   VELMORA_SHIM_KILL_AT=S    the process kills itself (SIGKILL) when a link or
 *                             rename is about to give a name ending in S
 *   VELMORA_SHIM_FAIL_AT=S    such a link or rename fails with EPERM instead,
 *                             as on an immutable file
 *   VELMORA_SHIM_LOG=FILE     appends "link NAME", "rename NAME", "fsync file"
 *                             and "fsync folder" lines to FILE, in call order
 *   VELMORA_SHIM_ABORT_AT_INPUT  the process aborts (SIGABRT, which dumps core)
 *                             when it first reads standard input: a crash at
 *                             a known moment, after a key file was read */
#define _GNU_SOURCE
#undef _FILE_OFFSET_BITS /* open and open64 are both defined here, each as itself */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int EndsWith(const char* name, const char* end) {
  const size_t n = strlen(name), e = strlen(end);
  return n >= e && strcmp(name + n - e, end) == 0;
}

static void Log(const char* what, const char* name) {
  const char* file = getenv("VELMORA_SHIM_LOG");
  FILE* log;
  if (file == NULL) return;
  log = fopen(file, "a");
  if (log == NULL) return;
  fprintf(log, "%s%s%s\n", what, name != NULL ? " " : "", name != NULL ? name : "");
  fclose(log);
}

/* What happens before a call gives the name `to`: nothing (0), or a failure (-1). */
static int BeforeNaming(const char* what, const char* to) {
  const char* kill = getenv("VELMORA_SHIM_KILL_AT");
  const char* fail = getenv("VELMORA_SHIM_FAIL_AT");
  Log(what, to);
  if (kill != NULL && EndsWith(to, kill)) raise(SIGKILL);
  if (fail != NULL && EndsWith(to, fail)) {
    errno = EPERM;
    return -1;
  }
  return 0;
}

typedef void (*Function)(void);

/* The next definition of `name`: the C library's. */
static Function Next(const char* name) {
  Function next;
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(&next, &found, sizeof next);
  return next;
}

#define NEXT(name) ((__typeof__(&name))Next(#name))

static int RefuseUnnamed(int flags) {
  if ((flags & O_TMPFILE) == O_TMPFILE && getenv("VELMORA_SHIM_NO_TMPFILE") != NULL) {
    errno = EOPNOTSUPP;
    return 1;
  }
  return 0;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  va_list arguments;
  va_start(arguments, flags);
  if (flags & (O_CREAT | O_TMPFILE)) mode = va_arg(arguments, mode_t);
  va_end(arguments);
  if (RefuseUnnamed(flags)) return -1;
  return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  va_list arguments;
  va_start(arguments, flags);
  if (flags & (O_CREAT | O_TMPFILE)) mode = va_arg(arguments, mode_t);
  va_end(arguments);
  if (RefuseUnnamed(flags)) return -1;
  return NEXT(open64)(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  mode_t mode = 0;
  va_list arguments;
  va_start(arguments, flags);
  if (flags & (O_CREAT | O_TMPFILE)) mode = va_arg(arguments, mode_t);
  va_end(arguments);
  if (RefuseUnnamed(flags)) return -1;
  return NEXT(openat)(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  mode_t mode = 0;
  va_list arguments;
  va_start(arguments, flags);
  if (flags & (O_CREAT | O_TMPFILE)) mode = va_arg(arguments, mode_t);
  va_end(arguments);
  if (RefuseUnnamed(flags)) return -1;
  return NEXT(openat64)(folder, path, flags, mode);
}

int link(const char* from, const char* to) {
  if (BeforeNaming("link", to) != 0) return -1;
  return NEXT(link)(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if (BeforeNaming("link", to) != 0) return -1;
  return NEXT(linkat)(fromFolder, from, toFolder, to, flags);
}

int rename(const char* from, const char* to) {
  if (BeforeNaming("rename", to) != 0) return -1;
  return NEXT(rename)(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (BeforeNaming("rename", to) != 0) return -1;
  return NEXT(renameat)(fromFolder, from, toFolder, to);
}

ssize_t read(int descriptor, void* to, size_t size) {
  if (descriptor == 0 && getenv("VELMORA_SHIM_ABORT_AT_INPUT") != NULL) abort();
  return NEXT(read)(descriptor, to, size);
}

int fsync(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) == 0)
    Log(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file", NULL);
  return NEXT(fsync)(descriptor);
}
