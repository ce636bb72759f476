// The channels on the real host: temporary files, FIFOs, sockets and
// pseudo-terminals; which error each answer of the host raises, the rights
// and handles a process may lack, the terminal watched while a device is
// read, and the serial ports.

#include "conio/posix/posix_files.h"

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
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/data/channels.h"
#include "conio/data/serial_options.h"
#include "conio/posix/posix_console.h"
#include "conio/posix/posix_line_settings.h"
#include "conio/posix/posix_terminal_mode.h"
#include "tests/support/channel_reading.h"
#include "tests/support/raised.h"

namespace {

using conio::Channels;
using conio::host::Files;
using conio::host::PosixFiles;
using kavlorn_test::DATA_CHANNEL;
using kavlorn_test::Error;
using kavlorn_test::NO_ERROR;
using kavlorn_test::OpenAndRead;
using kavlorn_test::OpenError;
using kavlorn_test::RaisedNumber;
using kavlorn_test::Reading;

constexpr conio::CodeAddress AT{0x0100};

// A fresh directory, the current directory while the test runs.
class PosixFilesTest : public ::testing::Test {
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

TEST_F(PosixFilesTest, AFifoIsReadAsADeviceWithCtrlZAnOrdinaryByte) {
  ASSERT_EQ(::mkfifo("points.fifo", 0600), 0);
  const std::string bytes = "1\x1a 2\r\n";
  std::thread writer([&] {
    const int fd = ::open("points.fifo", O_WRONLY);
    if (fd < 0) return;
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  });
  const Reading reading = OpenAndRead(files_, "points.fifo");
  writer.join();
  // The host reports the FIFO as a device: the Ctrl-Z that would end a disk
  // file is an ordinary byte, and the LF after the CR goes with it, so the
  // end comes next. A device's one-byte reads are counted in memory.
  EXPECT_EQ(reading.values, (std::vector<float>{1, 2}));
  EXPECT_EQ(reading.error, NO_ERROR);
}

// Raw transfer, asked of every device, is a terminal's only; others accept it.
TEST_F(PosixFilesTest, ACharacterDeviceNameOpensAsADevice) {
  const Reading reading = OpenAndRead(files_, "/dev/null");
  EXPECT_EQ(reading.values, std::vector<float>{});
  EXPECT_EQ(reading.error, NO_ERROR);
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

TEST_F(PosixFilesTest, ATerminalNamedAsADataFileIsSwitchedToRawAndBack) {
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

// The keys typed on the terminal of standard input and not yet read.
int KeysWaiting() {
  int waiting = -1;
  return ::ioctl(0, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// In a child of a session of its own whose standard input is the
// pseudo-terminal, its controlling terminal, switched to raw mode as the
// program's is: the steps of a watched run, 0 when all hold, else the number
// of the first that failed.
int WatchedRun(const Pty& pty) {
  const int terminal = ::open(pty.slave.c_str(), O_RDWR);
  if (terminal < 0 || ::dup2(terminal, 0) != 0) return 100;
  const auto type = [&pty](const std::string& keys) {
    return ::write(pty.master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  };
  const conio::host::RawTerminalGuard raw({true, false});
  PosixFiles files;
  files.WatchTerminalKeys();
  conio::host::PosixConsole console;
  unsigned char byte = 0;
  // A FIFO that no one writes opens at once; keys typed while it is read
  // stay in the terminal, the quit and suspend keys among them, and Ctrl-C
  // ends the read as the break.
  const int fifo = files.OpenForReading("quiet.fifo").handle;
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    type("a\x1c\x1a");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    type("\x03");
  });
  const auto broken = ReadOne(files, fifo, byte);
  typist.join();
  if (fifo < 0 || !broken.keys_typed || !console.BreakKeyTyped()) return 1;
  if (KeysWaiting() != 3 || console.BreakKeyTyped()) return 2;
  // Once a writer comes, the FIFO's bytes and its end read as ever.
  const int writer = ::open("quiet.fifo", O_WRONLY | O_NONBLOCK);
  if (writer < 0 || ::write(writer, "5", 1) != 1 || ::close(writer) != 0) return 3;
  if (ReadOne(files, fifo, byte).count != 1 || byte != '5') return 4;
  if (ReadOne(files, fifo, byte).count != 0) return 5;
  // A device that is never without data ends at Ctrl-C all the same.
  const int zero = files.OpenForReading("/dev/zero").handle;
  if (zero < 0 || ReadOne(files, zero, byte).count != 1 || !type("\x03")) return 6;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ReadOne(files, zero, byte).count == 1) {
    if (std::chrono::steady_clock::now() > deadline) return 7;
  }
  if (!console.BreakKeyTyped()) return 8;
  files.Close(zero);
  files.Close(fifo);
  // Both closed, Ctrl-C is a key again, read after the keys that waited.
  if (!type("\x03")) return 9;
  for (const char key : std::string("a\x1c\x1a\x03")) {
    if (console.ReadInputByte() != static_cast<unsigned char>(key)) return 9;
  }
  // The terminal itself, named as a data file: what is typed is its data.
  for (const std::string& name : {pty.slave, std::string("/dev/tty")}) {
    const int itself = files.OpenForReading(name).handle;
    if (itself < 0 || !type("7") || ReadOne(files, itself, byte).count != 1) return 10;
    files.Close(itself);
  }
  // A terminal that hung up (its hang-up signal ignored, as under nohup):
  // the wait for a FIFO's writer is a wait, not a spin.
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

TEST_F(PosixFilesTest, OnlyTheBreakKeyEndsADeviceReadFromATerminal) {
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

TEST_F(PosixFilesTest, TheHostsReasonsForARefusedOpen) {
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "sock");
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::symlink("loop", "loop"), 0);
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  Write("pts.txt", "1 2\r\n");
  MakeDirectory("sub");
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
      // What the host says of a name on the lookup's way and at its open.
      {"nosuch.dat", conio::RunErrorNumber::kFileNotFound},
      {"nodir/x.dat", conio::RunErrorNumber::kPathNotFound},
      {"pts.txt/x", conio::RunErrorNumber::kPathNotFound},
      {"sub", conio::RunErrorNumber::kPathFileAccessError},
  };
  Channels channels(files_);
  for (const auto& c : cases)
    EXPECT_EQ(OpenError(channels, c.name), c.error) << c.name;
  ::close(socket_fd);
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

TEST_F(PosixFilesTest, AccessRefusedAndASharingViolation) {
  Write("secret.txt", "1 2\r\n");
  ASSERT_EQ(::chmod("secret.txt", 0), 0);
  MakeDirectory("locked");
  Write("locked/p.txt", "1 2\r\n");
  ASSERT_EQ(::chmod("locked", 0700), 0);
  // Passed through but not listed: a name there only ignoring case cannot
  // be looked for.
  MakeDirectory("listless");
  Write("listless/p.txt", "1 2\r\n");
  ASSERT_EQ(::chmod("listless", 0311), 0);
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
      {"listless/p.txt"},
      {"listless/P.TXT", conio::RunErrorNumber::kPathFileAccessError},
      {pty.slave, conio::RunErrorNumber::kPermissionDenied},
  };
  for (const auto& c : cases) {
    const int error = WithoutPrivileges([&] { return OpenErrorInChild(c.name); });
    if (error == CHILD_SKIPPED) GTEST_SKIP() << "running as root and cannot become nobody";
    EXPECT_EQ(error, AsExitStatus(c.error)) << c.name;
  }
  ::close(user);
}

TEST_F(PosixFilesTest, NoFreeHandleIsFileNotFound) {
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

class SerialPortTest : public PosixFilesTest {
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
  EXPECT_EQ(RaisedNumber([&] { read.Number(y, AT); }), conio::RunErrorNumber::kInputPastEnd);
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
}

}  // namespace
