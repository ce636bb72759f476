/* A long-haul link between the real terminal and a program, as a slow ssh
 * connection is: the program runs on a pty of its own, and every byte, from
 * the program to the terminal and from the terminal back, arrives MS
 * milliseconds after it was sent, in order. Optionally the link also
 * mangles the terminal's answers to the cursor query (ESC [ row ; column R):
 *
 *   slow_link MS PROGRAM [ARGUMENT...]
 *   slow_link MS split GAP PROGRAM [ARGUMENT...]   an answer's bytes GAP ms apart
 *   slow_link MS cut PROGRAM [ARGUMENT...]         an answer loses its final R
 *
 * A cut answer stays in the link until the next byte from the terminal
 * comes, and goes on with it, as a link that gathers bytes into packets
 * sends them: the key typed next comes right behind it.
 * A byte that may belong to an answer is one from an ESC on while the bytes
 * still fit the answer's form; the arrow keys' sequences share their start,
 * so split mode spaces those bytes too.
 *
 * The real terminal is put in raw mode for the run and set back after; the
 * pty takes its size. The link ends once the program's side has closed and
 * all it wrote has arrived. The exit status is the program's (128 + N after
 * signal N). */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "program_on_pty.h"

#define QUEUE_BYTES 65536

static long now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

/* Bytes on their way, each with the time it arrives. */
struct queue {
  unsigned char bytes[QUEUE_BYTES];
  long due[QUEUE_BYTES];
  size_t head, length;
};

static void push(struct queue* q, unsigned char byte, long due) {
  const size_t at = (q->head + q->length) % QUEUE_BYTES;
  q->bytes[at] = byte;
  q->due[at] = due;
  q->length++;
}

/* Writes every byte that has arrived by now; gives the time until the next
 * one arrives, or -1 when none is on its way. */
static int deliver(struct queue* q, int fd, long now) {
  while (q->length > 0 && q->due[q->head] <= now) {
    const ssize_t written = write(fd, &q->bytes[q->head], 1);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) { /* the other side has gone: the rest is lost */
      q->length = 0;
      break;
    }
    q->head = (q->head + 1) % QUEUE_BYTES;
    q->length--;
  }
  return q->length > 0 ? (int)(q->due[q->head] - now) : -1;
}

/* How far the bytes from the terminal fit an answer to the cursor query. */
enum answer_state { IDLE, ESCAPE, BRACKET, ROW, COLUMN };

static enum answer_state next_state(enum answer_state state, unsigned char byte) {
  const int digit = byte >= '0' && byte <= '9';
  switch (state) {
    case ESCAPE:
      return byte == '[' ? BRACKET : IDLE;
    case BRACKET:
      return digit ? ROW : IDLE;
    case ROW:
      return digit ? ROW : byte == ';' ? COLUMN : IDLE;
    case COLUMN:
      return digit ? COLUMN : IDLE;
    default:
      return IDLE;
  }
}

static int usage(void) {
  fputs("usage: slow_link MS [split GAP | cut] PROGRAM [ARGUMENT...]\n", stderr);
  return 2;
}

static struct queue to_program, to_terminal;

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const long delay = atol(argv[1]);
  long gap = 0;
  int cut = 0, first = 2;
  if (strcmp(argv[2], "split") == 0 && argc >= 5) {
    gap = atol(argv[3]);
    first = 4;
  } else if (strcmp(argv[2], "cut") == 0 && argc >= 4) {
    cut = 1;
    first = 3;
  }
  struct termios saved;
  const int terminal = make_terminal_raw(&saved);
  int master = -1;
  const pid_t pid = start_program(&master, argv + first);
  if (pid < 0) return 126;

  enum answer_state state = IDLE;
  long last_due = 0;
  /* In cut mode: the bytes of what may be an answer, or of an answer cut,
   * held until a byte that fits no answer comes. */
  unsigned char held[64];
  size_t held_length = 0;
  int program_open = 1;
  for (;;) {
    const long now = now_ms();
    const int to_p = deliver(&to_program, master, now);
    const int to_t = deliver(&to_terminal, 1, now);
    if (!program_open && to_terminal.length == 0) break;
    int timeout = to_p < 0 ? to_t : to_t < 0 ? to_p : to_p < to_t ? to_p : to_t;
    struct pollfd waits[2] = {{0, POLLIN, 0}, {master, POLLIN, 0}};
    /* A full queue takes nothing more until it has delivered. */
    if (to_program.length + 4096 > QUEUE_BYTES || !program_open) waits[0].fd = -1;
    if (to_terminal.length + 4096 > QUEUE_BYTES || !program_open) waits[1].fd = -1;
    if (poll(waits, 2, timeout) < 0 && errno != EINTR) break;
    unsigned char bytes[4096];
    if (waits[0].revents & POLLIN) {
      const ssize_t got = read(0, bytes, sizeof bytes);
      for (ssize_t i = 0; i < got; ++i) {
        const enum answer_state was = state;
        state = bytes[i] == 0x1b ? ESCAPE : next_state(state, bytes[i]);
        long due = now_ms() + delay;
        if (cut && was == COLUMN && bytes[i] == 'R') continue;
        if (cut && (state != IDLE || held_length > 0) && held_length < sizeof held)
          held[held_length++] = bytes[i];
        if (cut && state != IDLE) continue;
        if (cut && held_length > 0) { /* this byte the last of them */
          if (due < last_due) due = last_due;
          for (size_t h = 0; h < held_length; ++h)
            push(&to_program, held[h], due);
          held_length = 0;
          last_due = due;
          continue;
        }
        /* This byte goes on an answer the last one was part of. */
        if (gap > 0 && was != IDLE && (state != IDLE || bytes[i] == 'R') && due < last_due + gap)
          due = last_due + gap;
        if (due < last_due) due = last_due;
        push(&to_program, bytes[i], due);
        last_due = due;
      }
    }
    if (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = read(master, bytes, sizeof bytes);
      if (got <= 0) program_open = 0;
      const long due = now_ms() + delay;
      for (ssize_t i = 0; i < got; ++i)
        push(&to_terminal, bytes[i], due);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
