// A fault in the caller's memory during a call (a bad message pointer, a key
// text that is not there, an output buffer that cannot be written), left by
// siglongjmp from a SIGSEGV handler: not a supported way out of a call, but
// the calls touch the caller's memory only before they take the lock and after
// they wipe their secrets, so the fault finds no key decoded in the Workspace
// and the lock free, and the next calls, from this thread and from another,
// work. Linked against velmora_core to see the Workspace itself.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "lib/velmora.h"
#include "tests/workspace_scratch.h"

namespace velmora::test {
namespace {

sigjmp_buf faultReturn;

void LeaveOnFault(int) {
  siglongjmp(faultReturn, 1);
}

// Pages with no access and read-only pages, for the pointers that fault.
struct Pages {
  std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  char* readable = nullptr;  // a readable page, then a page with no access
  char* readOnly = nullptr;
  Pages() {
    void* two =
        mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* one = mmap(nullptr, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (two == MAP_FAILED || one == MAP_FAILED) return;
    readable = static_cast<char*>(two);
    std::memset(readable, 'm', pageSize);
    mprotect(readable + pageSize, pageSize, PROT_NONE);
    readOnly = static_cast<char*>(one);
  }
  ~Pages() {
    if (readable != nullptr) munmap(readable, 2 * pageSize);
    if (readOnly != nullptr) munmap(readOnly, pageSize);
  }
  // A message that starts in readable memory and runs on into the page with no access.
  const char* MessageIntoNoAccess() const { return readable + pageSize - 100; }
};

struct KeyPair {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
};

// Runs `call`, which must fault; true when it did and was left by siglongjmp.
template <typename Call>
bool Faults(Call call) {
  struct sigaction action {
  }, oldSegv{}, oldBus{};
  action.sa_handler = LeaveOnFault;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &oldSegv);
  sigaction(SIGBUS, &action, &oldBus);
  bool faulted = true;
  if (sigsetjmp(faultReturn, 1) == 0) {
    call();
    faulted = false;
  }
  sigaction(SIGSEGV, &oldSegv, nullptr);
  sigaction(SIGBUS, &oldBus, nullptr);
  return faulted;
}

// A full round of calls: keygen, sign, verify; true when every one worked.
bool CallsWork() {
  KeyPair pair;
  char signature[VELMORA_SIGNATURE_BUFFER];
  return ECDSA_Keygen(pair.publicKey, pair.privateKey) == 1 &&
         ECDSA_Sign(pair.privateKey, "after the fault", 15, signature) == 1 &&
         ECDSA_Verify(pair.publicKey, "after the fault", 15, signature) == 1;
}

struct FaultCase {
  const char* name;
  void (*call)(const Pages& pages, const KeyPair& pair);
};

const void* const kBadPointer = reinterpret_cast<const void*>(std::uintptr_t{0x10});

const FaultCase kFaultCases[] = {
    {"ECDSA_Sign, message at 0x10",
     [](const Pages&, const KeyPair& pair) {
       char signature[VELMORA_SIGNATURE_BUFFER];
       ECDSA_Sign(pair.privateKey, kBadPointer, 100, signature);
     }},
    {"ECDSA_Sign, message running into a page with no access",
     [](const Pages& pages, const KeyPair& pair) {
       char signature[VELMORA_SIGNATURE_BUFFER];
       ECDSA_Sign(pair.privateKey, pages.MessageIntoNoAccess(), 4096, signature);
     }},
    {"ECDSA_Sign, key text at 0x10",
     [](const Pages&, const KeyPair&) {
       char signature[VELMORA_SIGNATURE_BUFFER];
       ECDSA_Sign(static_cast<const char*>(kBadPointer), "m", 1, signature);
     }},
    {"ECDSA_Sign, read-only signature buffer",
     [](const Pages& pages, const KeyPair& pair) {
       ECDSA_Sign(pair.privateKey, "m", 1, pages.readOnly);
     }},
    {"ECDSA_Verify, message at 0x10",
     [](const Pages&, const KeyPair& pair) {
       char signature[VELMORA_SIGNATURE_BUFFER];
       ASSERT_EQ(ECDSA_Sign(pair.privateKey, "m", 1, signature), 1);
       ECDSA_Verify(pair.publicKey, kBadPointer, 100, signature);
     }},
    {"ECDSA_Verify, message running into a page with no access",
     [](const Pages& pages, const KeyPair& pair) {
       char signature[VELMORA_SIGNATURE_BUFFER];
       ASSERT_EQ(ECDSA_Sign(pair.privateKey, "m", 1, signature), 1);
       ECDSA_Verify(pair.publicKey, pages.MessageIntoNoAccess(), 4096, signature);
     }},
    {"ECDSA_Keygen, read-only public key buffer",
     [](const Pages& pages, const KeyPair&) {
       char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
       ECDSA_Keygen(pages.readOnly, privateKey);
     }},
    {"ECDSA_Keygen, read-only private key buffer",
     [](const Pages& pages, const KeyPair&) {
       char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
       ECDSA_Keygen(publicKey, pages.readOnly);
     }},
};

TEST(CallerFault, LeavesNoKeyDecodedAndTheLockFree) {
  const Pages pages;
  ASSERT_NE(pages.readable, nullptr) << "mmap failed";
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    KeyPair pair;
    ASSERT_EQ(ECDSA_Keygen(pair.publicKey, pair.privateKey), 1);
    ASSERT_TRUE(Faults([&] { c.call(pages, pair); })) << "the call did not fault";
    // Checked before calling again: a fault under the lock would hang the next call.
    ASSERT_EQ(WorkspaceLeftOver(), "") << "the fault left the Workspace in use";
    EXPECT_TRUE(CallsWork()) << "from the faulting thread";
    bool fromAnother = false;
    std::thread([&fromAnother] { fromAnother = CallsWork(); }).join();
    EXPECT_TRUE(fromAnother) << "from another thread";
  }
}

}  // namespace
}  // namespace velmora::test
