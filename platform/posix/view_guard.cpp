#include "platform/posix/view_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>

namespace velmora::platform {

namespace {

// A program maps a file or two at a time; these few records need no allocation.
struct Guard {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while the guard is being set or released
  std::atomic<std::uintptr_t> end{0};    // page-rounded: the view's last page is whole
  std::atomic<bool> changed{false};
};
Guard guards[8];

std::atomic<bool> handlerSet{false};
std::atomic_flag settingHandler = ATOMIC_FLAG_INIT;
struct sigaction previousAction;
std::uintptr_t pageSize;

// Zeros over the rest of the view: the file has shrunk, so every later page of
// it is gone as well, and one mapping spares a signal per page.
bool ZeroRestOfView(std::uintptr_t address) {
  for (Guard& guard : guards) {
    const std::uintptr_t begin = guard.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = guard.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) continue;
    const std::uintptr_t page = address & ~(pageSize - 1);
    void* const zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) return false;
    guard.changed.store(true, std::memory_order_release);
    return true;
  }
  return false;
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  // si_code > 0: raised by a fault, not sent by a process.
  if (info->si_code > 0 && ZeroRestOfView(reinterpret_cast<std::uintptr_t>(info->si_addr))) return;
  if ((previousAction.sa_flags & SA_SIGINFO) != 0) {
    previousAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
    previousAction.sa_handler(signal);
    return;
  }
  // Not ours to handle: the old disposition takes over. A fault repeats when the
  // instruction runs again; a sent signal is sent once more.
  ::sigaction(SIGBUS, &previousAction, nullptr);
  if (info->si_code <= 0) ::raise(signal);
}

bool SetHandler(SystemError& error) {
  if (handlerSet.load(std::memory_order_acquire)) return true;
  // One thread sets it: a second would record the first's handler as the old one.
  while (settingHandler.test_and_set(std::memory_order_acquire)) {
  }
  bool ok = handlerSet.load(std::memory_order_relaxed);
  if (!ok) {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ok = ::sigaction(SIGBUS, &action, &previousAction) == 0;
    if (ok)
      handlerSet.store(true, std::memory_order_release);
    else
      error = errno;
  }
  settingHandler.clear(std::memory_order_release);
  return ok;
}

}  // namespace

int GuardView(const void* view, std::size_t size, SystemError& error) {
  if (!SetHandler(error)) return -1;
  for (int number = 0; number < static_cast<int>(std::size(guards)); ++number) {
    Guard& guard = guards[number];
    if (guard.taken.exchange(true, std::memory_order_acq_rel)) continue;
    const auto begin = reinterpret_cast<std::uintptr_t>(view);
    guard.changed.store(false, std::memory_order_relaxed);
    guard.end.store((begin + size + pageSize - 1) & ~(pageSize - 1), std::memory_order_release);
    guard.begin.store(begin, std::memory_order_release);
    return number;
  }
  error = EMFILE;
  return -1;
}

bool ViewChanged(int guard) {
  return guard >= 0 && guards[guard].changed.load(std::memory_order_acquire);
}

void ReleaseViewGuard(int guard) {
  if (guard < 0) return;
  guards[guard].begin.store(0, std::memory_order_release);
  guards[guard].end.store(0, std::memory_order_release);
  guards[guard].taken.store(false, std::memory_order_release);
}

}  // namespace velmora::platform
