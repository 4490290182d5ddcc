#include <windows.h>

#include <cstring>

#include "platform/system_calls.h"

namespace velmora::platform::os {
namespace {

// The console while a line is read from it; what the Ctrl+C handler restores.
// A console keeps its mode after the program ends, so it must be put back.
HANDLE input = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;

void WriteConsoleText(const char* text) {
  const HANDLE output =
      ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteConsoleA(output, text, static_cast<DWORD>(::lstrlenA(text)), &written, nullptr);
  ::CloseHandle(output);
}

BOOL WINAPI RestoreOnInterrupt(DWORD) {
  ::SetConsoleMode(input, savedMode);
  return FALSE;  // and on to the default handler, which ends the program
}

}  // namespace

bool OpenHiddenTerminal(const char* prompt) {
  input = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return false;
  if (!::GetConsoleMode(input, &savedMode)) {
    ::CloseHandle(input);
    input = INVALID_HANDLE_VALUE;
    return false;
  }
  ::SetConsoleCtrlHandler(RestoreOnInterrupt, TRUE);
  ::SetConsoleMode(input, (savedMode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) &
                              ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  WriteConsoleText(prompt);
  return true;
}

ByteRead ReadTerminalByte(char& byte, SystemError& error) {
  DWORD got = 0;
  if (!::ReadConsoleA(input, &byte, 1, &got, nullptr)) {
    error = ::GetLastError();
    return ByteRead::failed;
  }
  return got == 1 ? ByteRead::byte : ByteRead::end;
}

void CloseHiddenTerminal() {
  ::SetConsoleMode(input, savedMode);
  ::SetConsoleCtrlHandler(RestoreOnInterrupt, FALSE);
  WriteConsoleText("\r\n");
  ::CloseHandle(input);
  input = INVALID_HANDLE_VALUE;
}

// The handle behind C runtime descriptor `descriptor`, as the parent passed it
// (cmd's "3<file"): the runtimes' table in the start-up information, a count,
// then a flag byte per descriptor, then a handle per descriptor. Read here
// rather than through the runtime, which ends the program on a descriptor it
// does not know.
HANDLE InheritedHandle(int descriptor) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoA(&startup);
  constexpr unsigned char kOpen = 0x01;
  if (descriptor < 0 || startup.lpReserved2 == nullptr || startup.cbReserved2 < sizeof(int)) {
    return INVALID_HANDLE_VALUE;
  }
  int count = 0;
  std::memcpy(&count, startup.lpReserved2, sizeof count);
  const std::size_t needed = sizeof(int) + static_cast<std::size_t>(count) * (1 + sizeof(HANDLE));
  if (count <= descriptor || count < 0 || startup.cbReserved2 < needed) return INVALID_HANDLE_VALUE;
  const unsigned char* flags = startup.lpReserved2 + sizeof(int);
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::memcpy(&handle, flags + count + descriptor * sizeof(HANDLE), sizeof handle);
  return (flags[descriptor] & kOpen) != 0 ? handle : INVALID_HANDLE_VALUE;
}

bool DescriptorIsOpen(int descriptor) {
  const HANDLE handle = InheritedHandle(descriptor);
  return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

ByteRead ReadDescriptorByte(int descriptor, char& byte, SystemError& error) {
  DWORD got = 0;
  if (!::ReadFile(InheritedHandle(descriptor), &byte, 1, &got, nullptr)) {
    error = ::GetLastError();
    return error == ERROR_BROKEN_PIPE ? ByteRead::end : ByteRead::failed;
  }
  return got == 1 ? ByteRead::byte : ByteRead::end;
}

}  // namespace velmora::platform::os
