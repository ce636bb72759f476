// Drives kavlorn.exe on this program's own console: every key of the
// editing-key table is written into the console's input as the key events a
// keyboard gives (exact virtual keys and control states, Ctrl, Alt and
// Shift pressed and released around the key), and the screen is read back
// cell by cell with the cursor, its shape and the bottom row. Standard
// output goes to a file for most cases, so every bell the program rings
// is counted there; the cases copied from the terminal tests keep it on the
// console and check the same rows and cursor those tests check.
//
//   console_keys_driver KAVLORN_EXE REPORT_FILE [CASE]
//
// Needs a console of 80 by 25 cells (Wine gives the terminal's size to the
// console it makes for a program started on a terminal). Writes one line per
// case to REPORT_FILE; the exit status is 0 when every case passed. With
// CASE, only the cases whose names hold it run.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;
constexpr DWORD DEADLINE_MS = 10000;
constexpr DWORD LOOK_MS = 10;
// Once the events are taken, the program works on them for a moment before
// it shows the cursor again and waits.
constexpr DWORD SETTLE_MS = 50;
constexpr DWORD BLOCK_CURSOR = 50;
// Longer than the pause after "Hit any key to return to system", in which
// typed keys are dropped.
constexpr DWORD PAUSE_OVER_MS = 1000;

const char* const FIRST_PROMPT = "Read data from a file (Y/n)? ";

constexpr DWORD SHIFT = SHIFT_PRESSED;
constexpr DWORD CTRL = LEFT_CTRL_PRESSED;
constexpr DWORD ALT = LEFT_ALT_PRESSED;

FILE* report = nullptr;
HANDLE console_in = INVALID_HANDLE_VALUE;
HANDLE console_out = INVALID_HANDLE_VALUE;

// One key as a keyboard gives it: its virtual key, the character the
// console reports with it and the modifier keys held.
struct Press {
  WORD virtual_key;
  wchar_t character;
  DWORD held = 0;
};

Press Char(wchar_t c) {
  const SHORT scan = VkKeyScanW(c);
  const WORD vk = scan == -1 ? 0 : static_cast<WORD>(scan & 0xFF);
  const DWORD held = scan != -1 && (scan & 0x100) != 0 ? SHIFT : 0;
  return {vk, c, held};
}
Press Key(WORD vk, wchar_t c = 0, DWORD held = 0) {
  return {vk, c, held};
}
Press CtrlLetter(char letter) {
  return {static_cast<WORD>(letter), static_cast<wchar_t>(letter - 'A' + 1), CTRL};
}

std::vector<Press> Text(const wchar_t* text) {
  std::vector<Press> presses;
  for (; *text != 0; ++text)
    presses.push_back(Char(*text));
  return presses;
}

INPUT_RECORD Event(WORD vk, wchar_t c, DWORD held, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = down ? TRUE : FALSE;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = vk;
  key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  key.uChar.UnicodeChar = c;
  key.dwControlKeyState = held;
  return record;
}

// The modifiers go down in order and up in reverse, each with the state
// that holds while it moves.
void AddPress(std::vector<INPUT_RECORD>& events, const Press& press) {
  struct Modifier {
    DWORD bit;
    WORD vk;
  };
  const Modifier modifiers[] = {{CTRL, VK_CONTROL}, {ALT, VK_MENU}, {SHIFT, VK_SHIFT}};
  DWORD held = 0;
  for (const Modifier& m : modifiers) {
    if ((press.held & m.bit) == 0) continue;
    held |= m.bit;
    events.push_back(Event(m.vk, 0, held, true));
  }
  events.push_back(Event(press.virtual_key, press.character, held, true));
  events.push_back(Event(press.virtual_key, press.character, held, false));
  for (int i = 2; i >= 0; --i) {
    if ((press.held & modifiers[i].bit) == 0) continue;
    held &= ~modifiers[i].bit;
    events.push_back(Event(modifiers[i].vk, 0, held, false));
  }
}

void Deliver(const std::vector<Press>& presses) {
  std::vector<INPUT_RECORD> events;
  for (const Press& press : presses)
    AddPress(events, press);
  DWORD written = 0;
  WriteConsoleInputW(console_in, events.data(), static_cast<DWORD>(events.size()), &written);
}

std::wstring Row(int row) {
  std::wstring cells(COLUMNS, L' ');
  DWORD got = 0;
  ReadConsoleOutputCharacterW(console_out, cells.data(), COLUMNS, {0, static_cast<SHORT>(row - 1)},
                              &got);
  return cells;
}

std::wstring Padded(std::wstring text) {
  text.resize(COLUMNS, L' ');
  return text;
}

std::string Narrow(const std::wstring& text) {
  std::string bytes;
  for (const wchar_t c : text)
    bytes += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  while (!bytes.empty() && bytes.back() == ' ')
    bytes.pop_back();
  return bytes;
}

std::string ReadWhole(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) != 0 && got > 0)
    bytes.append(block, got);
  CloseHandle(file);
  return bytes;
}

std::string Shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\a') {
      text += "\\a";
    } else {
      text += c;
    }
  }
  return text;
}

enum class Shape { kAny, kUnderline, kBlock };

// What the screen and standard output show once the program waits again.
struct Expect {
  std::vector<std::pair<int, std::wstring>> rows;  // row from 1, its whole text
  int cursor_row = 0;                              // 0: not checked
  int cursor_column = 0;
  Shape shape = Shape::kAny;
  int bells = -1;                     // rings so far; -1: not checked
  std::optional<std::string> output;  // standard output ends with this
};

struct Step {
  const char* what;
  std::vector<Press> presses;
  Expect expect;
  bool ctrl_break = false;   // raised as the console's signal, after the presses
  bool after_pause = false;  // delivered once the pause before a key wait is over
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  bool output_on_console = false;
  const char* input_file = nullptr;  // standard input's bytes; nullptr: the console
  int exit_status = 0;               // -1: the program is still running at the end
  // The end of standard output once the program waits for keys, when it
  // is not the first prompt.
  const char* ready = nullptr;
};

struct Run {
  PROCESS_INFORMATION process{};
  std::wstring output_path;  // empty when standard output is the console
  std::wstring input_path;   // empty when standard input is the console
};

std::string Check(const Expect& expect, const Run& run) {
  for (const auto& [row, text] : expect.rows) {
    const std::wstring got = Row(row);
    if (got != Padded(text))
      return "row " + std::to_string(row) + " is |" + Narrow(got) + "|, not |" +
             Narrow(Padded(text)) + "|";
  }
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  GetConsoleScreenBufferInfo(console_out, &screen);
  if (expect.cursor_row != 0 && (screen.dwCursorPosition.Y + 1 != expect.cursor_row ||
                                 screen.dwCursorPosition.X + 1 != expect.cursor_column))
    return "cursor at " + std::to_string(screen.dwCursorPosition.Y + 1) + " " +
           std::to_string(screen.dwCursorPosition.X + 1) + ", not " +
           std::to_string(expect.cursor_row) + " " + std::to_string(expect.cursor_column);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(console_out, &cursor);
  const bool block = cursor.dwSize >= BLOCK_CURSOR;
  if (expect.shape != Shape::kAny &&
      (cursor.bVisible == FALSE || block != (expect.shape == Shape::kBlock)))
    return std::string("cursor not shown as ") +
           (expect.shape == Shape::kBlock ? "a block" : "an underline");
  const std::string output = run.output_path.empty() ? "" : ReadWhole(run.output_path);
  if (expect.bells >= 0) {
    int bells = 0;
    for (const char c : output)
      bells += c == '\a' ? 1 : 0;
    if (bells != expect.bells)
      return std::to_string(bells) + " bells, not " + std::to_string(expect.bells);
  }
  if (expect.output) {
    const std::string& want = *expect.output;
    if (output.size() < want.size() ||
        output.compare(output.size() - want.size(), want.size(), want) != 0)
      return "standard output ends |" +
             Shown(output.substr(output.size() > 80 ? output.size() - 80 : 0)) + "|, not |" +
             Shown(want) + "|";
  }
  return "";
}

bool Ended(const Run& run) {
  return WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0;
}

// Waits until the program has taken every event (or has ended), then a
// moment for it to act on them.
void WaitTaken(const Run& run) {
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD waiting = 0;
    GetNumberOfConsoleInputEvents(console_in, &waiting);
    if (waiting == 0 || Ended(run) || GetTickCount() - start > DEADLINE_MS) break;
    Sleep(LOOK_MS);
  }
  Sleep(SETTLE_MS);
}

std::string AwaitExpect(const Expect& expect, const Run& run) {
  const DWORD start = GetTickCount();
  for (;;) {
    const std::string failure = Check(expect, run);
    if (failure.empty() || GetTickCount() - start > DEADLINE_MS) return failure;
    Sleep(LOOK_MS);
  }
}

void ClearScreen() {
  DWORD written = 0;
  FillConsoleOutputCharacterW(console_out, L' ', COLUMNS * ROWS, {0, 0}, &written);
  SetConsoleCursorPosition(console_out, {0, 0});
  FlushConsoleInputBuffer(console_in);
}

std::wstring TempFile(const wchar_t* name) {
  wchar_t directory[MAX_PATH];
  GetTempPathW(MAX_PATH, directory);
  return std::wstring(directory) + L"kavlorn-keys-" + std::to_wstring(GetCurrentProcessId()) +
         L"-" + name;
}

HANDLE Inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

HANDLE CreateForWriting(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenForReading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::optional<Run> Start(const std::wstring& exe, const Case& c) {
  Run run;
  HANDLE output = console_out;
  HANDLE input = console_in;
  if (!c.output_on_console) {
    run.output_path = TempFile(L"output");
    output = Inheritable(CreateForWriting(run.output_path));
  }
  if (c.input_file != nullptr) {
    run.input_path = TempFile(L"input");
    const HANDLE file = CreateForWriting(run.input_path);
    DWORD written = 0;
    WriteFile(file, c.input_file, static_cast<DWORD>(std::string(c.input_file).size()), &written,
              nullptr);
    CloseHandle(file);
    input = Inheritable(OpenForReading(run.input_path));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::wstring command = L"\"" + exe + L"\"";
  // A group of its own, so that a Ctrl-Break can be raised for it alone.
  const BOOL started =
      CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                     nullptr, nullptr, &startup, &run.process);
  if (output != console_out) CloseHandle(output);
  if (input != console_in) CloseHandle(input);
  if (started == 0) return std::nullopt;
  return run;
}

void Finish(Run& run) {
  if (!Ended(run)) TerminateProcess(run.process.hProcess, 99);
  WaitForSingleObject(run.process.hProcess, DEADLINE_MS);
  CloseHandle(run.process.hProcess);
  CloseHandle(run.process.hThread);
  if (!run.output_path.empty()) DeleteFileW(run.output_path.c_str());
  if (!run.input_path.empty()) DeleteFileW(run.input_path.c_str());
}

// Waits for the first prompt, on the screen or at the end of the output.
std::string AwaitStart(const Case& c, const Run& run) {
  Expect start;
  if (c.output_on_console) {
    start.rows = {{6, L"Read data from a file (Y/n)?"}};
  } else {
    start.output = c.ready != nullptr ? c.ready : FIRST_PROMPT;
  }
  std::string failure = AwaitExpect(start, run);
  if (failure.empty()) WaitTaken(run);
  return failure;
}

// Raises a Ctrl-Break for the program's group alone, else for every process
// of the console (the driver's handler takes its own); false when the
// console raises none.
bool RaiseCtrlBreak(const Run& run) {
  return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, run.process.dwProcessId) != 0 ||
         GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0) != 0;
}

struct Outcome {
  std::string failure;  // empty when every step held
  const char* step = "the first prompt";
  std::string not_delivered;  // why a step could not be delivered
};

Outcome RunSteps(const Case& c, const Run& run) {
  Outcome outcome;
  outcome.failure = AwaitStart(c, run);
  for (const Step& step : c.steps) {
    if (!outcome.failure.empty()) break;
    outcome.step = step.what;
    if (step.after_pause) Sleep(PAUSE_OVER_MS);
    Deliver(step.presses);
    if (step.ctrl_break) {
      WaitTaken(run);
      if (!RaiseCtrlBreak(run)) {
        outcome.not_delivered =
            "Wine raised no Ctrl-Break (error " + std::to_string(GetLastError()) + "): not tried";
        break;
      }
    }
    WaitTaken(run);
    outcome.failure = AwaitExpect(step.expect, run);
  }
  return outcome;
}

std::string CheckEnd(const Case& c, const Run& run) {
  if (WaitForSingleObject(run.process.hProcess, DEADLINE_MS) != WAIT_OBJECT_0)
    return "still running after the last step";
  DWORD status = 0;
  GetExitCodeProcess(run.process.hProcess, &status);
  if (status != static_cast<DWORD>(c.exit_status)) return "exit status " + std::to_string(status);
  return "";
}

bool RunCase(const std::wstring& exe, const Case& c) {
  ClearScreen();
  std::optional<Run> run = Start(exe, c);
  if (!run) {
    std::fprintf(report, "FAIL %s: kavlorn.exe did not start (error %lu)\n", c.name,
                 GetLastError());
    return false;
  }
  Outcome outcome = RunSteps(c, *run);
  if (outcome.failure.empty() && outcome.not_delivered.empty() && c.exit_status >= 0) {
    outcome.step = "the end";
    outcome.failure = CheckEnd(c, *run);
  }
  Finish(*run);
  if (outcome.failure.empty()) {
    if (outcome.not_delivered.empty()) {
      std::fprintf(report, "ok   %s\n", c.name);
    } else {
      std::fprintf(report, "skip %s: %s\n", c.name, outcome.not_delivered.c_str());
    }
    return true;
  }
  std::fprintf(report, "FAIL %s, at %s: %s\n", c.name, outcome.step, outcome.failure.c_str());
  for (int row = 1; row <= ROWS; ++row)
    std::fprintf(report, "    %2d |%s|\n", row, Narrow(Row(row)).c_str());
  return false;
}

std::vector<Press> operator+(std::vector<Press> a, const std::vector<Press>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const wchar_t* const KEY_LINE =
    L"1       2       3       4       5       6       7       8       9       10";

// These rows, and the cursor where a row is given.
Expect Rows(std::vector<std::pair<int, std::wstring>> rows, int cursor_row = 0,
            int cursor_column = 0) {
  Expect expect;
  expect.rows = std::move(rows);
  expect.cursor_row = cursor_row;
  expect.cursor_column = cursor_column;
  return expect;
}

// Row 1 holds the line, the bottom row the key row (blank unless given),
// standard output the prompt and the bells.
Expect Line(const wchar_t* line, int column, Shape shape, int bells, std::wstring key_row = {}) {
  Expect expect;
  expect.rows = {{1, line}, {ROWS, std::move(key_row)}};
  expect.cursor_row = 1;
  expect.cursor_column = column;
  expect.shape = shape;
  expect.bells = bells;
  return expect;
}

// Ends a run at the first prompt with a break after the line.
// The break comes right after the prompt and the bells: the line is not
// handed back.
Step BreakAfter(const wchar_t* line, int bells = 0) {
  Expect expect;
  expect.rows = {{1, std::wstring(line)}};
  expect.output = FIRST_PROMPT + std::string(bells, '\a') + "*Break*";
  return {"Ctrl-C", {CtrlLetter('C')}, expect};
}

constexpr Shape U = Shape::kUnderline;
constexpr Shape B = Shape::kBlock;

// Keys that do nothing but beep, or nothing at all, tried with insert mode
// on: the line, the cursor and the mode stay.
Case LeaveTheLine(const char* name, const std::vector<Press>& keys, bool beep) {
  Case c{name,
         {{"ab, Left, Ins", Text(L"ab") + std::vector<Press>{Key(VK_LEFT), Key(VK_INSERT)},
           Line(L"ab", 2, B, 0)}}};
  int bells = 0;
  for (const Press& key : keys) {
    bells += beep ? 1 : 0;
    c.steps.push_back({name, {key}, Line(L"ab", 2, B, bells)});
  }
  c.steps.push_back(BreakAfter(L"ab", bells));
  return c;
}

std::vector<Press> FunctionKeys(DWORD held, int first, int last) {
  std::vector<Press> keys;
  for (int n = first; n <= last; ++n)
    keys.push_back(Key(static_cast<WORD>(VK_F1 + n - 1), 0, held));
  return keys;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The terminal tests' editing case, on the console as a user runs it.
  cases.push_back(
      {"editing keys as in the terminal test",
       {{"n, Enter", {Char(L'n'), Key(VK_RETURN, L'\r')}, Rows({{8, L"x(1) = "}})},
        {"2 5 Left 7 Home Ins 1 End x Backspace",
         Text(L"25") + std::vector<Press>{Key(VK_LEFT), Char(L'7'), Key(VK_HOME), Key(VK_INSERT),
                                          Char(L'1'), Key(VK_END), Char(L'x'), Key(VK_BACK, 8)},
         Rows({{8, L"x(1) = 127"}}, 8, 11)},
        {"Home Del Ctrl-Right Space 9 Ctrl-Left Ctrl-Left",
         {Key(VK_HOME), Key(VK_DELETE), Key(VK_RIGHT, 0, CTRL), Char(L' '), Char(L'9'),
          Key(VK_LEFT, 0, CTRL), Key(VK_LEFT, 0, CTRL)},
         Rows({{8, L"x(1) = 27 9"}}, 8, 8)},
        {"Del Enter",
         {Key(VK_DELETE), Key(VK_RETURN, L'\r')},
         Rows({{8, L"x(1) = 7 9"}, {9, L"y(1) = "}})}},
       true,
       nullptr,
       -1});
  // The terminal tests' function-key line: Ctrl-T shows it without moving
  // the cursor, it stays for the next line, a second Ctrl-T blanks it; the
  // key wait after the break's prompt ends with a key typed after the pause.
  cases.push_back(
      {"function-key line as in the terminal test",
       {{"Ctrl-T", {CtrlLetter('T')}, Rows({{25, KEY_LINE}}, 6, 30)},
        {"n, Enter", {Char(L'n'), Key(VK_RETURN, L'\r')}, Rows({{8, L"x(1) = "}, {25, KEY_LINE}})},
        {"Ctrl-T", {CtrlLetter('T')}, Rows({{25, L""}}, 8, 8)},
        {"Ctrl-C",
         {CtrlLetter('C')},
         Rows({{8, L"x(1) = *Break*"}, {9, L"Hit any key to return to system"}})},
        {"a key after the pause", {Char(L'x')}, {}, false, true}},
       true});
  // The terminal tests' Esc and break: Esc erases the typed text and the
  // cursor goes back; Ctrl-C after 12 stands right after the text.
  cases.push_back({"Esc, then a break after typed text, as in the terminal test",
                   {{"n, Enter", {Char(L'n'), Key(VK_RETURN, L'\r')}, Rows({{8, L"x(1) = "}})},
                    {"9876", Text(L"9876"), Rows({{8, L"x(1) = 9876"}})},
                    {"Esc", {Key(VK_ESCAPE, 27)}, Rows({{8, L"x(1) = "}}, 8, 8)},
                    {"12 Left Left Ctrl-C",
                     Text(L"12") + std::vector<Press>{Key(VK_LEFT), Key(VK_LEFT), CtrlLetter('C')},
                     Rows({{8, L"x(1) = 12*Break*"}, {9, L"Hit any key to return to system"}})},
                    {"a key after the pause", {Char(L'x')}, {}, false, true}},
                   true});

  // Every key of the table, at the first prompt with standard output in a
  // file: row 1 holds the line from column 1.
  cases.push_back({"typed characters overwrite",
                   {{"abc", Text(L"abc"), Line(L"abc", 4, U, 0)},
                    {"Home x", {Key(VK_HOME), Char(L'x')}, Line(L"xbc", 2, U, 0)},
                    {"Ctrl-A types its graphic", {CtrlLetter('A')}, Line(L"x\u263Ac", 3, U, 0)},
                    BreakAfter(L"x\u263Ac")}});
  {
    // The cursor goes on to the next row, where the next line begins.
    Expect accepted;
    accepted.rows = {{1, L"12"}};
    accepted.output =
        "Read data from a file (Y/n)? 12\r\nFilename containing x-y data in 2-column format: ";
    // The second line goes on where the first one left the cursor: only
    // its answer on standard output is checked.
    Expect ctrl_m;
    ctrl_m.output = "format: 34\r\n\r\nFile not found in module KAVLORN  at address 1E6B:01A6\r\n";
    cases.push_back(
        {"Enter and Ctrl-M accept the line",
         {{"12 Home Enter", Text(L"12") + std::vector<Press>{Key(VK_HOME), Key(VK_RETURN, L'\r')},
           accepted},
          {"34 Ctrl-M", Text(L"34") + std::vector<Press>{CtrlLetter('M')}, ctrl_m}},
         false,
         nullptr,
         0});
  }
  cases.push_back(
      {"Backspace",
       {{"abc Backspace", Text(L"abc") + std::vector<Press>{Key(VK_BACK, 8)}, Line(L"ab", 3, U, 0)},
        {"Home Backspace deletes under the cursor",
         {Key(VK_HOME), Key(VK_BACK, 8)},
         Line(L"b", 1, U, 0)},
        {"End Ins Ctrl-H keeps insert mode",
         {Key(VK_END), Key(VK_INSERT), CtrlLetter('H')},
         Line(L"", 1, B, 0)},
        BreakAfter(L"")}});
  cases.push_back(
      {"Del",
       {{"abc Home Ins Del",
         Text(L"abc") + std::vector<Press>{Key(VK_HOME), Key(VK_INSERT), Key(VK_DELETE)},
         Line(L"bc", 1, B, 0)},
        {"End Del does nothing", {Key(VK_END), Key(VK_DELETE)}, Line(L"bc", 3, U, 0)},
        BreakAfter(L"bc")}});
  cases.push_back(
      {"Tab and Ctrl-I",
       {{"abc Ins Tab", Text(L"abc") + std::vector<Press>{Key(VK_INSERT), Key(VK_TAB, L'\t')},
         Line(L"abc     ", 9, B, 0)},
        {"Ctrl-I", {CtrlLetter('I')}, Line(L"abc             ", 17, B, 0)},
        BreakAfter(L"abc")}});
  cases.push_back({"Ins and Ctrl-R",
                   {{"abc Home Ins x",
                     Text(L"abc") + std::vector<Press>{Key(VK_HOME), Key(VK_INSERT), Char(L'x')},
                     Line(L"xabc", 2, B, 0)},
                    {"Ctrl-R y", {CtrlLetter('R'), Char(L'y')}, Line(L"xybc", 3, U, 0)},
                    {"Ctrl-R", {CtrlLetter('R')}, Line(L"xybc", 3, B, 0)},
                    BreakAfter(L"xybc")}});
  cases.push_back(
      {"Left, Right and their codes",
       {{"ab Ins Left", Text(L"ab") + std::vector<Press>{Key(VK_INSERT), Key(VK_LEFT)},
         Line(L"ab", 2, U, 0)},
        {"Ins Right", {Key(VK_INSERT), Key(VK_RIGHT)}, Line(L"ab", 3, U, 0)},
        {"Right at the end types a blank", {Key(VK_RIGHT)}, Line(L"ab ", 4, U, 0)},
        {"Ctrl-] twice", {Key(VK_OEM_6, 29, CTRL), Key(VK_OEM_6, 29, CTRL)}, Line(L"ab ", 2, U, 0)},
        {"Ctrl-\\", {Key(VK_OEM_5, 28, CTRL)}, Line(L"ab ", 3, U, 0)},
        {"Home Left does nothing", {Key(VK_HOME), Key(VK_LEFT)}, Line(L"ab ", 1, U, 0)},
        BreakAfter(L"ab ")}});
  cases.push_back(
      {"Home, End and their codes",
       {{"abc Ins Home", Text(L"abc") + std::vector<Press>{Key(VK_INSERT), Key(VK_HOME)},
         Line(L"abc", 1, U, 0)},
        {"Ins End", {Key(VK_INSERT), Key(VK_END)}, Line(L"abc", 4, U, 0)},
        {"Ctrl-K", {CtrlLetter('K')}, Line(L"abc", 1, U, 0)},
        {"Ctrl-N", {CtrlLetter('N')}, Line(L"abc", 4, U, 0)},
        BreakAfter(L"abc")}});
  cases.push_back(
      {"Ctrl-Left, Ctrl-Right and their codes",
       {{"ab, cd Ctrl-Left", Text(L"ab, cd") + std::vector<Press>{Key(VK_LEFT, 0, CTRL)},
         Line(L"ab, cd", 5, U, 0)},
        {"Ctrl-Left", {Key(VK_LEFT, 0, CTRL)}, Line(L"ab, cd", 1, U, 0)},
        {"Ctrl-Right", {Key(VK_RIGHT, 0, CTRL)}, Line(L"ab, cd", 5, U, 0)},
        {"Ins Ctrl-Right", {Key(VK_INSERT), Key(VK_RIGHT, 0, CTRL)}, Line(L"ab, cd", 7, U, 0)},
        {"Ctrl-B", {CtrlLetter('B')}, Line(L"ab, cd", 5, U, 0)},
        {"Ctrl-F", {CtrlLetter('F')}, Line(L"ab, cd", 7, U, 0)},
        BreakAfter(L"ab, cd")}});
  cases.push_back(
      {"Ctrl-End and Ctrl-E",
       {{"abcd Home Right Ins Ctrl-End",
         Text(L"abcd") +
             std::vector<Press>{Key(VK_HOME), Key(VK_RIGHT), Key(VK_INSERT), Key(VK_END, 0, CTRL)},
         Line(L"a", 2, U, 0)},
        {"xyz Home Ctrl-E", Text(L"xyz") + std::vector<Press>{Key(VK_HOME), CtrlLetter('E')},
         Line(L"", 1, U, 0)},
        BreakAfter(L"")}});
  cases.push_back(
      {"Esc and Ctrl-U",
       {{"abc Ins Esc", Text(L"abc") + std::vector<Press>{Key(VK_INSERT), Key(VK_ESCAPE, 27)},
         Line(L"", 1, U, 0)},
        {"abc Esc as Wine gives it, without its character",
         Text(L"abc") + std::vector<Press>{Key(VK_ESCAPE)}, Line(L"", 1, U, 0)},
        // Both in one write: the program takes them together.
        {"abc, then Esc and x at once",
         Text(L"abc") + std::vector<Press>{Key(VK_ESCAPE, 27), Char(L'x')}, Line(L"x", 2, U, 0)},
        {"Ctrl-U", {CtrlLetter('U')}, Line(L"", 1, U, 0)},
        BreakAfter(L"")}});
  cases.push_back({"Ctrl-Enter and Ctrl-J do nothing but end insert mode",
                   {{"ab Ins Ctrl-Enter",
                     Text(L"ab") + std::vector<Press>{Key(VK_INSERT), Key(VK_RETURN, L'\n', CTRL)},
                     Line(L"ab", 3, U, 0)},
                    {"Ins Ctrl-J", {Key(VK_INSERT), CtrlLetter('J')}, Line(L"ab", 3, U, 0)},
                    BreakAfter(L"ab")}});
  {
    const Expect shown = Line(L"ab", 3, B, 0, KEY_LINE);
    const Expect removed = Line(L"ab", 3, B, 0);
    cases.push_back({"Ctrl-T keeps insert mode",
                     {{"ab Ins Ctrl-T",
                       Text(L"ab") + std::vector<Press>{Key(VK_INSERT), CtrlLetter('T')}, shown},
                      {"Ctrl-T", {CtrlLetter('T')}, removed},
                      BreakAfter(L"ab")}});
  }
  {
    Step ctrl_break = BreakAfter(L"12");
    ctrl_break.what = "Ctrl-Break";
    // A Ctrl-Break written as a key event is no signal: only the console
    // raises one, as it is asked to here.
    ctrl_break.presses = {Key(VK_CANCEL, 0, CTRL)};
    ctrl_break.ctrl_break = true;
    cases.push_back({"Ctrl-Break raised as the console's signal",
                     {{"12", Text(L"12"), Line(L"12", 3, U, 0)}, ctrl_break}});
  }
  cases.push_back(
      LeaveTheLine("Up, Down, PgUp, PgDn and their Ctrl forms, Ctrl-Home, Shift-Tab",
                   {Key(VK_UP), Key(VK_DOWN), Key(VK_PRIOR), Key(VK_NEXT), Key(VK_PRIOR, 0, CTRL),
                    Key(VK_NEXT, 0, CTRL), Key(VK_HOME, 0, CTRL), Key(VK_TAB, L'\t', SHIFT)},
                   true));
  cases.push_back(
      LeaveTheLine("Ctrl-PrtSc, Ctrl-2, Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_",
                   {Key(VK_SNAPSHOT, 0, CTRL), Key('2', 0, CTRL), CtrlLetter('G'), CtrlLetter('L'),
                    Key('6', 30, CTRL | SHIFT), Key(VK_OEM_MINUS, 31, CTRL | SHIFT)},
                   true));
  cases.push_back(
      LeaveTheLine("Alt with a letter, a digit, minus or equals",
                   {Key('X', L'x', ALT), Key('Q', L'Q', ALT | SHIFT), Key('7', L'7', ALT),
                    Key(VK_OEM_MINUS, L'-', ALT), Key(VK_OEM_PLUS, L'=', ALT)},
                   true));
  cases.push_back(LeaveTheLine(
      "F1 to F12 with Shift, Ctrl or Alt",
      FunctionKeys(SHIFT, 1, 12) + FunctionKeys(CTRL, 1, 12) + FunctionKeys(ALT, 1, 12), true));
  cases.push_back(LeaveTheLine(
      "F1 to F12, keypad 5 and a key without a character",
      FunctionKeys(0, 1, 12) + std::vector<Press>{Key(VK_CLEAR), Key(VK_APPS)}, false));
  {
    // The console as the data file: switched to raw transfer, so a field
    // ends at a comma without Enter; the typed value is too large. The echoed
    // name has reached standard output before the console is read.
    Expect overflow;
    overflow.output = "format: CON\r\n\r\nOverflow in module KAVLORN  at address 1E6B:01F1\r\n";
    cases.push_back({"CON as the data file",
                     {{"1e39 and a comma", Text(L"1e39,"), overflow}},
                     false,
                     "\r\nCON\r\n",
                     0,
                     "format: CON\r\n"});
  }
  return cases;
}

std::wstring WindowsPath(const char* path) {
  std::wstring wide;
  for (const char* p = path; *p != 0; ++p)
    wide += *p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p));
  // A path of the host: Wine's drive Z: is its root.
  return path[0] == '/' ? L"Z:" + wide : wide;
}

BOOL WINAPI TakeSignal(DWORD) {
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: console_keys_driver KAVLORN_EXE REPORT_FILE [CASE]\n", stderr);
    return 2;
  }
  report = _wfopen(WindowsPath(argv[2]).c_str(), L"w");
  if (report == nullptr) return 2;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  console_in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  console_out =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(console_out, &screen) == 0 || screen.dwSize.X != COLUMNS ||
      screen.srWindow.Bottom - screen.srWindow.Top + 1 != ROWS || screen.srWindow.Top != 0) {
    std::fprintf(report, "FAIL: no console of %d by %d cells\n", COLUMNS, ROWS);
    return 1;
  }
  // The driver's own group gets the signals it raises for the program's.
  SetConsoleCtrlHandler(TakeSignal, TRUE);
  const std::wstring exe = WindowsPath(argv[1]);
  int failures = 0;
  for (const Case& c : Cases()) {
    if (argc == 4 && std::string(c.name).find(argv[3]) == std::string::npos) continue;
    failures += RunCase(exe, c) ? 0 : 1;
  }
  std::fprintf(report, failures == 0 ? "every key case passed\n" : "%d cases failed\n", failures);
  std::fclose(report);
  return failures == 0 ? 0 : 1;
}
