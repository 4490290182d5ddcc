#include "tests/register_capture.h"

#include <cstddef>
#include <cstring>

#if VELMORA_REGISTER_CAPTURE && defined(__x86_64__)

// The one record the assembly reads and writes, at fixed offsets.
extern "C" {
alignas(16) velmora::test::RegisterCapture velmora_register_capture;
void velmora_call_capturing_registers();
}

namespace velmora::test {
namespace {

using C = RegisterCapture;
static_assert(offsetof(C, arguments) == 8 && offsetof(C, calleeSavedIn) == 40);
static_assert(offsetof(C, result) == 88 && offsetof(C, scratch) == 96);
static_assert(offsetof(C, calleeSavedOut) == 160 && offsetof(C, readUpperHalves) == 208);
static_assert(offsetof(C, vectors) == 224);

// Six pushes and the return address make 56 bytes; 8 more align the call.
// r8-r11 and xmm0-xmm15 are loaded from `scratch` and `vectors` (the caller's
// markers), rcx, rdx, rsi and rdi from the arguments.
__asm__(R"(
  .text
  .p2align 4
  .type velmora_call_capturing_registers, @function
velmora_call_capturing_registers:
  push %rbx
  push %rbp
  push %r12
  push %r13
  push %r14
  push %r15
  sub $8, %rsp
  lea velmora_register_capture(%rip), %rax
  mov 40(%rax), %rbx
  mov 48(%rax), %rbp
  mov 56(%rax), %r12
  mov 64(%rax), %r13
  mov 72(%rax), %r14
  mov 80(%rax), %r15
  mov 128(%rax), %r8
  mov 136(%rax), %r9
  mov 144(%rax), %r10
  mov 152(%rax), %r11
  movdqu 224(%rax), %xmm0
  movdqu 256(%rax), %xmm1
  movdqu 288(%rax), %xmm2
  movdqu 320(%rax), %xmm3
  movdqu 352(%rax), %xmm4
  movdqu 384(%rax), %xmm5
  movdqu 416(%rax), %xmm6
  movdqu 448(%rax), %xmm7
  movdqu 480(%rax), %xmm8
  movdqu 512(%rax), %xmm9
  movdqu 544(%rax), %xmm10
  movdqu 576(%rax), %xmm11
  movdqu 608(%rax), %xmm12
  movdqu 640(%rax), %xmm13
  movdqu 672(%rax), %xmm14
  movdqu 704(%rax), %xmm15
  mov 8(%rax), %rdi
  mov 16(%rax), %rsi
  mov 24(%rax), %rdx
  mov 32(%rax), %rcx
  call *(%rax)
  mov %rax, velmora_register_capture+88(%rip)
  mov %rcx, velmora_register_capture+96(%rip)
  mov %rdx, velmora_register_capture+104(%rip)
  mov %rsi, velmora_register_capture+112(%rip)
  mov %rdi, velmora_register_capture+120(%rip)
  mov %r8, velmora_register_capture+128(%rip)
  mov %r9, velmora_register_capture+136(%rip)
  mov %r10, velmora_register_capture+144(%rip)
  mov %r11, velmora_register_capture+152(%rip)
  mov %rbx, velmora_register_capture+160(%rip)
  mov %rbp, velmora_register_capture+168(%rip)
  mov %r12, velmora_register_capture+176(%rip)
  mov %r13, velmora_register_capture+184(%rip)
  mov %r14, velmora_register_capture+192(%rip)
  mov %r15, velmora_register_capture+200(%rip)
  movdqu %xmm0, velmora_register_capture+224(%rip)
  movdqu %xmm1, velmora_register_capture+256(%rip)
  movdqu %xmm2, velmora_register_capture+288(%rip)
  movdqu %xmm3, velmora_register_capture+320(%rip)
  movdqu %xmm4, velmora_register_capture+352(%rip)
  movdqu %xmm5, velmora_register_capture+384(%rip)
  movdqu %xmm6, velmora_register_capture+416(%rip)
  movdqu %xmm7, velmora_register_capture+448(%rip)
  movdqu %xmm8, velmora_register_capture+480(%rip)
  movdqu %xmm9, velmora_register_capture+512(%rip)
  movdqu %xmm10, velmora_register_capture+544(%rip)
  movdqu %xmm11, velmora_register_capture+576(%rip)
  movdqu %xmm12, velmora_register_capture+608(%rip)
  movdqu %xmm13, velmora_register_capture+640(%rip)
  movdqu %xmm14, velmora_register_capture+672(%rip)
  movdqu %xmm15, velmora_register_capture+704(%rip)
  cmpq $0, velmora_register_capture+208(%rip)
  je 1f
  vextractf128 $1, %ymm0, velmora_register_capture+240(%rip)
  vextractf128 $1, %ymm1, velmora_register_capture+272(%rip)
  vextractf128 $1, %ymm2, velmora_register_capture+304(%rip)
  vextractf128 $1, %ymm3, velmora_register_capture+336(%rip)
  vextractf128 $1, %ymm4, velmora_register_capture+368(%rip)
  vextractf128 $1, %ymm5, velmora_register_capture+400(%rip)
  vextractf128 $1, %ymm6, velmora_register_capture+432(%rip)
  vextractf128 $1, %ymm7, velmora_register_capture+464(%rip)
  vextractf128 $1, %ymm8, velmora_register_capture+496(%rip)
  vextractf128 $1, %ymm9, velmora_register_capture+528(%rip)
  vextractf128 $1, %ymm10, velmora_register_capture+560(%rip)
  vextractf128 $1, %ymm11, velmora_register_capture+592(%rip)
  vextractf128 $1, %ymm12, velmora_register_capture+624(%rip)
  vextractf128 $1, %ymm13, velmora_register_capture+656(%rip)
  vextractf128 $1, %ymm14, velmora_register_capture+688(%rip)
  vextractf128 $1, %ymm15, velmora_register_capture+720(%rip)
1:
  add $8, %rsp
  pop %r15
  pop %r14
  pop %r13
  pop %r12
  pop %rbp
  pop %rbx
  ret
  .size velmora_call_capturing_registers, .-velmora_call_capturing_registers
)");

}  // namespace

std::int32_t CallCapturingRegisters(const void* function, const std::uint64_t (&arguments)[4],
                                    RegisterCapture& capture) {
  RegisterCapture& shared = velmora_register_capture;
  shared.function = reinterpret_cast<std::uint64_t>(function);
  std::memcpy(shared.arguments, arguments, sizeof shared.arguments);
  std::memcpy(shared.calleeSavedIn, capture.calleeSavedIn, sizeof shared.calleeSavedIn);
  std::memcpy(shared.scratch, capture.scratch, sizeof shared.scratch);
  std::memcpy(shared.vectors, capture.vectors, sizeof shared.vectors);
  shared.readUpperHalves = __builtin_cpu_supports("avx") ? 1 : 0;
  // The assembly clobbers every caller-saved register; a call to it through an
  // opaque function pointer tells the compiler as much.
  void (*volatile call)() = velmora_call_capturing_registers;
  call();
  capture = shared;
  return static_cast<std::int32_t>(shared.result);
}

}  // namespace velmora::test

#elif VELMORA_REGISTER_CAPTURE

extern "C" void velmora_call_capturing_registers(velmora::test::RegisterCapture* capture);

namespace velmora::test {
namespace {

using C = RegisterCapture;
static_assert(offsetof(C, arguments) == 4 && offsetof(C, calleeSavedIn) == 20);
static_assert(offsetof(C, result) == 36 && offsetof(C, scratch) == 40);
static_assert(offsetof(C, calleeSavedOut) == 48 && offsetof(C, stackAtCall) == 64);
static_assert(offsetof(C, hasSse) == 72 && offsetof(C, vectors) == 80);

// cdecl, one argument: the record, which eax carries to the call. Below the
// host's four saved registers the stack is aligned to 16 bytes, and two words
// (the host's stack pointer, the record) and the four arguments keep it so at
// the call. Afterwards the result is pushed, which frees eax to fetch the record
// from the stack, and stored last.
__asm__(R"(
  .text
  .p2align 4
  .globl velmora_call_capturing_registers
  .hidden velmora_call_capturing_registers
  .type velmora_call_capturing_registers, @function
velmora_call_capturing_registers:
  push %ebp
  push %ebx
  push %esi
  push %edi
  mov 20(%esp), %eax
  mov %esp, %ecx
  and $-16, %esp
  sub $8, %esp
  push %eax
  push %ecx
  pushl 16(%eax)
  pushl 12(%eax)
  pushl 8(%eax)
  pushl 4(%eax)
  cmpl $0, 72(%eax)
  je 1f
  movups 80(%eax), %xmm0
  movups 96(%eax), %xmm1
  movups 112(%eax), %xmm2
  movups 128(%eax), %xmm3
  movups 144(%eax), %xmm4
  movups 160(%eax), %xmm5
  movups 176(%eax), %xmm6
  movups 192(%eax), %xmm7
1:
  mov 20(%eax), %ebx
  mov 24(%eax), %esi
  mov 28(%eax), %edi
  mov 32(%eax), %ebp
  mov 40(%eax), %ecx
  mov 44(%eax), %edx
  mov %esp, 64(%eax)
  call *(%eax)
  push %eax
  mov 24(%esp), %eax
  mov %ecx, 40(%eax)
  mov %edx, 44(%eax)
  mov %ebx, 48(%eax)
  mov %esi, 52(%eax)
  mov %edi, 56(%eax)
  mov %ebp, 60(%eax)
  popl 36(%eax)
  mov %esp, 68(%eax)
  cmpl $0, 72(%eax)
  je 2f
  movups %xmm0, 80(%eax)
  movups %xmm1, 96(%eax)
  movups %xmm2, 112(%eax)
  movups %xmm3, 128(%eax)
  movups %xmm4, 144(%eax)
  movups %xmm5, 160(%eax)
  movups %xmm6, 176(%eax)
  movups %xmm7, 192(%eax)
2:
  mov 16(%esp), %esp
  pop %edi
  pop %esi
  pop %ebx
  pop %ebp
  ret
  .size velmora_call_capturing_registers, .-velmora_call_capturing_registers
)");

}  // namespace

std::int32_t CallCapturingRegisters(const void* function, const std::uint64_t (&arguments)[4],
                                    RegisterCapture& capture) {
  capture.function = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(function));
  for (int i = 0; i < 4; ++i) capture.arguments[i] = static_cast<std::uint32_t>(arguments[i]);
  capture.hasSse = __builtin_cpu_supports("sse") ? 1 : 0;
  // The compiler takes the call for an ordinary one, which may change any
  // caller-saved register; the assembly keeps the callee-saved ones itself.
  void (*volatile call)(RegisterCapture*) = velmora_call_capturing_registers;
  call(&capture);
  return static_cast<std::int32_t>(capture.result);
}

}  // namespace velmora::test

#endif
