#include "conio/program/termination.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "conio/console/key_reader.h"
#include "conio/number/extended.h"

namespace conio {
namespace {

constexpr std::string_view HIT_ANY_KEY = "Hit any key to return to system";
constexpr std::string_view BREAK_TEXT = "*Break*";
// The pause before the key wait, in which keys typed too early are dropped.
constexpr int END_PAUSE_MS = 200;
// Memory that ran out where no operation of the program's code was at work:
// the run-time's own place.
constexpr CodeAddress RUNTIME_ITSELF{0x0000};

// An entry NO87 (upper case only), whatever its value, asks for the
// arithmetic in software; the results are the same either way. It is chosen
// here, before any arithmetic.
std::optional<std::string> SelectArithmeticByNo87(Runtime& runtime) {
  auto value = runtime.host.environment.Value("NO87");
  SelectArithmetic(value ? Arithmetic::kSoftware : Arithmetic::kHardware);
  return value;
}

// The value of NO87, without leading blanks, is written before any other
// output.
void ShowNo87(Runtime& runtime, const std::optional<std::string>& value) {
  if (!value) return;
  const std::size_t start = value->find_first_not_of(' ');
  if (start == std::string::npos) return;
  runtime.console.out.PutText(std::string_view(*value).substr(start));
  runtime.console.out.LineEnd();
}

void WriteReport(Runtime& runtime, const RunError& error) {
  runtime.console.out.LineEnd();
  runtime.console.out.PutText(ReportText(error));
  runtime.console.out.LineEnd();
}

// Waits for one key, not echoed, after the keys typed before the prompt are
// dropped.
// A paste ends the wait with its first key; the rest stays for the shell.
// The display follows the terminal's size while the key is awaited.
void AwaitKey(ConsoleSession& session) {
  host::Console& console = session.keys;
  console.Flush();
  console.Pause(END_PAUSE_MS);
  console.DiscardWaitingInput();
  while (!console.WaitForInput()) {
    if (Display* screen = session.out.Screen()) screen->FollowTerminalSize();
  }
  KeyDecoder decoder(console.Flags().keys_in_utf8);
  ReadKey(console, decoder);
}

int FinishProgram(Runtime& runtime, EndReason reason) {
  runtime.channels.CloseAll();
  const bool both_console =
      runtime.console.flags.input_is_console && runtime.console.flags.output_is_console;
  if (reason != EndReason::kNormal && both_console) {
    runtime.console.out.LineEnd();
    runtime.console.out.PutText(HIT_ANY_KEY);
    AwaitKey(runtime.console);
    runtime.console.out.LineEnd();
  }
  runtime.console.out.Flush();
  return 0;
}

// The normal end closes the channels and writes nothing more.
int EndProgram(Runtime& runtime) {
  return FinishProgram(runtime, EndReason::kNormal);
}

}  // namespace

void BreakEnd(Runtime& runtime) {
  if (runtime.console.flags.input_is_console) runtime.console.keys.DiscardWaitingInput();
  runtime.console.out.PutText(BREAK_TEXT);
  throw ProgramEnd{EndReason::kBreak};
}

namespace {

// Memory held while the program runs and given back when an allocation
// fails, so that the report and the end find some however the memory ran
// out. The end without a display needs a few hundred bytes.
constexpr std::size_t MEMORY_FOR_THE_END = 16 * 1024;

int RunInRuntime(Runtime& runtime, const std::function<void(Runtime&)>& body) {
  // A data source that never answers can still be stopped: Ctrl-C typed
  // while it is read ends the program as it does at a prompt. The read
  // gives way when the host saw a key (on POSIX the interrupt key, which
  // raises a signal only while a data source is read), and the console
  // tells whether it was the break.
  runtime.channels.OnKeysTyped([&runtime] {
    if (runtime.console.keys.BreakKeyTyped()) BreakEnd(runtime);
  });
  runtime.channels.BeforeOpen([&runtime] { runtime.host.console.Flush(); });
  // A run-time error is reported and the end steps run where it is raised,
  // and the host ends the process there, when it can.
  const RunErrorEnd end_in_place = [&runtime](const RunError& error) {
    WriteReport(runtime, error);
    runtime.host.console.EndProcess(FinishProgram(runtime, EndReason::kRunError));
  };
  const RunErrorEndScope end_scope(runtime.host.console.CanEndProcess() ? &end_in_place : nullptr);
  EndReason reason = EndReason::kNormal;
  try {
    ShowNo87(runtime, SelectArithmeticByNo87(runtime));
    body(runtime);
    return EndProgram(runtime);
  } catch (const ProgramEnd& end) {
    reason = end.reason;
  } catch (const RunError& error) {
    WriteReport(runtime, error);
    reason = EndReason::kRunError;
  } catch (const std::bad_alloc&) {
    // Unwound, the failed allocation's memory is free again for the report.
    WriteReport(runtime, RunError{RunErrorNumber::kOutOfMemory, RUNTIME_ITSELF});
    reason = EndReason::kRunError;
  }
  return FinishProgram(runtime, reason);
}

// Memory ran out where the runtime itself needed it: for the display of a
// huge terminal at the start, or in the report and the end steps. The
// report and the end go to standard output as bytes, without the display.
int EndOutOfMemory(host::Host& host) {
  Runtime runtime(host, DisplayUse::kNone);
  WriteReport(runtime, RunError{RunErrorNumber::kOutOfMemory, RUNTIME_ITSELF});
  return FinishProgram(runtime, EndReason::kRunError);
}

}  // namespace

int RunProgram(host::Host& host, const std::function<void(Runtime&)>& body) {
  try {
    const std::unique_ptr<char[]> for_the_end(new char[MEMORY_FOR_THE_END]);
    Runtime runtime(host);
    return RunInRuntime(runtime, body);
  } catch (const std::bad_alloc&) {
    return EndOutOfMemory(host);
  }
}

}  // namespace conio
