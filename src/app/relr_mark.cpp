// Relative relocations packed (DT_RELR) need the C library's mark of that format among the
// versions the program asks for, or the loader refuses to start it; LLD 14 does not add the mark
// itself. A weak reference to the mark's symbol adds it: the loader then reads a few kB of
// relocations at the start instead of some 90 kB. Linked only where that was found to work.
extern "C" const char GLIBC_ABI_DT_RELR[] __attribute__((weak));

namespace {
[[gnu::used, gnu::retain]] const char* const kPackedRelocationsMark = GLIBC_ABI_DT_RELR;
}  // namespace
