/* velmora.exe reads a passphrase from a descriptor its parent opened, as cmd's
 * "3<file" hands one over: the C runtime passes a child the descriptors it has
 * open in the start-up information, where velmora finds the one
 * VELMORA_PASSPHRASE_FD names. A descriptor that is not open is named.
 *
 * Usage: passphrase_descriptor_host VELMORA_EXE FOLDER   (Linux paths or Windows ones)
 * Prints one line per check; exits 0 when all pass. */
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures;

static void check(int condition, const char* what) {
  printf("%s %s\n", condition ? "ok   " : "FAIL ", what);
  if (!condition) ++failures;
}

/* A Linux path as wine's drive Z: sees it. */
static void windows_path(const char* path, char* out, size_t size) {
  size_t i = 0;
  if (path[0] == '/') {
    snprintf(out, size, "Z:%s", path);
  } else {
    snprintf(out, size, "%s", path);
  }
  for (i = 0; out[i] != '\0'; ++i) {
    if (out[i] == '/') out[i] = '\\';
  }
}

static void write_file(const char* name, const char* text) {
  FILE* f = fopen(name, "wb");
  fputs(text, f);
  fclose(f);
}

int main(int argc, char** argv) {
  char velmora[1024], folder[1024], variable[64];
  int descriptor;
  if (argc != 3) {
    fputs("usage: passphrase_descriptor_host VELMORA_EXE FOLDER\n", stderr);
    return 2;
  }
  windows_path(argv[1], velmora, sizeof velmora);
  windows_path(argv[2], folder, sizeof folder);
  _mkdir(folder);
  if (_chdir(folder) != 0) {
    fprintf(stderr, "cannot enter %s\n", folder);
    return 2;
  }
  remove("alice.key");
  remove("alice.pub");
  remove("order.txt.sig");
  write_file("pw", "correct horse battery staple\r\n");
  write_file("order.txt", "Pay Bob 10 coins.\n");
  check(_spawnl(_P_WAIT, velmora, velmora, "keygen", "alice", "--passphrase-file", "pw", NULL) ==
            0,
        "keygen protects alice.key with the passphrase in a file");

  descriptor = _open("pw", _O_RDONLY | _O_BINARY);
  check(descriptor >= 3, "the passphrase file is open on a descriptor of its own");
  snprintf(variable, sizeof variable, "VELMORA_PASSPHRASE_FD=%d", descriptor);
  _putenv(variable);
  check(_spawnl(_P_WAIT, velmora, velmora, "sign", "alice.key", "order.txt", NULL) == 0,
        "sign reads the passphrase from the descriptor VELMORA_PASSPHRASE_FD names");
  check(_spawnl(_P_WAIT, velmora, velmora, "verify", "alice.pub", "order.txt", NULL) == 0,
        "and the signature verifies");
  _close(descriptor);

  _putenv("VELMORA_PASSPHRASE_FD=9");
  check(_spawnl(_P_WAIT, velmora, velmora, "sign", "alice.key", "order.txt", "-o", "x.sig", NULL) ==
            2,
        "a descriptor that is not open is refused (exit 2)");
  printf("%d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
