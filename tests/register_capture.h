// Calls a function of up to four pointer-sized arguments with chosen values in
// the registers the callee must preserve, and records every register right after
// it returns, before the host's own code can touch one. x86-64 System V and i686
// Linux (VELMORA_REGISTER_CAPTURE is 0 elsewhere).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && !defined(_WIN64)
#define VELMORA_REGISTER_CAPTURE 1
#elif defined(__i386__) && !defined(_WIN32)
#define VELMORA_REGISTER_CAPTURE 1
#else
#define VELMORA_REGISTER_CAPTURE 0
#endif

namespace velmora::test {

#if defined(__x86_64__)
// The order of the fields is the assembly's: do not reorder. The caller fills
// `scratch` and `vectors` with markers, which the assembly loads into r8-r11 and
// xmm0-xmm15 before the call (rcx, rdx, rsi and rdi carry the arguments).
struct RegisterCapture {
  std::uint64_t function;
  std::uint64_t arguments[4];       // rdi, rsi, rdx, rcx
  std::uint64_t calleeSavedIn[6];   // rbx, rbp, r12, r13, r14, r15 at the call
  std::uint64_t result;             // rax after the return
  std::uint64_t scratch[8];         // rcx, rdx, rsi, rdi, r8, r9, r10, r11: markers, then after it
  std::uint64_t calleeSavedOut[6];  // rbx, rbp, r12, r13, r14, r15 after it
  std::uint64_t readUpperHalves;    // nonzero: record ymm's upper halves too (AVX)
  std::uint64_t padding;
  std::uint8_t vectors[16][32];  // xmm0-15 (markers, then after it); with AVX ymm's upper halves
};

inline const char* const kResultName = "rax";
inline const char* const kScratchNames[8] = {"rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11"};
inline const char* const kCalleeSavedNames[6] = {"rbx", "rbp", "r12", "r13", "r14", "r15"};
#else
// The order of the fields is the assembly's: do not reorder. The caller fills
// `scratch` and `vectors` with markers, which the assembly loads before the call,
// so a register the callee leaves alone is told from one it clears.
struct RegisterCapture {
  std::uint32_t function;
  std::uint32_t arguments[4];       // pushed right to left, removed by the caller
  std::uint32_t calleeSavedIn[4];   // ebx, esi, edi, ebp at the call
  std::uint32_t result;             // eax after the return
  std::uint32_t scratch[2];         // ecx, edx: the marker before the call, then after it
  std::uint32_t calleeSavedOut[4];  // ebx, esi, edi, ebp after it
  std::uint32_t stackAtCall;        // esp at the call
  std::uint32_t stackAfter;         // esp after the return: the same, as nothing is popped
  std::uint32_t hasSse;             // nonzero: load and record xmm0-xmm7
  std::uint32_t padding;
  std::uint8_t vectors[8][16];  // xmm0-xmm7: the marker before the call, then after it
};

inline const char* const kResultName = "eax";
inline const char* const kScratchNames[2] = {"ecx", "edx"};
inline const char* const kCalleeSavedNames[4] = {"ebx", "esi", "edi", "ebp"};
#endif

// The bytes of one entry of `vectors`: xmm and, on x86-64, ymm's upper half.
inline constexpr std::size_t kVectorBytes = sizeof RegisterCapture::vectors[0];

#if VELMORA_REGISTER_CAPTURE
// Calls `function` with `arguments` and fills `capture`. Not re-entrant: one
// call at a time in the process. Returns the function's 32-bit result.
std::int32_t CallCapturingRegisters(const void* function, const std::uint64_t (&arguments)[4],
                                    RegisterCapture& capture);
#endif

}  // namespace velmora::test
