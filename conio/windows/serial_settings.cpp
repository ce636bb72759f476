#include "conio/windows/serial_settings.h"

namespace conio::host {
namespace {

// A read returns at once with what has come, else after this long with
// nothing, so the console is looked at between reads.
constexpr DWORD READ_WAIT_MS = 50;

BYTE ParityOf(char parity) {
  switch (parity) {
    case 'E':
      return EVENPARITY;
    case 'O':
      return ODDPARITY;
    case 'S':
      return SPACEPARITY;
    case 'M':
      return MARKPARITY;
    default:
      return NOPARITY;
  }
}

void Apply(const SerialOptions& options, DCB& line) {
  if (options.speed) line.BaudRate = *options.speed;
  if (options.parity) {
    line.Parity = ParityOf(*options.parity);
    line.fParity = line.Parity != NOPARITY;
  }
  if (options.data_bits) line.ByteSize = static_cast<BYTE>(*options.data_bits);
  if (options.stop_bits) line.StopBits = *options.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  // Raw transfer: every byte as it comes, none taken for flow control or
  // dropped.
  line.fBinary = TRUE;
  line.fNull = FALSE;
  line.fInX = FALSE;
  line.fOutX = FALSE;
  line.fErrorChar = FALSE;
  line.fAbortOnError = FALSE;
}

}  // namespace

DWORD ConfigureSerialLine(HANDLE line, const SerialOptions& options, DCB& saved) {
  saved.DCBlength = sizeof saved;
  if (GetCommState(line, &saved) == 0) return GetLastError();
  DCB wanted = saved;
  Apply(options, wanted);
  COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, READ_WAIT_MS, 0, 0};
  if (SetCommState(line, &wanted) == 0 || SetCommTimeouts(line, &timeouts) == 0) {
    const DWORD error = GetLastError();
    SetCommState(line, &saved);
    return error;
  }
  return ERROR_SUCCESS;
}

}  // namespace conio::host
