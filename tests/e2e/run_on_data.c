/* Runs kavlorn once on a data file made on the fly, and reports the run's peak memory.
 *
 *   run_on_data [-p] KAVLORN < DATA
 *
 * The bytes of standard input, a generator's pipe as long as it likes, are the data file: copied
 * into a file that lives in memory only (a memfd), so that kavlorn reads it as a disk file, or
 * with -p handed on as the pipe it is, which kavlorn reads as a device. Nothing is written to any
 * disk. kavlorn answers the first prompt with Enter and the file-name prompt with
 * /proc/self/fd/3, where it finds the data; its output goes to our standard output.
 *
 * On standard error, one line: maxrss_kib=<kavlorn's peak resident set> wall_ns=<its run>
 * status=<its exit status>. The peak comes from wait4 after fork and exec: the child's figure
 * includes the pages of this program at the fork, so it is built small and static.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define DATA_FD 3
/* Our own descriptors stand above those that the child gets, and close at its exec. */
#define OWN_FDS 10

static const char ANSWERS[] = "\r\n/proc/self/fd/3\r\n";

static long long NowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int Fail(const char* what) {
  fprintf(stderr, "run_on_data: %s: %s\n", what, strerror(errno));
  return 2;
}

static int Own(int fd) {
  return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, OWN_FDS);
}

/* Standard input, to its end, in a new memory file; its descriptor or -1. */
static int CopyToMemory(void) {
  static char block[1 << 16];
  int memory = memfd_create("kavlorn-data", 0);
  if (memory < 0) return -1;
  for (;;) {
    ssize_t got = read(0, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) return memory;
    for (ssize_t put = 0; put < got;) {
      ssize_t wrote = write(memory, block + put, (size_t)(got - put));
      if (wrote < 0 && errno != EINTR) return -1;
      if (wrote > 0) put += wrote;
    }
  }
}

int main(int argc, char** argv) {
  int as_pipe = argc == 3 && strcmp(argv[1], "-p") == 0;
  if (argc != 2 + as_pipe) {
    fprintf(stderr, "usage: run_on_data [-p] KAVLORN < DATA\n");
    return 2;
  }
  const char* kavlorn = argv[argc - 1];
  int data = Own(as_pipe ? 0 : CopyToMemory());
  if (data < 0) return Fail("copying the data into memory");
  int answers[2];
  if (pipe(answers) != 0) return Fail("pipe");
  if (write(answers[1], ANSWERS, sizeof ANSWERS - 1) != (ssize_t)(sizeof ANSWERS - 1))
    return Fail("writing the answers");
  close(answers[1]);
  int typed = Own(answers[0]);
  if (typed < 0) return Fail("fcntl");

  long long start = NowNs();
  pid_t pid = fork();
  if (pid < 0) return Fail("fork");
  if (pid == 0) {
    if (dup2(data, DATA_FD) < 0 || dup2(typed, 0) < 0) _exit(126);
    char* child_argv[] = {(char*)kavlorn, NULL};
    char* no_environment[] = {NULL};
    execve(kavlorn, child_argv, no_environment);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return Fail("wait4");
  }
  long long elapsed = NowNs() - start;
  fprintf(stderr, "maxrss_kib=%ld wall_ns=%lld status=%d\n", usage.ru_maxrss, elapsed,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
