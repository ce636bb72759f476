/* The host's share of a file run, without the program: the system calls that
 * kavlorn makes when it reads the answers "Enter, a file name, Enter" and a
 * data file, in their order, and no work between them. Standard input is read
 * one byte per call, as the line editor takes it; the name is looked up one
 * path component at a time, as the file lookup walks it; the file is read in
 * 512-byte blocks; three writes stand for the output, gathered as kavlorn
 * gathers it for a stream. Its time over do_nothing is what any program that
 * keeps these conventions spends before it does any work of its own. */

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

enum { BLOCK = 512, NAME_MAX_LENGTH = 4096 };

/* One line of standard input up to its CR, a byte per read; LFs are skipped. */
static size_t ReadLine(char* line, size_t capacity) {
  size_t length = 0;
  char byte;
  while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\r') {
    if (byte != '\n' && length + 1 < capacity) line[length++] = byte;
  }
  line[length] = '\0';
  return length;
}

static void StatEachComponent(const char* path) {
  char prefix[NAME_MAX_LENGTH];
  struct stat status;
  for (size_t i = 1; path[i] != '\0'; ++i) {
    if (path[i] != '/') continue;
    memcpy(prefix, path, i);
    prefix[i] = '\0';
    stat(prefix, &status);
  }
  stat(path, &status);
}

int main(void) {
  struct termios mode;
  ioctl(STDIN_FILENO, TCGETS, &mode);
  ioctl(STDOUT_FILENO, TCGETS, &mode);
  signal(SIGPIPE, SIG_IGN);
  free(malloc(1000)); /* the heap kavlorn's buffers and texts take */
  write(STDOUT_FILENO, "prompt", 6);
  char name[NAME_MAX_LENGTH];
  ReadLine(name, sizeof name);
  write(STDOUT_FILENO, "prompt", 6);
  ReadLine(name, sizeof name);

  char path[2 * NAME_MAX_LENGTH];
  if (getcwd(path, NAME_MAX_LENGTH) == NULL) return 1;
  strcat(path, "/");
  strcat(path, name);
  StatEachComponent(path);
  const int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat status;
  fstat(fd, &status);
  char block[BLOCK];
  while (read(fd, block, BLOCK) > 0) {
  }
  close(fd);
  write(STDOUT_FILENO, "results", 7);
  return 0;
}
