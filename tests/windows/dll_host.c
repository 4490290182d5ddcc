/* A host that loads velmora.dll at run time, as a Windows program written in C
 * would: LoadLibraryA, then GetProcAddress by ordinal and by name.
 *
 * Usage: dll_host ordinal|name
 * Exit status 3 at once unless ordinals 1, 2, 3 and the names ECDSA_Keygen,
 * ECDSA_Sign, ECDSA_Verify give the same three functions and ordinal 4 gives
 * none. Then it serves one request per line of standard input, calling the
 * functions it found by the chosen way, and answers one line each. Texts and
 * messages travel as hex ("-" for empty; a message "-" is passed as a null
 * pointer with length 0):
 *   K                   -> "1 PUBLIC PRIVATE" | "0 untouched" | "0 written"
 *   K=                  keygen with one buffer for both texts -> "0 untouched" | ...
 *   S PRIVATE MESSAGE   -> "1 SIGNATURE" | "0 untouched" | "0 written"
 *   V PUBLIC MESSAGE SIGNATURE -> "1" | "0"
 *   Z                   every export with null pointers -> "0" when all return 0 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "lib/velmora.h"

typedef int32_t(VELMORA_CALL* KeygenFunction)(char*, char*);
typedef int32_t(VELMORA_CALL* SignFunction)(const char*, const void*, uint32_t, char*);
typedef int32_t(VELMORA_CALL* VerifyFunction)(const char*, const void*, uint32_t, const char*);

static KeygenFunction keygen;
static SignFunction sign;
static VerifyFunction verify;

static char line[1 << 20];
static unsigned char message[1 << 19];
static char texts[3][1 << 10];

/* Decodes hex `field` into `out` (at most `room` bytes); "-" is empty. Returns
 * the byte count, or -1 for a malformed field. */
static long FromHex(const char* field, unsigned char* out, size_t room) {
  size_t length = strlen(field);
  size_t i;
  if (strcmp(field, "-") == 0) return 0;
  if (length % 2 != 0 || length / 2 > room) return -1;
  for (i = 0; i < length / 2; ++i) {
    unsigned value;
    if (sscanf(field + 2 * i, "%2x", &value) != 1) return -1;
    out[i] = (unsigned char)value;
  }
  return (long)(length / 2);
}

/* A NUL-terminated text from a hex field. */
static int TextFromHex(const char* field, char* out, size_t room) {
  long length = FromHex(field, (unsigned char*)out, room - 1);
  if (length < 0) return 0;
  out[length] = '\0';
  return 1;
}

static int Untouched(const char* buffer, size_t size) {
  size_t i;
  for (i = 0; i < size; ++i) {
    if (buffer[i] != 'Z') return 0;
  }
  return 1;
}

static void Serve(char* request) {
  char* fields[4] = {0, 0, 0, 0};
  int count = 0;
  char* token = strtok(request, " \r\n");
  while (token != NULL && count < 4) {
    fields[count++] = token;
    token = strtok(NULL, " \r\n");
  }
  if (count == 0) return;
  if (strcmp(fields[0], "K") == 0 || strcmp(fields[0], "K=") == 0) {
    char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
    char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
    int same = fields[0][1] == '=';
    memset(publicKey, 'Z', sizeof publicKey);
    memset(privateKey, 'Z', sizeof privateKey);
    if (keygen(publicKey, same ? publicKey : privateKey) == 1) {
      printf("1 %s %s\n", publicKey, privateKey);
    } else {
      int untouched = Untouched(publicKey, sizeof publicKey) &&
                      Untouched(privateKey, sizeof privateKey);
      printf("0 %s\n", untouched ? "untouched" : "written");
    }
  } else if (strcmp(fields[0], "S") == 0 && count == 3) {
    char signature[VELMORA_SIGNATURE_BUFFER];
    long length = FromHex(fields[2], message, sizeof message);
    if (!TextFromHex(fields[1], texts[0], sizeof texts[0]) || length < 0) {
      printf("error\n");
    } else {
      const void* bytes = strcmp(fields[2], "-") == 0 ? NULL : message;
      memset(signature, 'Z', sizeof signature);
      if (sign(texts[0], bytes, (uint32_t)length, signature) == 1) {
        printf("1 %s\n", signature);
      } else {
        printf("0 %s\n", Untouched(signature, sizeof signature) ? "untouched" : "written");
      }
    }
  } else if (strcmp(fields[0], "V") == 0 && count == 4) {
    long length = FromHex(fields[2], message, sizeof message);
    if (!TextFromHex(fields[1], texts[0], sizeof texts[0]) ||
        !TextFromHex(fields[3], texts[1], sizeof texts[1]) || length < 0) {
      printf("error\n");
    } else {
      const void* bytes = strcmp(fields[2], "-") == 0 ? NULL : message;
      printf("%d\n", (int)verify(texts[0], bytes, (uint32_t)length, texts[1]));
    }
  } else if (strcmp(fields[0], "Z") == 0) {
    char buffer[VELMORA_PUBLIC_KEY_BUFFER];
    static const char text[] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    int any = keygen(NULL, buffer) | keygen(buffer, NULL) | keygen(NULL, NULL) |
              sign(NULL, "m", 1, buffer) | sign(text, NULL, 1, buffer) |
              sign(text, "m", 1, NULL) | verify(NULL, "m", 1, text) |
              verify(text, NULL, 1, text) | verify(text, "m", 1, NULL);
    printf("%d\n", any);
  } else {
    printf("error\n");
  }
  fflush(stdout);
}

int main(int argc, char** argv) {
  HMODULE library;
  FARPROC byOrdinal[3];
  FARPROC byName[3];
  static const char* const names[3] = {"ECDSA_Keygen", "ECDSA_Sign", "ECDSA_Verify"};
  int i;
  int useNames = argc > 1 && strcmp(argv[1], "name") == 0;

  library = LoadLibraryA("velmora.dll");
  if (library == NULL) {
    printf("cannot load velmora.dll (error %lu)\n", (unsigned long)GetLastError());
    return 3;
  }
  for (i = 0; i < 3; ++i) {
    byOrdinal[i] = GetProcAddress(library, MAKEINTRESOURCEA(i + 1));
    byName[i] = GetProcAddress(library, names[i]);
    if (byOrdinal[i] == NULL || byOrdinal[i] != byName[i]) {
      printf("ordinal %d and name %s differ\n", i + 1, names[i]);
      return 3;
    }
  }
  if (GetProcAddress(library, MAKEINTRESOURCEA(4)) != NULL) {
    printf("velmora.dll has an ordinal 4\n");
    return 3;
  }
  /* Through void (*)(void), the one function type every other converts from
   * without a warning: FARPROC's return type is pointer-sized. */
  keygen = (KeygenFunction)(void (*)(void))(useNames ? byName[0] : byOrdinal[0]);
  sign = (SignFunction)(void (*)(void))(useNames ? byName[1] : byOrdinal[1]);
  verify = (VerifyFunction)(void (*)(void))(useNames ? byName[2] : byOrdinal[2]);
  printf("ready\n");
  fflush(stdout);
  while (fgets(line, sizeof line, stdin) != NULL) Serve(line);
  FreeLibrary(library);
  return 0;
}
