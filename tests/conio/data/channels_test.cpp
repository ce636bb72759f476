// The channels on real temporary files, FIFOs, sockets and pseudo-terminals:
// what a data file's bytes read as, how the host is read, which error each
// refused open raises, and the serial ports.

#include "conio/data/channels.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/data/channel_bytes.h"
#include "conio/data/field_reader.h"
#include "conio/data/serial_options.h"
#include "conio/number/number_parse.h"
#include "conio/posix/posix_console.h"
#include "conio/posix/posix_files.h"
#include "conio/posix/posix_line_settings.h"
#include "tests/support/raised.h"
#include "tests/support/test_files.h"

namespace {

using conio::Channels;
using conio::host::Files;
using conio::host::PosixFiles;
using kavlorn_test::TestFiles;

constexpr conio::CodeAddress AT{0x0100};
constexpr int DATA_CHANNEL = 1;
using Error = std::optional<conio::RunErrorNumber>;
constexpr Error NO_ERROR = std::nullopt;

template <typename Body>
Error ErrorOf(Body&& body) {
  return kavlorn_test::RaisedNumber(std::forward<Body>(body));
}

Error OpenError(Channels& channels, const std::string& name, int channel = DATA_CHANNEL) {
  return ErrorOf([&] { channels.OpenForInput(name, channel, AT); });
}

// What the program's file loop stores: for each pair, after a false
// end-of-file test, one read statement with x and y.
struct Reading {
  std::vector<float> values;
  Error error = NO_ERROR;
};

Reading ReadPairs(Channels& channels) {
  Reading reading;
  reading.error = ErrorOf([&] {
    for (int i = 0; i < 1000; ++i) {
      if (channels.EndOfFileTest(DATA_CHANNEL, AT) != 0) return;
      auto read = channels.BeginRead(DATA_CHANNEL, AT);
      for (int target = 0; target < 2; ++target) {
        float value = -99;
        read.Number(value, AT);
        reading.values.push_back(value);
      }
    }
  });
  return reading;
}

Reading OpenAndRead(Files& files, const std::string& name) {
  Channels channels(files);
  const Error error = OpenError(channels, name);
  if (error) return {{}, error};
  return ReadPairs(channels);
}

// A fresh directory, the current directory while the test runs.
class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavlorn-channels-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Others may pass through: the tests without privileges need that.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return dir_ + "/" + name;
  }
  void MakeDirectory(const std::string& name) {
    ASSERT_EQ(::mkdir((dir_ + "/" + name).c_str(), 0755), 0);
  }

  std::string dir_;
  std::string old_cwd_;
  PosixFiles files_;
};

TEST_F(ChannelsTest, TheBytesOfADataFileAndWhatTheyReadAs) {
  const std::string block_end(508, ' ');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<float> values;
    Error error = NO_ERROR;
  } cases[] = {
      {"CR LF lines", "1 2\r\n3 4\r\n", {1, 2, 3, 4}},
      {"no line end at the end", "1 2\r\n3 4", {1, 2, 3, 4}},
      {"a Ctrl-Z after the last line", "1 2\r\n3 4\r\n\x1a", {1, 2, 3, 4}},
      {"an empty last line",
       "1 2\r\n3 4\r\n\r\n",
       {1, 2, 3, 4, 0},
       conio::RunErrorNumber::kInputPastEnd},
      {"blanks after the last line",
       "1 2\r\n3 4\r\n   ",
       {1, 2, 3, 4},
       conio::RunErrorNumber::kInputPastEnd},
      {"an odd count of numbers", "1 2\r\n3\r\n", {1, 2, 3}, conio::RunErrorNumber::kInputPastEnd},
      {"commas", "1,2\r\n3,4\r\n", {1, 2, 3, 4}},
      {"blanks around a comma", " 1 , 2 \r\n", {1, 2}},
      {"an empty field between commas",
       "1,,2\r\n",
       {1, 0, 2},
       conio::RunErrorNumber::kInputPastEnd},
      {"a comma at each line's end", "1 2,\r\n3 4,\r\n", {1, 2, 0, 3, 4, 0}},
      {"a header of two words", "x y\r\n1 2\r\n3 4\r\n", {0, 0, 1, 2, 3, 4}},
      {"a header of one word",
       "DATA\r\n1 2\r\n3 4\r\n",
       {0, 1, 2, 3, 4},
       conio::RunErrorNumber::kInputPastEnd},
      {"tabs between columns", "1\t2\r\n3\t4\r\n", {12, 34}},
      {"LF-only lines", "1 2\n3 4\n", {1, 23, 4}, conio::RunErrorNumber::kInputPastEnd},
      {"CR-only lines", "1 2\r3 4\r", {1, 2, 3, 4}},
      {"three columns", "1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}},
      {"one number per line", "1\r\n2\r\n3\r\n4\r\n", {1, 2, 3, 4}},
      {"data after a Ctrl-Z",
       "1 2\r\n\x1a"
       "3 4\r\n",
       {1, 2}},
      {"a Ctrl-Z inside a field",
       "1 2\x1a"
       "5",
       {1, 2}},
      {"an empty file", "", {}},
      {"a word for a number", "1 abc\r\n", {1, 0}},
      {"a letter after a number", "1 2x\r\n", {1, 2}},
      // A NUL among the blanks begins a field, which is then empty.
      {"a NUL between blanks",
       std::string("1 \0 2\r\n", 7),
       {1, 0, 2},
       conio::RunErrorNumber::kInputPastEnd},
      // Inside a field a NUL is dropped first: LF NUL CR is LF CR.
      {"LF NUL CR inside a field", std::string("1\n\0\r2 3\r\n", 9), {12, 3}},
      {"a second CR after LF CR",
       "1\n\r\r2 3\r\n",
       {1, 2, 3},
       conio::RunErrorNumber::kInputPastEnd},
      {"CR CR LF", "1\r\r\n2", {1, 0, 2}, conio::RunErrorNumber::kInputPastEnd},
      // The CR is the block's last byte; its LF comes with the next block.
      {"a line end across two blocks", block_end + "1 2\r\n", {1, 2}},
      {"a field across two blocks", std::string(509, ' ') + "12 34\r\n", {12, 34}},
      {"a file of exactly one block", "1 2" + std::string(509, ' '), {1, 2}},
      // Long fields read whole, also across a block's end.
      {"a long field", "0." + std::string(60, '0') + "1E62 7\r\n", {10, 7}},
      {"a long field across two blocks",
       std::string(490, ' ') + "0." + std::string(60, '0') + "1E62 7\r\n",
       {10, 7}},
  };
  for (const Case& c : cases) {
    Write("points.dat", c.bytes);
    const Reading reading = OpenAndRead(files_, "points.dat");
    EXPECT_EQ(reading.values, c.values) << c.what;
    EXPECT_EQ(reading.error, c.error) << c.what;
  }
}

// The same loop on the bytes of a file, every field cut whole and then
// converted: how any field reads.
Reading ReadPairsCutWhole(Files& files, const std::string& path) {
  const Files::Opened opened = files.OpenForReading(path);
  const conio::KeysTyped no_keys = [] {};
  conio::ChannelBytes bytes(files, opened.handle, conio::ChannelBytes::Medium::kDisk, no_keys);
  Reading reading;
  reading.error = ErrorOf([&] {
    for (int i = 0; i < 1000; ++i) {
      if (bytes.Take(AT) == conio::END_OF_DATA) return;
      bytes.PutBack();
      for (int target = 0; target < 2; ++target) {
        float value = -99;
        const conio::FieldText field =
            conio::TakeNumberField(bytes, conio::AfterCr::kTakeLineFeed, AT);
        value = static_cast<float>(
            conio::ConvertNumberField(field.view(), 0, conio::NumberKind::kSingle, AT).value);
        reading.values.push_back(value);
      }
    }
  });
  files.Close(opened.handle);
  return reading;
}

// Most fields are scanned in place in the buffer; whatever the bytes around
// them, each must read as it reads when it is cut whole.
TEST_F(ChannelsTest, AFieldScannedInPlaceReadsAsWhenCutWhole) {
  const std::string pieces[] = {"1",
                                "23",
                                "-4.5",
                                "+.5",
                                ".",
                                "-",
                                "1.2.3",
                                "7e3",
                                "8%",
                                "9&",
                                " ",
                                "   ",
                                ",",
                                "\r\n",
                                "\r",
                                "\n",
                                "\t",
                                "\x1a",
                                std::string(1, '\0'),
                                "x",
                                "0012",
                                "1d-2",
                                "&H1F",
                                "1e39",
                                "-0",
                                "5.",
                                "123456789012345678901234"};
  std::mt19937 random(20261221);
  for (int file = 0; file < 400; ++file) {
    // Some files start near a block's end, so that fields cross it.
    std::string bytes(random() % 2 == 0 ? 500 + random() % 12 : 0, ' ');
    for (int count = static_cast<int>(random() % 40); count > 0; --count)
      bytes += pieces[random() % std::size(pieces)];
    const std::string path = Write("points.dat", bytes);
    const Reading in_place = OpenAndRead(files_, "points.dat");
    const Reading cut_whole = ReadPairsCutWhole(files_, path);
    ASSERT_EQ(in_place.values, cut_whole.values) << testing::PrintToString(bytes);
    ASSERT_EQ(in_place.error, cut_whole.error) << testing::PrintToString(bytes);
  }
}

// The value of a field, or its error, when its whole text is converted.
Reading WholeFieldValue(const std::string& field) {
  Reading reading;
  reading.error = ErrorOf([&] {
    reading.values.push_back(static_cast<float>(
        conio::ConvertNumberField(field, 0, conio::NumberKind::kSingle, AT).value));
  });
  return reading;
}

// Only the first few hundred bytes of a field are kept, yet a field of any
// length reads as its whole text converts. The fields hold no byte that ends
// or drops from a field, so each one's text is its bytes.
TEST_F(ChannelsTest, ALongFieldReadsAsItsWholeTextConverts) {
  std::vector<std::string> fields = {
      std::string(254, '0') + "5",  // its last examined character
      std::string(255, '0') + "5",  // one past them
      // The blanks before the number are not counted, however many.
      std::string(100000, '\t') + std::string(3000, '\n') + "5",
      "1" + std::string(254, '\t') + "2",  // blanks inside it are
      "&H" + std::string(253, '0') + "F",  // the "&" is not counted
      std::string(600, '\n') + "&H" + std::string(254, '0') + "F",
      "1.5" + std::string(251, '0') + "%",  // a suffix examined
      "1.5" + std::string(252, '0') + "%",  // and one not
      std::string(1 << 20, '1'),
      std::string(5000, 'x') + "5",
  };
  const std::string pieces[] = {"0", "1", "9", ".", "E", "-", "&", "H", "%", "\t", "\n", "x"};
  std::mt19937 random(20260514);
  for (int field = 0; field < 300; ++field) {
    std::string text;
    for (int count = 1 + static_cast<int>(random() % 12); count > 0; --count)
      text += std::string(random() % 4 == 0 ? 1 + random() % 400 : 1, pieces[random() % 12][0]);
    fields.push_back(text);
  }
  for (const std::string& field : fields) {
    Write("points.dat", field + " 7\r\n");
    Reading expected = WholeFieldValue(field);
    if (expected.error == NO_ERROR) expected.values.push_back(7);
    const Reading reading = OpenAndRead(files_, "points.dat");
    ASSERT_EQ(reading.values, expected.values) << testing::PrintToString(field.substr(0, 300));
    ASSERT_EQ(reading.error, expected.error) << testing::PrintToString(field.substr(0, 300));
  }
}

TEST_F(ChannelsTest, ErrorsOfTheConversionEndTheReading) {
  Write("points.dat", "1e39 2\r\n");
  EXPECT_EQ(OpenAndRead(files_, "points.dat").error, conio::RunErrorNumber::kOverflow);
}

TEST_F(ChannelsTest, ATargetKeepsItsValueWhenTheDataEnds) {
  Write("points.dat", "1 ");
  Channels channels(files_);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  auto read = channels.BeginRead(DATA_CHANNEL, AT);
  float x = 0;
  float y = 7;
  read.Number(x, AT);
  EXPECT_EQ(ErrorOf([&] { read.Number(y, AT); }), conio::RunErrorNumber::kInputPastEnd);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 7);
}

TEST_F(ChannelsTest, ADiskFileIsReadOneHostReadPerBlock) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i)
    bytes += "1 2\r\n";  // 5000 bytes: nine full blocks and 392 bytes
  Write("points.dat", bytes);
  TestFiles files;
  Channels channels(files);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  const Reading reading = ReadPairs(channels);
  EXPECT_EQ(reading.values.size(), 2000u);
  EXPECT_EQ(reading.error, NO_ERROR);
  EXPECT_EQ(files.read_sizes, std::vector<std::size_t>(10, 512));
  // The thousandth pair ends the loop; one more test asks for the end.
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
  EXPECT_EQ(files.read_sizes, std::vector<std::size_t>(11, 512));
}

TEST_F(ChannelsTest, NothingFromTheFirstCtrlZOnIsRead) {
  Write("points.dat", "1 2\r\n\x1a" + std::string(2000, '5'));
  TestFiles files;
  Channels channels(files);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  EXPECT_EQ(ReadPairs(channels).values, (std::vector<float>{1, 2}));
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
  EXPECT_EQ(files.read_sizes.size(), 1u);
}

TEST_F(ChannelsTest, TheEndOnceMetStaysWhenTheFileGrows) {
  Write("points.dat", "1 2\r\n");
  TestFiles files;
  Channels channels(files);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  EXPECT_EQ(ReadPairs(channels).values, (std::vector<float>{1, 2}));
  const std::size_t reads = files.read_sizes.size();
  std::ofstream(dir_ + "/points.dat", std::ios::binary | std::ios::app) << "3 4\r\n";
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
  float x = 0;
  EXPECT_EQ(ErrorOf([&] { channels.BeginRead(DATA_CHANNEL, AT).Number(x, AT); }),
            conio::RunErrorNumber::kInputPastEnd);
  EXPECT_EQ(files.read_sizes.size(), reads);
}

TEST_F(ChannelsTest, TheEndOfFileTestTakesNoByte) {
  Write("points.dat", "7 8");
  TestFiles files;
  Channels channels(files);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), 0);
  EXPECT_EQ(ReadPairs(channels).values, (std::vector<float>{7, 8}));
  EXPECT_EQ(files.read_sizes.size(), 2u);
}

TEST_F(ChannelsTest, AFifoIsReadByteByByteWithCtrlZAnOrdinaryByte) {
  ASSERT_EQ(::mkfifo("points.fifo", 0600), 0);
  const std::string bytes = "1\x1a 2\r\n";
  std::thread writer([&] {
    const int fd = ::open("points.fifo", O_WRONLY);
    if (fd < 0) return;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  });
  TestFiles files;
  const Reading reading = OpenAndRead(files, "points.fifo");
  writer.join();
  // The LF after the CR goes with it, so the end comes next.
  EXPECT_EQ(reading.values, (std::vector<float>{1, 2}));
  EXPECT_EQ(reading.error, NO_ERROR);
  EXPECT_EQ(files.read_sizes, std::vector<std::size_t>(bytes.size() + 1, 1));
}

TEST_F(ChannelsTest, ACharacterDeviceNameOpensAsADevice) {
  EXPECT_EQ(OpenAndRead(files_, "/dev/null").values, std::vector<float>{});
  TestFiles files;
  files.refuse_raw = true;
  Channels channels(files);
  EXPECT_EQ(OpenError(channels, "/dev/null"), conio::RunErrorNumber::kDeviceIoError);
  EXPECT_EQ(files.closed.size(), 1u);
  Write("pts.txt", "1 2\r\n");
  EXPECT_EQ(OpenError(channels, "pts.txt"), NO_ERROR);  // the number stayed free
}

// A pseudo-terminal: the master side is ours, the slave stands for a port
// or a terminal.
struct Pty {
  explicit Pty(bool unlocked = true) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && unlocked) ::unlockpt(master);
    if (master >= 0) slave = ::ptsname(master);
  }
  ~Pty() { CloseMaster(); }
  void CloseMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios Settings() const {
    termios line{};
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::tcgetattr(fd, &line), 0);
    ::close(fd);
    return line;
  }
  int master = -1;
  std::string slave;
};

TEST_F(ChannelsTest, ATerminalNamedAsADataFileIsSwitchedToRawAndBack) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  const termios before = pty.Settings();
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    Channels channels(files_);
    ASSERT_EQ(OpenError(channels, pty.slave), NO_ERROR);
    const termios raw = pty.Settings();
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(raw.c_iflag & ICRNL);
    EXPECT_EQ(raw.c_cflag, before.c_cflag);  // the character format stays
    pty.Send("5 6\r\n");
    auto read = channels.BeginRead(DATA_CHANNEL, AT);
    float x = 0;
    float y = 0;
    read.Number(x, AT);
    read.Number(y, AT);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
  }
  const termios after = pty.Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// One byte of a device, or what the host gave instead.
Files::Transfer ReadOne(Files& files, int handle, unsigned char& byte) {
  return files.Read(handle, std::span(&byte, 1));
}

// In a child of a session of its own whose standard input is the
// pseudo-terminal in raw mode, as the program's is, and the session's
// terminal: the steps of a watched run, 0 when all hold, else the number of
// the first that failed.
int WatchedRun(const Pty& pty) {
  const int terminal = ::open(pty.slave.c_str(), O_RDWR);
  termios raw{};
  if (terminal < 0 || ::dup2(terminal, 0) != 0 || ::tcgetattr(0, &raw) != 0) return 100;
  ::cfmakeraw(&raw);
  if (::tcsetattr(0, TCSANOW, &raw) != 0) return 101;
  const auto type = [&pty](const std::string& keys) {
    return ::write(pty.master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  };
  PosixFiles files;
  files.WatchTerminalKeys();
  conio::host::PosixConsole console;
  unsigned char byte = 0;
  // A FIFO that no one writes opens at once, and its read gives way to
  // each key; a Ctrl-C among them is told, and every key is kept in order.
  const int fifo = files.OpenForReading("quiet.fifo").handle;
  if (fifo < 0 || !type("ab") || !ReadOne(files, fifo, byte).keys_typed) return 1;
  if (console.BreakKeyTyped()) return 2;
  if (!type("c\x03") || !ReadOne(files, fifo, byte).keys_typed || !console.BreakKeyTyped())
    return 3;
  for (const char key : std::string("abc\x03")) {
    if (console.ReadInputByte() != static_cast<unsigned char>(key)) return 4;
  }
  // Once a writer comes, the FIFO's bytes and its end read as ever.
  const int writer = ::open("quiet.fifo", O_WRONLY | O_NONBLOCK);
  if (writer < 0 || ::write(writer, "5", 1) != 1 || ::close(writer) != 0) return 5;
  if (ReadOne(files, fifo, byte).count != 1 || byte != '5') return 6;
  if (ReadOne(files, fifo, byte).count != 0) return 7;
  // A device that is never without data gives way to keys all the same.
  const int zero = files.OpenForReading("/dev/zero").handle;
  if (zero < 0 || !type("z") || !ReadOne(files, zero, byte).keys_typed) return 8;
  if (console.BreakKeyTyped() || ReadOne(files, zero, byte).count != 1) return 9;
  // The terminal itself, named as a data file: what is typed is its data.
  for (const std::string& name : {pty.slave, std::string("/dev/tty")}) {
    const int itself = files.OpenForReading(name).handle;
    if (itself < 0 || !type("7") || ReadOne(files, itself, byte).count != 1 || byte != '7')
      return 10;
    files.Close(itself);
  }
  // A terminal that hung up (its hang-up signal ignored, as under nohup) is
  // watched no more: the wait for a FIFO's writer is a wait, not a spin.
  const int later = files.OpenForReading("later.fifo").handle;
  ::signal(SIGHUP, SIG_IGN);
  ::close(pty.master);
  std::thread writer_later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = ::open("later.fifo", O_WRONLY);
    if (fd >= 0 && ::write(fd, "9", 1) == 1) ::close(fd);
  });
  const auto got = ReadOne(files, later, byte);
  writer_later.join();
  if (got.count != 1 || byte != '9') return 11;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const long cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
  if (cpu_ms > 150) return 12;
  return 0;
}

TEST_F(ChannelsTest, ADeviceReadGivesWayToKeysOnTheTerminal) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  ASSERT_EQ(::mkfifo("quiet.fifo", 0600), 0);
  ASSERT_EQ(::mkfifo("later.fifo", 0600), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(10);  // a wait that never ends fails the test rather than holding it
    ::setsid();
    ::_exit(WatchedRun(pty));
  }
  pty.CloseMaster();  // the child's is the last, which it closes to hang up
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

TEST_F(ChannelsTest, RefusedNames) {
  Write("pts.txt", "1 2\r\n");
  MakeDirectory("sub");
  const struct {
    std::string name;
    Error error = NO_ERROR;
  } cases[] = {
      {"", conio::RunErrorNumber::kBadFileNameOrNumber},
      {"nosuch.dat", conio::RunErrorNumber::kFileNotFound},
      {"nodir/x.dat", conio::RunErrorNumber::kPathNotFound},
      {"sub", conio::RunErrorNumber::kPathFileAccessError},
      {"pts.txt/x", conio::RunErrorNumber::kPathNotFound},
      {"data*.txt", conio::RunErrorNumber::kBadFileName},
      {"pts.tx?", conio::RunErrorNumber::kBadFileName},
      {"a<b.txt", conio::RunErrorNumber::kBadFileName},
      {"a|b", conio::RunErrorNumber::kBadFileName},
      {"tab\there", conio::RunErrorNumber::kBadFileName},
      {"measurements.txt", conio::RunErrorNumber::kBadFileName},
      {"SCRN:", conio::RunErrorNumber::kBadFileMode},
      {"cons:", conio::RunErrorNumber::kBadFileMode},
      {"lpt1:", conio::RunErrorNumber::kBadFileMode},
      {"LPT2:", conio::RunErrorNumber::kBadFileMode},
      {"Lpt3:whatever", conio::RunErrorNumber::kBadFileMode},
      {"PIPE:", conio::RunErrorNumber::kDeviceUnavailable},
      {"q:pts.txt", conio::RunErrorNumber::kDeviceUnavailable},
      {"a:\\pts.txt", conio::RunErrorNumber::kPathNotFound},
  };
  Channels channels(files_);
  for (const auto& c : cases) {
    EXPECT_EQ(OpenError(channels, c.name), c.error) << c.name;
    // A refused open leaves the number free.
    ASSERT_EQ(OpenError(channels, "pts.txt"), NO_ERROR) << c.name;
    const int list[] = {DATA_CHANNEL};
    channels.Close(list, AT);
  }
}

TEST_F(ChannelsTest, TheHostsReasonsForARefusedOpen) {
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "sock");
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::symlink("loop", "loop"), 0);
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  const Pty locked(false);
  ASSERT_GE(locked.master, 0);
  const struct {
    std::string name;
    Error error = NO_ERROR;
  } cases[] = {
      {"sock", conio::RunErrorNumber::kDeviceUnavailable},  // no device behind the name
      {locked.slave, conio::RunErrorNumber::kDeviceIoError},
      {"loop", conio::RunErrorNumber::kFileNotFound},
      {"dangling", conio::RunErrorNumber::kFileNotFound},
  };
  Channels channels(files_);
  for (const auto& c : cases)
    EXPECT_EQ(OpenError(channels, c.name), c.error) << c.name;
  ::close(socket_fd);
}

TEST_F(ChannelsTest, TheKeyboardOpensButItsEndCannotBeTested) {
  for (const std::string name : {"KYBD:", "kybd:anything"}) {
    Channels channels(files_);
    ASSERT_EQ(OpenError(channels, name), NO_ERROR) << name;
    EXPECT_EQ(ErrorOf([&] { channels.EndOfFileTest(DATA_CHANNEL, AT); }),
              conio::RunErrorNumber::kIllegalFunctionCall);
  }
}

TEST_F(ChannelsTest, AnOpenChannelIsFoundAfterTheNameAndBeforeTheDevice) {
  Write("pts.txt", "1 2\r\n");
  Channels channels(files_);
  ASSERT_EQ(OpenError(channels, "pts.txt"), NO_ERROR);
  const struct {
    std::string name;
    Error error = NO_ERROR;
  } cases[] = {
      {"pts.txt", conio::RunErrorNumber::kFileAlreadyOpen},
      {"nosuch.dat", conio::RunErrorNumber::kFileAlreadyOpen},
      {"lpt1:", conio::RunErrorNumber::kFileAlreadyOpen},
      {"KYBD:", conio::RunErrorNumber::kFileAlreadyOpen},
      {"data*.txt", conio::RunErrorNumber::kBadFileName},
      {"", conio::RunErrorNumber::kBadFileNameOrNumber},
      {"q:x", conio::RunErrorNumber::kDeviceUnavailable},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpenError(channels, c.name), c.error) << c.name;
  EXPECT_EQ(ReadPairs(channels).values, (std::vector<float>{1, 2}));  // still the first file
  for (const int number : {0, 256, -1})
    EXPECT_EQ(OpenError(channels, "pts.txt", number), conio::RunErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(OpenError(channels, "pts.txt", 255), NO_ERROR);
}

TEST_F(ChannelsTest, ClosingAndChannelsThatAreNotOpen) {
  Write("pts.txt", "1 2\r\n");
  Channels channels(files_);
  const int not_open[] = {1, 0, 7, 300};
  EXPECT_EQ(ErrorOf([&] { channels.Close(not_open, AT); }), NO_ERROR);
  EXPECT_EQ(ErrorOf([&] { channels.EndOfFileTest(2, AT); }),
            conio::RunErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(ErrorOf([&] { channels.BeginRead(2, AT); }),
            conio::RunErrorNumber::kBadFileNameOrNumber);
  channels.OpenForInput("pts.txt", 1, AT);
  channels.OpenForInput("pts.txt", 2, AT);
  const int one[] = {1};
  channels.Close(one, AT);
  EXPECT_EQ(ErrorOf([&] { channels.EndOfFileTest(1, AT); }),
            conio::RunErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(channels.EndOfFileTest(2, AT), 0);
  channels.OpenForInput("pts.txt", 1, AT);
  channels.Close({}, AT);  // an empty list closes every channel
  for (const int number : {1, 2}) {
    EXPECT_EQ(ErrorOf([&] { channels.EndOfFileTest(number, AT); }),
              conio::RunErrorNumber::kBadFileNameOrNumber);
  }
}

// The names a user of this host types.
TEST_F(ChannelsTest, HostNamesAsTheirUsersTypeThem) {
  MakeDirectory("data");
  Write("pts.txt", "1 0\r\n");
  Write("data/pts.dat", "2 0\r\n");
  Write("p.txt", "3 0\r\n");
  Write("my pts.txt", "4 0\r\n");
  Write("my points.txt", "4 0\r\n");
  Write("Points.DAT", "5 0\r\n");
  Write("measurements", "6 0\r\n");
  Write("points.text", "7 0\r\n");
  Write("a.txt", "8 0\r\n");
  Write("A.TXT", "9 0\r\n");
  const struct {
    std::string directory;  // the current directory, under the test's own
    std::string typed;
    float first;  // the first number read, 0 when the open is refused
    Error error = NO_ERROR;
  } cases[] = {
      {"", "pts.txt", 1},
      {"", "data/pts.dat", 2},
      {"", "data\\pts.dat", 2},
      {"", dir_ + "/p.txt", 3},
      {"", "c:" + dir_ + "/p.txt", 3},
      {"data", "../p.txt", 3},
      {"data", "..\\pts.txt", 1},
      {"", "./pts.txt", 1},
      {"", "data/../pts.txt", 1},
      {"", "C:pts.txt", 1},
      {"", "my pts.txt", 4},
      // Nine characters before the dot: the ninth begins the extension.
      {"", "my points.txt", 0, conio::RunErrorNumber::kBadFileName},
      {"", "PTS.TXT", 1},
      {"", "DATA/Pts.Dat", 2},
      {"", "points.dat", 5},
      {"", "measurements", 6},
      {"", "points.text", 7},
      // Only the typed name is matched exactly; ignoring case, the match is
      // with the completed name, which cut these to MEASUREM.ENT and
      // POINTS.TEX.
      {"", "Measurements", 0, conio::RunErrorNumber::kFileNotFound},
      {"", "POINTS.TEXT", 0, conio::RunErrorNumber::kFileNotFound},
      // The exact name first, else the first in byte order ignoring case.
      {"", "a.txt", 8},
      {"", "A.TXT", 9},
      {"", "A.txt", 9},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::chdir((dir_ + "/" + c.directory).c_str()), 0);
    const Reading reading = OpenAndRead(files_, c.typed);
    EXPECT_EQ(reading.error, c.error) << c.typed;
    EXPECT_EQ(reading.values.empty() ? 0 : reading.values.front(), c.first) << c.typed;
  }
}

// Runs body in a child process without the rights of root, if the test
// runs as root; its exit code, or CHILD_SKIPPED.
constexpr int CHILD_SKIPPED = 77;
constexpr uid_t NOBODY = 65534;

int WithoutPrivileges(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool dropped = ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 &&
                                              ::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0);
    ::_exit(dropped ? body() : CHILD_SKIPPED);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child tells the error it met by its exit status, 0 for none.
int AsExitStatus(Error error) {
  return error ? static_cast<int>(*error) : 0;
}

int OpenErrorInChild(const std::string& name) {
  PosixFiles files;
  Channels channels(files);
  return AsExitStatus(OpenError(channels, name));
}

TEST_F(ChannelsTest, AccessRefusedAndASharingViolation) {
  Write("secret.txt", "1 2\r\n");
  ASSERT_EQ(::chmod("secret.txt", 0), 0);
  MakeDirectory("locked");
  Write("locked/p.txt", "1 2\r\n");
  ASSERT_EQ(::chmod("locked", 0700), 0);
  // A terminal in exclusive use refuses every other opener but root.
  Pty pty;
  ASSERT_GE(pty.master, 0);
  const int user = ::open(pty.slave.c_str(), O_RDONLY | O_NOCTTY);
  ASSERT_GE(user, 0);
  ASSERT_EQ(::ioctl(user, TIOCEXCL), 0);
  ASSERT_EQ(::chmod(pty.slave.c_str(), 0666), 0);
  const struct {
    std::string name;
    Error error = NO_ERROR;
  } cases[] = {
      {"secret.txt", conio::RunErrorNumber::kPathFileAccessError},
      {"locked/p.txt", conio::RunErrorNumber::kPathFileAccessError},
      {pty.slave, conio::RunErrorNumber::kPermissionDenied},
  };
  for (const auto& c : cases) {
    const int error = WithoutPrivileges([&] { return OpenErrorInChild(c.name); });
    if (error == CHILD_SKIPPED) GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(error, AsExitStatus(c.error)) << c.name;
  }
  ::close(user);
}

TEST_F(ChannelsTest, NoFreeHandleIsFileNotFound) {
  Write("pts.txt", "1 2\r\n");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit none{3, 3};  // only the standard streams
    ::setrlimit(RLIMIT_NOFILE, &none);
    for (int fd = 3; fd < 1024; ++fd)
      ::close(fd);
    ::_exit(OpenErrorInChild("pts.txt"));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), AsExitStatus(conio::RunErrorNumber::kFileNotFound));
}

class SerialPortTest : public ChannelsTest {
 protected:
  PosixFiles PortsAt(const std::string& first) { return PosixFiles({first, dir_ + "/no-port"}); }
};

// The settings a port gets, from a line set to 38400 8N1 with canonical
// input. A pseudo-terminal keeps 8 bits without parity whatever it is told,
// so the settings are checked here and their use on a line below.
TEST(SerialLineSettings, TheOptionsGivenAndNoOthers) {
  constexpr tcflag_t FORMAT = PARENB | PARODD | CMSPAR | CSIZE | CSTOPB;
  termios base{};
  base.c_cflag = CS8 | CREAD;
  base.c_lflag = ICANON | ECHO | ISIG;
  base.c_iflag = ICRNL | IXON;
  cfsetispeed(&base, B38400);
  cfsetospeed(&base, B38400);
  const struct {
    std::string options;
    speed_t speed;
    tcflag_t format;
  } cases[] = {
      {"", B38400, CS8},
      {"9600,E,7,2", B9600, PARENB | CS7 | CSTOPB},
      {"1200,o,8,1", B1200, PARENB | PARODD | CS8},
      {",M", B38400, PARENB | PARODD | CMSPAR | CS8},
      {"115200,S,5", B115200, PARENB | CMSPAR | CS5},
      {",n,6,", B38400, CS6},
      {",,,2", B38400, CS8 | CSTOPB},
  };
  for (const auto& c : cases) {
    const auto options = conio::ParseSerialOptions(c.options);
    ASSERT_TRUE(options) << c.options;
    termios line = base;
    ASSERT_TRUE(conio::host::SerialLineSettings(line, *options)) << c.options;
    EXPECT_EQ(cfgetispeed(&line), c.speed) << c.options;
    EXPECT_EQ(cfgetospeed(&line), c.speed) << c.options;
    EXPECT_EQ(line.c_cflag & FORMAT, c.format) << c.options;
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD) << c.options;
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.options;
    EXPECT_EQ(line.c_iflag & (ICRNL | IXON), 0u) << c.options;
  }
  termios line = base;
  EXPECT_FALSE(conio::host::SerialLineSettings(line, *conio::ParseSerialOptions("9601")));
}

TEST_F(SerialPortTest, ThePortIsSetWhileOpenAndPutBackAtTheClose) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  PosixFiles files = PortsAt(pty.slave);
  const termios before = pty.Settings();
  ASSERT_NE(cfgetispeed(&before), B1200);
  {
    Channels channels(files);
    ASSERT_EQ(OpenError(channels, "com1:1200,N,8,2"), NO_ERROR);
    const termios line = pty.Settings();
    EXPECT_EQ(cfgetispeed(&line), B1200);
    EXPECT_TRUE(line.c_cflag & CSTOPB);
    EXPECT_TRUE(line.c_cflag & CLOCAL);
    EXPECT_FALSE(line.c_lflag & ICANON);
  }
  const termios after = pty.Settings();
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(SerialPortTest, RefusedOptionsAndAbsentPorts) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  const Pty locked(false);
  ASSERT_GE(locked.master, 0);
  PosixFiles files = PortsAt(pty.slave);
  PosixFiles locked_port = PortsAt(locked.slave);
  const struct {
    PosixFiles* files;
    std::string name;
    Error error = NO_ERROR;
  } cases[] = {
      {&files, "COM1:fast", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1:0", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1: 9600", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1:9600,X", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1:9600,NE", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1:9600,N,9", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1:9600,N,8,3", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1:9600,N,8,1,", conio::RunErrorNumber::kBadFileName},
      {&files, "COM1:99999999999", conio::RunErrorNumber::kBadFileName},
      // A speed the port cannot run at.
      {&files, "COM1:9601", conio::RunErrorNumber::kDeviceIoError},
      {&files, "COM2:", conio::RunErrorNumber::kDeviceUnavailable},
      {&locked_port, "COM1:", conio::RunErrorNumber::kDeviceUnavailable},
  };
  for (const auto& c : cases) {
    Channels channels(*c.files);
    EXPECT_EQ(OpenError(channels, c.name), c.error) << c.name;
  }
}

TEST_F(SerialPortTest, APortIsANamedDeviceThatLeavesTheLineFeed) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  PosixFiles files = PortsAt(pty.slave);
  Channels channels(files);
  ASSERT_EQ(OpenError(channels, "COM1:9600"), NO_ERROR);
  pty.Send("1 2\r\n3\r");
  float x = 0;
  float y = 0;
  {
    auto read = channels.BeginRead(DATA_CHANNEL, AT);
    read.Number(x, AT);
    read.Number(y, AT);
  }
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), 0);  // the LF is still there
  auto read = channels.BeginRead(DATA_CHANNEL, AT);
  read.Number(x, AT);  // LF and 3
  EXPECT_EQ(x, 3);
  pty.CloseMaster();  // the line hangs up: the end of the data
  EXPECT_EQ(ErrorOf([&] { read.Number(y, AT); }), conio::RunErrorNumber::kInputPastEnd);
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
}

}  // namespace
