/* What libphonenumber itself costs an export: the telephone-number module's load, and one reading
 * of each number of a file as E.164. Prints the load in ms and the reading in us a number. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "platform/phone_module/phone_module.h"

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  static char numbers[1000][64];
  int count = 0;
  FILE* f = fopen(argv[2], "r");
  if (f == NULL) return 1;
  while (count < 1000 && fgets(numbers[count], sizeof numbers[count], f) != NULL) {
    numbers[count][strcspn(numbers[count], "\n")] = '\0';
    ++count;
  }
  fclose(f);
  const double start = Now();
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (handle == NULL) return 1;
  const DolvanePhoneModuleEntry entry = (DolvanePhoneModuleEntry)dlsym(handle, DOLVANE_PHONE_MODULE_ENTRY);
  const struct DolvanePhoneModule* calls = entry();
  calls->country_code_for_region("US", 2);
  const double loaded = Now();
  char e164[32], extension[256];
  int read = 0;
  for (int i = 0; i < count; ++i)
    read += calls->read_number(numbers[i], strlen(numbers[i]), "US", 2, 1, e164, sizeof e164, extension,
                               sizeof extension);
  const double done = Now();
  printf("%.3f %.3f %d\n", loaded - start, (done - loaded) * 1000 / (count ? count : 1), read);
  return 0;
}
