/* Whole-process timing: runs each program N times, side by side, and reports per program the
 * median wall time of a run (start to reaped), spread, and the peak resident set.
 *
 *   spawn_timer RUNS STDIN_FILE PROGRAM...
 *
 * A PROGRAM given as NAME=VALUE@PATH runs PATH with that one environment entry (NO87=x@kavlorn).
 *
 * Every round runs each program once, in an order drawn afresh for the round (a Fisher-Yates
 * shuffle from a fixed seed, so two invocations draw the same orders), so machine noise, cache
 * warmth and the cost of following another program fall on all of them alike: no program holds
 * a place in the round, nor runs twice in a row, more often than another. Each run gets
 * STDIN_FILE as standard input and /dev/null as standard output and error. A run that does not
 * exit with status 0, warm-up runs included, is never timed: the harness names the program and
 * how it ended and exits with status 2.
 *
 * Times come from runs started with posix_spawn (a vfork-style start, the cheapest the host
 * offers), so the harness adds as little as it can to each side. The peak resident set comes
 * from separate runs started with fork+exec and reaped with wait4: after a vfork-style start the
 * child's peak would be charged with all of the parent's pages, after fork only with the pages
 * the copy holds, and this harness is built small and static to keep that floor low. The floor
 * is the same for every program, so compare each figure with that of the do-nothing program.
 *
 * Output, one line per program:
 *   <program> runs=<n> median_ns=<t> p10_ns=<t> p90_ns=<t> min_ns=<t> maxrss_kib=<k>
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_PROGRAMS 8
#define RSS_RUNS 20
#define SHUFFLE_SEED 0x5EED2026u

static const char* stdin_path;
/* The programs run with an empty environment, so nothing in ours (NO87, locale) changes them,
 * or with the one entry their argument names. */
typedef struct {
  const char* label; /* the argument as given */
  char* path;
  char* environment[2];
} Program;

static Program ParseProgram(char* argument) {
  Program program = {argument, argument, {NULL, NULL}};
  char* at = strchr(argument, '@');
  char* equals = strchr(argument, '=');
  if (at && equals && equals < at) {
    program.environment[0] = strndup(argument, (size_t)(at - argument));
    program.path = at + 1;
  }
  return program;
}

static long long NowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* In a forked child: standard streams in place, then the program. */
static void ExecChild(const Program* program) {
  int in = open(stdin_path, O_RDONLY);
  int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (in > 2) close(in);
  if (out > 2) close(out);
  char* child_argv[] = {program->path, NULL};
  execve(program->path, child_argv, (char**)program->environment);
  _exit(127);
}

static pid_t Spawn(const Program* program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char* child_argv[] = {program->path, NULL};
  pid_t pid;
  int error =
      posix_spawn(&pid, program->path, &actions, NULL, child_argv, (char**)program->environment);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    fprintf(stderr, "spawn_timer: %s: %s\n", program->label, strerror(error));
    exit(2);
  }
  return pid;
}

/* One run; returns its wall time in ns and, after a fork, the child's peak resident set in KiB. */
static long long RunOnce(const Program* program, int use_fork, long* maxrss_kib) {
  long long start = NowNs();
  pid_t pid;
  if (use_fork) {
    pid = fork();
    if (pid < 0) {
      perror("spawn_timer: fork");
      exit(2);
    }
    if (pid == 0) ExecChild(program);
  } else {
    pid = Spawn(program);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      perror("spawn_timer: wait4");
      exit(2);
    }
  }
  long long elapsed = NowNs() - start;
  if (WIFSIGNALED(status)) {
    fprintf(stderr, "spawn_timer: %s was killed by signal %d; nothing timed\n", program->label,
            WTERMSIG(status));
    exit(2);
  }
  if (WEXITSTATUS(status) != 0) {
    fprintf(stderr, "spawn_timer: %s exited with status %d; nothing timed\n", program->label,
            WEXITSTATUS(status));
    exit(2);
  }
  if (maxrss_kib) *maxrss_kib = usage.ru_maxrss;
  return elapsed;
}

/* splitmix64: small, fast and well mixed, which is all a shuffle of a few programs needs. */
static uint64_t NextRandom(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

/* Fisher-Yates: every order of the programs equally likely (the modulo's bias is below 2^-60). */
static void Shuffle(int* order, int count, uint64_t* state) {
  for (int i = count - 1; i > 0; i--) {
    int j = (int)(NextRandom(state) % (uint64_t)(i + 1));
    int swap = order[i];
    order[i] = order[j];
    order[j] = swap;
  }
}

static int CompareTimes(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: spawn_timer RUNS STDIN_FILE PROGRAM...\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  stdin_path = argv[2];
  if (access(stdin_path, R_OK) != 0) {
    fprintf(stderr, "spawn_timer: %s: %s\n", stdin_path, strerror(errno));
    return 2;
  }
  int programs = argc - 3;
  if (runs < 1 || programs > MAX_PROGRAMS) {
    fprintf(stderr, "spawn_timer: 1 or more runs, at most %d programs\n", MAX_PROGRAMS);
    return 2;
  }
  Program program_list[MAX_PROGRAMS];
  for (int p = 0; p < programs; p++)
    program_list[p] = ParseProgram(argv[3 + p]);
  long long* times[MAX_PROGRAMS];
  long maxrss[MAX_PROGRAMS] = {0};
  for (int p = 0; p < programs; p++) {
    times[p] = calloc((size_t)runs, sizeof(long long));
    if (!times[p]) return 2;
  }

  /* Warm-up: page cache and the kernel's exec paths, not counted. */
  for (int r = 0; r < 5; r++)
    for (int p = 0; p < programs; p++)
      RunOnce(&program_list[p], 0, NULL);

  int order[MAX_PROGRAMS];
  for (int p = 0; p < programs; p++)
    order[p] = p;
  uint64_t random_state = SHUFFLE_SEED;
  for (int r = 0; r < runs; r++) {
    Shuffle(order, programs, &random_state);
    for (int k = 0; k < programs; k++)
      times[order[k]][r] = RunOnce(&program_list[order[k]], 0, NULL);
  }
  for (int r = 0; r < RSS_RUNS; r++) {
    for (int p = 0; p < programs; p++) {
      long rss = 0;
      RunOnce(&program_list[p], 1, &rss);
      if (rss > maxrss[p]) maxrss[p] = rss;
    }
  }

  for (int p = 0; p < programs; p++) {
    qsort(times[p], (size_t)runs, sizeof(long long), CompareTimes);
    printf("%s runs=%d median_ns=%lld p10_ns=%lld p90_ns=%lld min_ns=%lld maxrss_kib=%ld\n",
           program_list[p].label, runs, times[p][runs / 2], times[p][runs / 10],
           times[p][runs - 1 - runs / 10], times[p][0], maxrss[p]);
  }
  return 0;
}
