/* The floor of a vdir export: N card files each written and flushed, the folder flushed once. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int count = atoi(argv[2]);
  char card[400], name[4096];
  for (int i = 0; i < count; ++i) {
    const int size = snprintf(card, sizeof card,
                              "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:%08d-0000-8000-8000-000000000000\r\nFN:Person %04d\r\n"
                              "N:%04d;Person;;;\r\nTEL;VALUE=uri;X-DOLVANE-TEXT=\"(212) 234-%04d\":tel:+1212234%04d\r\n"
                              "NOTE:Notes for entry %d\r\nEND:VCARD\r\n", i, i, i, i, i, i);
    snprintf(name, sizeof name, "%s/%08d.vcf", argv[1], i);
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || write(fd, card, (size_t)size) != size || fsync(fd) != 0 || close(fd) != 0) return 1;
  }
  const int dir = open(argv[1], O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  return 0;
}
