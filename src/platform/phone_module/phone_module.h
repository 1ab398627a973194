#pragma once
/* The interface of the telephone-number module: libphonenumber behind plain C functions, so that
 * the program loads it, and protobuf, ICU, abseil and the shared C++ runtime with it, only when a
 * number must be read. Only C types cross it, and no exception. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DOLVANE_PHONE_MODULE_FILE "libdolvane-phonenumbers.so"
#define DOLVANE_PHONE_MODULE_ENTRY "dolvane_phone_module"
#define DOLVANE_PHONE_MODULE_VERSION 2u
/* read_number's valid_only: a number of a possible length for its country, valid or not. */
#define DOLVANE_READ_POSSIBLE 2

/* Texts in are a pointer and a length (a vCard's value may hold any byte); texts out are
 * NUL-terminated in the caller's buffer. */
struct DolvanePhoneModule {
  unsigned version; /* DOLVANE_PHONE_MODULE_VERSION */
  /* The country calling code of an ISO 3166 region ("US": 1); 0 for a region it does not know. */
  int (*country_code_for_region)(const char* region, size_t region_size);
  /* The text as a number of the region (region "ZZ": only with its country code), in E.164 and
   * its extension. 1 when it reads, and is valid for its country if valid_only is 1 (possible for
   * it if DOLVANE_READ_POSSIBLE); 0 when not, or
   * when a result would not fit its buffer. */
  int (*read_number)(const char* text, size_t text_size, const char* region, size_t region_size,
                     int valid_only, char* e164, size_t e164_size, char* extension,
                     size_t extension_size);
  /* The number as the region writes it: national inside the region, international outside. The
   * length of the whole text, of which at most out_size - 1 bytes and a NUL are written (as
   * snprintf); -1 when it does not read. */
  long (*format_for_region)(const char* e164, size_t e164_size, const char* extension,
                            size_t extension_size, const char* region, size_t region_size,
                            char* out, size_t out_size);
};

typedef const struct DolvanePhoneModule* (*DolvanePhoneModuleEntry)(void);

/* The module's only exported symbol, named DOLVANE_PHONE_MODULE_ENTRY. */
__attribute__((visibility("default"))) const struct DolvanePhoneModule* dolvane_phone_module(void);

#ifdef __cplusplus
}
#endif
