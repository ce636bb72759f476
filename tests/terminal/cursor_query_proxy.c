/* A terminal between the real one and a program, as a slow or careless link
 * is: the program runs on a pty of its own, its output goes on to the real
 * terminal and the keys come back, except that the cursor query ESC [ 6 n is
 * dropped, or that everything typed is held back for a while after the query
 * passed (the answer is late, as over a slow link).
 *
 *   cursor_query_proxy drop|delay PROGRAM [ARGUMENT...]
 *
 * The real terminal is put in raw mode for the run and set back after; the
 * pty takes its size, at the start and at every change. The exit status is
 * the program's (128 + N after signal N). */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "program_on_pty.h"

#define HOLD_MS 500

static const char QUERY[] = "\x1b[6n";

static long now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

static void write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= (size_t)written;
  }
}

static volatile sig_atomic_t size_changed = 0;
static void on_window_change(int signal_number) {
  (void)signal_number;
  size_changed = 1;
}

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[1], "drop") != 0 && strcmp(argv[1], "delay") != 0)) {
    fputs("usage: cursor_query_proxy drop|delay PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const int drop = strcmp(argv[1], "drop") == 0;
  struct termios saved;
  const int terminal = make_terminal_raw(&saved);
  int master = -1;
  const pid_t pid = start_program(&master, argv + 2);
  if (pid < 0) return 126;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_window_change;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, NULL);

  size_t matched = 0; /* bytes of QUERY seen at the end of the output so far */
  long hold_until = 0;
  char held[4096];
  size_t held_length = 0;
  int status = 0;
  for (;;) {
    const long now = now_ms();
    if (held_length > 0 && now >= hold_until) {
      write_all(master, held, held_length);
      held_length = 0;
    }
    struct pollfd waits[2] = {{0, POLLIN, 0}, {master, POLLIN, 0}};
    const int timeout = held_length > 0 ? (int)(hold_until - now) : -1;
    const int ready = poll(waits, 2, timeout);
    if (size_changed) {
      size_changed = 0;
      pass_size_on(master);
    }
    if (ready < 0 && errno != EINTR) break;
    if (ready < 0) continue;
    if (waits[0].revents & POLLIN) {
      char bytes[1024];
      const ssize_t got = read(0, bytes, sizeof bytes);
      if (got > 0 && now_ms() < hold_until && held_length + (size_t)got <= sizeof held) {
        memcpy(held + held_length, bytes, (size_t)got);
        held_length += (size_t)got;
      } else if (got > 0) {
        write_all(master, bytes, (size_t)got);
      }
    }
    if (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[4096], out[4096 + sizeof QUERY];
      const ssize_t got = read(master, bytes, sizeof bytes);
      if (got <= 0) break;
      size_t length = 0;
      for (ssize_t i = 0; i < got; ++i) {
        if (bytes[i] == QUERY[matched]) {
          if (++matched < sizeof QUERY - 1) continue;
          matched = 0;
          if (!drop) {
            hold_until = now_ms() + HOLD_MS;
            memcpy(out + length, QUERY, sizeof QUERY - 1);
            length += sizeof QUERY - 1;
          }
          continue;
        }
        /* A broken-off start of the query is output after all. */
        memcpy(out + length, QUERY, matched);
        length += matched;
        matched = 0;
        if (bytes[i] == QUERY[0]) {
          matched = 1;
          continue;
        }
        out[length++] = bytes[i];
      }
      write_all(1, out, length);
    }
  }
  waitpid(pid, &status, 0);
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
