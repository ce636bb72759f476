// The channels on a disk in memory: what a data file's bytes read as, how
// the host is asked for them, devices, the names looked up in a tree, the
// refused names and the channel numbers.

#include "conio/data/channels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/data/channel_bytes.h"
#include "conio/data/field_reader.h"
#include "conio/number/number_parse.h"
#include "tests/support/channel_reading.h"
#include "tests/support/memory_files.h"
#include "tests/support/raised.h"

namespace {

using conio::Channels;
using conio::host::Files;
using kavlorn_test::DATA_CHANNEL;
using kavlorn_test::Error;
using kavlorn_test::MemoryFiles;
using kavlorn_test::NO_ERROR;
using kavlorn_test::OpenAndRead;
using kavlorn_test::OpenError;
using kavlorn_test::RaisedNumber;
using kavlorn_test::Reading;
using kavlorn_test::ReadPairs;

constexpr conio::CodeAddress AT{0x0100};
const std::string WORKING_DIRECTORY = "/tmp/kavlorn-channels";

// A working directory on a disk of the test's own.
class ChannelsTest : public ::testing::Test {
 protected:
  ChannelsTest() { files_.ChangeDirectory(WORKING_DIRECTORY); }

  // A file of the working directory, put again when it is there; its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    files_.PutFile(WORKING_DIRECTORY + "/" + name, bytes);
    return WORKING_DIRECTORY + "/" + name;
  }
  void MakeDirectory(const std::string& name) {
    files_.PutDirectory(WORKING_DIRECTORY + "/" + name);
  }

  MemoryFiles files_;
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
  // Whole blocks as a disk gives them, and reads that a host cut short.
  for (const std::size_t most_per_read : {conio::DISK_BLOCK, std::size_t{1}, std::size_t{100}}) {
    files_.most_per_read = most_per_read;
    for (const Case& c : cases) {
      Write("points.dat", c.bytes);
      const Reading reading = OpenAndRead(files_, "points.dat");
      EXPECT_EQ(reading.values, c.values) << c.what << ", reads of " << most_per_read;
      EXPECT_EQ(reading.error, c.error) << c.what << ", reads of " << most_per_read;
    }
  }
}

// The same loop on the bytes of a file, every field cut whole and then
// converted: how any field reads.
Reading ReadPairsCutWhole(Files& files, const std::string& path) {
  const Files::Opened opened = files.OpenForReading(path);
  const conio::KeysTyped no_keys = [] {};
  conio::ChannelBytes bytes(files, opened.handle, conio::ChannelBytes::Medium::kDisk, no_keys);
  Reading reading;
  reading.error = RaisedNumber([&] {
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
  reading.error = RaisedNumber([&] {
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
  EXPECT_EQ(RaisedNumber([&] { read.Number(y, AT); }), conio::RunErrorNumber::kInputPastEnd);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 7);
}

TEST_F(ChannelsTest, ADiskFileIsReadOneHostReadPerBlock) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i)
    bytes += "1 2\r\n";  // 5000 bytes: nine full blocks and 392 bytes
  Write("points.dat", bytes);
  Channels channels(files_);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  const Reading reading = ReadPairs(channels);
  EXPECT_EQ(reading.values.size(), 2000u);
  EXPECT_EQ(reading.error, NO_ERROR);
  EXPECT_EQ(files_.read_sizes, std::vector<std::size_t>(10, 512));
  // The thousandth pair ends the loop; one more test asks for the end.
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
  EXPECT_EQ(files_.read_sizes, std::vector<std::size_t>(11, 512));
}

TEST_F(ChannelsTest, NothingFromTheFirstCtrlZOnIsRead) {
  Write("points.dat", "1 2\r\n\x1a" + std::string(2000, '5'));
  Channels channels(files_);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  EXPECT_EQ(ReadPairs(channels).values, (std::vector<float>{1, 2}));
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
  EXPECT_EQ(files_.read_sizes.size(), 1u);
}

TEST_F(ChannelsTest, TheEndOnceMetStaysWhenTheFileGrows) {
  Write("points.dat", "1 2\r\n");
  Channels channels(files_);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  EXPECT_EQ(ReadPairs(channels).values, (std::vector<float>{1, 2}));
  const std::size_t reads = files_.read_sizes.size();
  Write("points.dat", "1 2\r\n3 4\r\n");
  EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), -1);
  float x = 0;
  EXPECT_EQ(RaisedNumber([&] { channels.BeginRead(DATA_CHANNEL, AT).Number(x, AT); }),
            conio::RunErrorNumber::kInputPastEnd);
  EXPECT_EQ(files_.read_sizes.size(), reads);
}

TEST_F(ChannelsTest, TheEndOfFileTestTakesNoByte) {
  Write("points.dat", "7 8");
  Channels channels(files_);
  channels.OpenForInput("points.dat", DATA_CHANNEL, AT);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(channels.EndOfFileTest(DATA_CHANNEL, AT), 0);
  EXPECT_EQ(ReadPairs(channels).values, (std::vector<float>{7, 8}));
  EXPECT_EQ(files_.read_sizes.size(), 2u);
}

TEST_F(ChannelsTest, ADeviceIsReadByteByByteWithCtrlZAnOrdinaryByte) {
  const std::string bytes = "1\x1a 2\r\n";
  files_.PutDevice(WORKING_DIRECTORY + "/points.fifo", bytes);
  const Reading reading = OpenAndRead(files_, "points.fifo");
  // The LF after the CR goes with it, so the end comes next.
  EXPECT_EQ(reading.values, (std::vector<float>{1, 2}));
  EXPECT_EQ(reading.error, NO_ERROR);
  EXPECT_EQ(files_.read_sizes, std::vector<std::size_t>(bytes.size() + 1, 1));
}

TEST_F(ChannelsTest, ADeviceThatRefusesRawTransferIsClosedAndRefused) {
  files_.PutDevice("/dev/null", "");
  files_.refuse_raw = true;
  Channels channels(files_);
  EXPECT_EQ(OpenError(channels, "/dev/null"), conio::RunErrorNumber::kDeviceIoError);
  EXPECT_EQ(files_.closed.size(), 1u);
  Write("pts.txt", "1 2\r\n");
  EXPECT_EQ(OpenError(channels, "pts.txt"), NO_ERROR);  // the number stayed free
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

TEST_F(ChannelsTest, TheKeyboardOpensButItsEndCannotBeTested) {
  for (const std::string name : {"KYBD:", "kybd:anything"}) {
    Channels channels(files_);
    ASSERT_EQ(OpenError(channels, name), NO_ERROR) << name;
    EXPECT_EQ(RaisedNumber([&] { channels.EndOfFileTest(DATA_CHANNEL, AT); }),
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
  EXPECT_EQ(RaisedNumber([&] { channels.Close(not_open, AT); }), NO_ERROR);
  EXPECT_EQ(RaisedNumber([&] { channels.EndOfFileTest(2, AT); }),
            conio::RunErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(RaisedNumber([&] { channels.BeginRead(2, AT); }),
            conio::RunErrorNumber::kBadFileNameOrNumber);
  channels.OpenForInput("pts.txt", 1, AT);
  channels.OpenForInput("pts.txt", 2, AT);
  const int one[] = {1};
  channels.Close(one, AT);
  EXPECT_EQ(RaisedNumber([&] { channels.EndOfFileTest(1, AT); }),
            conio::RunErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(channels.EndOfFileTest(2, AT), 0);
  channels.OpenForInput("pts.txt", 1, AT);
  channels.Close({}, AT);  // an empty list closes every channel
  for (const int number : {1, 2}) {
    EXPECT_EQ(RaisedNumber([&] { channels.EndOfFileTest(number, AT); }),
              conio::RunErrorNumber::kBadFileNameOrNumber);
  }
}

// The names a user of this host types.
// A directory that cannot be listed (no read right) still opens what is
// named in it as typed; a name that would need the case-blind match is
// refused for the access, not as missing.
TEST_F(ChannelsTest, ADirectoryThatCannotBeListed) {
  Write("locked/pts.txt", "1 0\r\n");
  files_.unlisted = {WORKING_DIRECTORY + "/locked"};
  const struct {
    std::string typed;
    Error error = NO_ERROR;
  } cases[] = {
      {"locked/pts.txt"},
      {"LOCKED/pts.txt"},
      {"locked/PTS.TXT", conio::RunErrorNumber::kPathFileAccessError},
      {"locked/nosuch.txt", conio::RunErrorNumber::kPathFileAccessError},
      {"locked/sub/pts.txt", conio::RunErrorNumber::kPathFileAccessError},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpenAndRead(files_, c.typed).error, c.error) << c.typed;
}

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
      {"", WORKING_DIRECTORY + "/p.txt", 3},
      {"", "c:" + WORKING_DIRECTORY + "/p.txt", 3},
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
    files_.ChangeDirectory(WORKING_DIRECTORY + "/" + c.directory);
    const Reading reading = OpenAndRead(files_, c.typed);
    EXPECT_EQ(reading.error, c.error) << c.typed;
    EXPECT_EQ(reading.values.empty() ? 0 : reading.values.front(), c.first) << c.typed;
  }
}

// A name typed on a UTF-8 keyboard holds code page 437 codes (é is 130);
// the disk names its files in UTF-8. The bytes of a name find first what
// they always found, then its UTF-8 form is looked for, exactly and then
// ignoring case.
TEST_F(ChannelsTest, NamesBeyondAsciiAreFoundUnderTheirUtf8Form) {
  Write("\xC3\xA9.dat", "1 0\r\n");           // é.dat
  Write("\xC3\xA9t\xC3\xA9.txt", "2 0\r\n");  // été.txt
  Write("\x90.dat", "3 0\r\n");               // the code of É as a raw byte
  Write("\xC3\x89.dat", "4 0\r\n");           // É.dat
  MakeDirectory("d\xC3\xA9p");                // dép
  Write("d\xC3\xA9p/p.dat", "5 0\r\n");
  const struct {
    std::string typed;
    float first;  // the first number read, 0 when the open is refused
    Error error = NO_ERROR;
  } cases[] = {
      {"\x82.dat", 1},       // typed é
      {"\xC3\xA9.dat", 1},   // the UTF-8 bytes themselves, as redirected input gives them
      {"\x82T\x82.TXT", 2},  // ignoring case
      {"\x90.dat", 3},       // the raw byte's file comes first
      {"\xC3\x89.dat", 4},
      {"D\x82P\\p.dat", 5},  // a directory on the way
      {"\x82\x82.dat", 0, conio::RunErrorNumber::kFileNotFound},
      {"\x82\\p.dat", 0, conio::RunErrorNumber::kPathNotFound},
  };
  for (const auto& c : cases) {
    const Reading reading = OpenAndRead(files_, c.typed);
    EXPECT_EQ(reading.error, c.error) << c.typed;
    EXPECT_EQ(reading.values.empty() ? 0 : reading.values.front(), c.first) << c.typed;
  }
}

}  // namespace
