/* A qemu TCG plugin that counts the guest instructions executed between
 * marks, for bench/i686_instruction_counts.sh where valgrind cannot run the
 * 32-bit program:
 *
 *   qemu-i386 -plugin libqemu_instruction_count.so,out=OUT PROGRAM ARGS...
 *
 * A mark is the 8-byte no-op nopl 0x544d4c56(%eax,%eax,1) (0f 1f 84 00 56 4c
 * 4d 54), which instruction_counts executes beside callgrind's own toggle;
 * each one starts or stops the count, and at exit OUT gets the total. Each
 * translated block adds its length to a running count as it starts, and a mark
 * reads that count, so the figure is exact but for the instructions of the
 * marks' own two blocks. One thread: the count is a plain word.
 *
 * Debian ships no qemu-plugin.h, so the declarations of qemu's plugin
 * interface this uses (API version 1, unchanged from qemu 4.2 to 8.x) are
 * written out here. Build: cc -O2 -shared -fPIC -o libqemu_instruction_count.so
 * qemu_instruction_count.c */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
typedef struct {
  const char* target_name;
  struct {
    int min;
    int cur;
  } version;
  bool system_emulation;
  union {
    struct {
      int smp_vcpus;
      int max_vcpus;
    } system;
  };
} qemu_info_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void* userdata);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb* tb, enum qemu_plugin_op op,
                                              void* ptr, uint64_t imm);
void qemu_plugin_register_vcpu_insn_exec_cb(struct qemu_plugin_insn* insn,
                                            qemu_plugin_vcpu_udata_cb_t cb,
                                            enum qemu_plugin_cb_flags flags, void* userdata);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
struct qemu_plugin_insn* qemu_plugin_tb_get_insn(const struct qemu_plugin_tb* tb, size_t idx);
const void* qemu_plugin_insn_data(const struct qemu_plugin_insn* insn);
size_t qemu_plugin_insn_size(const struct qemu_plugin_insn* insn);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);

#define EXPORT __attribute__((visibility("default")))
EXPORT int qemu_plugin_version = 1;

static const unsigned char kMark[8] = {0x0f, 0x1f, 0x84, 0x00, 0x56, 0x4c, 0x4d, 0x54};

static uint64_t executed;  /* every instruction so far */
static uint64_t counted;   /* those between marks */
static uint64_t startedAt; /* `executed` at the open mark */
static bool counting;
static char outputPath[4096];

static void OnMark(unsigned int vcpu, void* userdata) {
  (void)vcpu;
  (void)userdata;
  if (counting) counted += executed - startedAt;
  startedAt = executed;
  counting = !counting;
}

static void OnTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
  (void)id;
  const size_t n = qemu_plugin_tb_n_insns(tb);
  qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &executed, n);
  for (size_t i = 0; i < n; ++i) {
    struct qemu_plugin_insn* insn = qemu_plugin_tb_get_insn(tb, i);
    if (qemu_plugin_insn_size(insn) == sizeof kMark &&
        memcmp(qemu_plugin_insn_data(insn), kMark, sizeof kMark) == 0) {
      qemu_plugin_register_vcpu_insn_exec_cb(insn, OnMark, QEMU_PLUGIN_CB_NO_REGS, NULL);
    }
  }
}

static void OnExit(qemu_plugin_id_t id, void* userdata) {
  (void)id;
  (void)userdata;
  FILE* out = fopen(outputPath, "w");
  if (out == NULL) return;
  fprintf(out, "%llu\n", (unsigned long long)counted);
  fclose(out);
}

EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc,
                               char** argv) {
  (void)info;
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], "out=", 4) == 0)
      snprintf(outputPath, sizeof outputPath, "%s", argv[i] + 4);
  }
  if (outputPath[0] == '\0') {
    fprintf(stderr, "qemu_instruction_count: no out=PATH argument\n");
    return -1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
  qemu_plugin_register_atexit_cb(id, OnExit, NULL);
  return 0;
}
