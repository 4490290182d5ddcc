#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system_calls.h"

namespace velmora::platform::os {
namespace {

// The terminal while a line is read from it; what the signal handler restores.
int terminal = -1;
termios saved{};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

void Write(int descriptor, const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    const ssize_t written = ::write(descriptor, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Echo back on, then the signal's own action: the program ends (or stops) with
// its terminal as it found it.
void RestoreAndRaise(int signal) {
  ::tcsetattr(terminal, TCSAFLUSH, &saved);
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    if (kSignals[i] == signal) ::sigaction(signal, &previous[i], nullptr);
  }
  ::raise(signal);
}

}  // namespace

bool OpenHiddenTerminal(const char* prompt) {
  terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return false;
  if (::tcgetattr(terminal, &saved) != 0) {
    ::close(terminal);
    terminal = -1;
    return false;
  }
  struct sigaction action {};
  action.sa_handler = RestoreAndRaise;
  ::sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    ::sigaction(kSignals[i], &action, &previous[i]);
  }
  // Echo off before the prompt shows: whatever is typed after it stays hidden.
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON;
  ::tcsetattr(terminal, TCSAFLUSH, &quiet);
  Write(terminal, prompt);
  return true;
}

ByteRead ReadTerminalByte(char& byte, SystemError& error) {
  return ReadDescriptorByte(terminal, byte, error);
}

void CloseHiddenTerminal() {
  ::tcsetattr(terminal, TCSAFLUSH, &saved);
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    ::sigaction(kSignals[i], &previous[i], nullptr);
  }
  Write(terminal, "\n");
  ::close(terminal);
  terminal = -1;
}

bool DescriptorIsOpen(int descriptor) {
  return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}

ByteRead ReadDescriptorByte(int descriptor, char& byte, SystemError& error) {
  for (;;) {
    const ssize_t read = ::read(descriptor, &byte, 1);
    if (read == 1) return ByteRead::byte;
    if (read == 0) return ByteRead::end;
    if (errno != EINTR) break;
  }
  error = errno;
  return ByteRead::failed;
}

}  // namespace velmora::platform::os
