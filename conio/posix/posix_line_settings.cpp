/*
 * Builds terminal settings in a termios value held in memory; the device itself is touched only by
 * the read at the start and the store at the end. A caller reads the line's settings, derives raw
 * or serial settings from them, and stores the result. Whatever the derivation does not set keeps
 * the value that was read.
 */
#include "conio/posix/posix_line_settings.h"

#include <cerrno>

#include "conio/posix/retry.h"

namespace conio::host {
namespace {

struct Speed {
  unsigned bits_per_second;
  speed_t code;
};

constexpr Speed SPEEDS[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

void MakeRawLine(termios& line) {
  // With IXON and IXOFF off, the bytes 17 and 19 pass as data instead of pausing the flow.
  line.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF);
  line.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  line.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
}

bool SetSpeed(termios& line, unsigned bits_per_second) {
  for (const Speed& speed : SPEEDS) {
    // Only an exact match counts: 9600 gives B9600, 9601 runs through the table and gives false.
    if (speed.bits_per_second != bits_per_second) continue;
    return cfsetispeed(&line, speed.code) == 0 && cfsetospeed(&line, speed.code) == 0;
  }
  return false;
}

void SetParity(termios& line, char parity) {
  // All three bits are cleared first, so going from 'M' to 'E' leaves no PARODD or CMSPAR behind.
  line.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
  switch (parity) {
    case 'E':
      line.c_cflag |= PARENB;
      break;
    case 'O':
      line.c_cflag |= PARENB | PARODD;
      break;
    case 'S':
      // With CMSPAR the parity bit is constant, and PARODD picks its value: 0 here, 1 for 'M'.
      line.c_cflag |= PARENB | CMSPAR;
      break;
    case 'M':
      line.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    default:  // 'N'
      break;
  }
}

bool SetDataBits(termios& line, int data_bits) {
  constexpr tcflag_t SIZES[] = {CS5, CS6, CS7, CS8};
  if (data_bits < 5 || data_bits > 8) return false;
  // CSIZE is a field of several bits, so it is emptied before the new size goes in; 7 data bits
  // take SIZES[2], CS7.
  line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | SIZES[data_bits - 5];
  return true;
}

void SetStopBits(termios& line, int stop_bits) {
  if (stop_bits == 2) {
    line.c_cflag |= CSTOPB;
  } else {
    line.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  }
}

}  // namespace

int ReadLineSettings(int fd, termios& line) {
  return RetryInterrupted([&] { return ::tcgetattr(fd, &line); }) == 0 ? 0 : errno;
}

termios RawLine(termios line) {
  MakeRawLine(line);
  return line;
}

// A signal (a resize, a resume) may interrupt the store; it is made again.
int StoreLineSettings(int fd, const termios& line) {
  return RetryInterrupted([&] { return ::tcsetattr(fd, TCSANOW, &line); }) == 0 ? 0 : errno;
}

// On false, line is already raw and may hold some of the options, so it is fit to store only after
// true.
bool SerialLineSettings(termios& line, const SerialOptions& options) {
  MakeRawLine(line);
  line.c_cflag |= CLOCAL | CREAD;
  if (options.speed && !SetSpeed(line, *options.speed)) return false;
  if (options.parity) SetParity(line, *options.parity);
  if (options.data_bits && !SetDataBits(line, *options.data_bits)) return false;
  if (options.stop_bits) SetStopBits(line, *options.stop_bits);
  return true;
}

}  // namespace conio::host
