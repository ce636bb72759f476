/* A program started on a pty of its own, for the links that stand between
 * the real terminal and the program (cursor_query_proxy, slow_link). */

#ifndef KAVLORN_PROGRAM_ON_PTY_H
#define KAVLORN_PROGRAM_ON_PTY_H

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

/* The real terminal's size set on the pty; a change tells the program's
 * side with a SIGWINCH of its own. */
static void pass_size_on(int master) {
  struct winsize size;
  if (ioctl(0, TIOCGWINSZ, &size) == 0) ioctl(master, TIOCSWINSZ, &size);
}

/* Runs argv on a new pty of the real terminal's size, as the controlling
 * terminal of a session of its own; gives its pid (or -1) and the master. */
static pid_t start_program(int* master, char** argv) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) return -1;
  pass_size_on(*master);
  const char* slave_name = ptsname(*master);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave < 0) _exit(126);
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  if (slave > 2) close(slave);
  close(*master);
  execvp(argv[0], argv);
  _exit(127);
}

/* Puts the real terminal in raw mode for the run, keeping its mode in saved;
 * gives whether standard input is a terminal. */
static int make_terminal_raw(struct termios* saved) {
  if (tcgetattr(0, saved) != 0) return 0;
  struct termios raw = *saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  return 1;
}

#endif
