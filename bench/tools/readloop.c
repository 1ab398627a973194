/* The floor of an import: a file read whole into memory and its lines counted. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  char* data = malloc((size_t)st.st_size + 1);
  size_t used = 0;
  ssize_t n;
  while ((n = read(fd, data + used, (size_t)st.st_size + 1 - used)) > 0) used += (size_t)n;
  long lines = 0;
  for (size_t i = 0; i < used; ++i) lines += data[i] == '\n';
  printf("%ld\n", lines);
  free(data);
  return 0;
}
