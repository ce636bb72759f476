// Completing and checking typed data-file names, without any file system.

#include "conio/data/file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conio/base/run_error.h"
#include "conio/data/file_lookup.h"
#include "tests/support/memory_files.h"
#include "tests/support/raised.h"

namespace {

using conio::RunErrorNumber;

// The names as a host with the one drive C: completes them, with this
// current directory.
conio::Completion CompleteFileName(std::string_view typed,
                                   const std::optional<std::vector<std::string>>& directory) {
  // A name typed without a drive falls to C:. For any other letter the callback gives nullopt,
  // which stands for a drive without a current directory.
  return conio::CompleteFileName(
      typed, 'C', [&](char drive) { return drive == 'C' ? directory : std::nullopt; });
}

// The components run from the root down, without separators. An empty list would mean the root
// itself, while nullopt means that there is no current directory.
const std::vector<std::string> DATA_DIRECTORY = {"DATA"};

struct Case {
  std::string typed;
  std::string completed;  // empty when refused
  // Rows for accepted names leave this out, so the default makes them demand that no error was
  // reported.
  std::optional<RunErrorNumber> error = std::nullopt;
};

// Both members are compared for each row, so a refused name must also leave the completed text
// empty. The checks do not stop the loop, and the typed text in the message tells which row
// failed.
void ExpectCompletions(const std::vector<Case>& cases,
                       const std::optional<std::vector<std::string>>& directory) {
  for (const Case& c : cases) {
    const auto completion = CompleteFileName(c.typed, directory);
    EXPECT_EQ(completion.error, c.error) << c.typed;
    EXPECT_EQ(completion.name.text, c.completed) << c.typed;
  }
}

// "measurements" has twelve letters and no dot: the first eight become the name, the next three
// the extension, and the last is dropped. With a typed dot the same long name is refused, while a
// long extension is merely cut.
TEST(FileNameCompletion, ExamplesWithTheCurrentDirectoryData) {
  ExpectCompletions(
      {
          {"pts.txt", "C:\\DATA\\PTS.TXT"},
          {"a:\\x\\..\\y.dat", "A:\\Y.DAT"},
          {"points.text", "C:\\DATA\\POINTS.TEX"},
          {"measurements", "C:\\DATA\\MEASUREM.ENT"},
          {"measurements.txt", "", RunErrorNumber::kBadFileName},
          {".\\pts.txt", "C:\\DATA\\PTS.TXT"},
          {"..\\pts.txt", "C:\\PTS.TXT"},
          {"..\\..\\pts.txt", "", RunErrorNumber::kBadFileName},
      },
      DATA_DIRECTORY);
}

// Separators the completion inserts itself are backslashes. In "./p" the dot vanishes but the
// slash after it stays, hence "C:\DATA/P". A name starting at the root needs no current directory,
// so "q:\x" passes where "q:x\" fails.
TEST(FileNameCompletion, DriveAndDirectory) {
  ExpectCompletions(
      {
          {"c:pts.txt", "C:\\DATA\\PTS.TXT"},
          {"C:\\pts.txt", "C:\\PTS.TXT"},
          {"\\pts.txt", "C:\\PTS.TXT"},
          // Separators are kept as typed.
          {"/tmp/p.txt", "C:/TMP/P.TXT"},
          {"data/pts.dat", "C:\\DATA\\DATA/PTS.DAT"},
          {"./p", "C:\\DATA/P"},
          {"x\\.\\y", "C:\\DATA\\X\\Y"},
          // Another drive has no current directory, and that is found
          // before the rest of the name is looked at.
          {"q:pts.txt", "", RunErrorNumber::kDeviceUnavailable},
          {"q:", "", RunErrorNumber::kDeviceUnavailable},
          {"q:x\\", "", RunErrorNumber::kDeviceUnavailable},
          {"q:*.txt", "", RunErrorNumber::kDeviceUnavailable},
          {"q:\\x", "Q:\\X"},
          {"a:/x/y", "A:/X/Y"},
          // No file's own name at the end, an empty component, a drive that
          // is not a letter.
          {"C:", "", RunErrorNumber::kBadFileName},
          {"c:\\", "", RunErrorNumber::kBadFileName},
          {"x\\", "", RunErrorNumber::kBadFileName},
          {".", "", RunErrorNumber::kBadFileName},
          {"..", "", RunErrorNumber::kBadFileName},
          {"x\\..", "", RunErrorNumber::kBadFileName},
          {"a\\\\b", "", RunErrorNumber::kBadFileName},
          {"//x", "", RunErrorNumber::kBadFileName},
          {"1:x", "", RunErrorNumber::kBadFileName},
          {"::x", "", RunErrorNumber::kBadFileName},
      },
      DATA_DIRECTORY);
}

// The empty list makes the root the current directory, so one ".." already climbs too far. A
// single trailing dot survives, as in "PTS.", but a second dot in a component is refused.
TEST(FileNameCompletion, DotsAndTheEightThreeCut) {
  ExpectCompletions(
      {
          {"abcdefgh", "C:\\ABCDEFGH"},
          {"abcdefghi", "C:\\ABCDEFGH.I"},
          {"abcdefgh.txt", "C:\\ABCDEFGH.TXT"},
          {"abcdefghijkl", "C:\\ABCDEFGH.IJK"},
          {"abcdefghijklmnop", "C:\\ABCDEFGH.IJK"},
          {"a.textfile", "C:\\A.TEX"},
          {"pts.", "C:\\PTS."},
          {"a.b.c", "", RunErrorNumber::kBadFileName},
          {"a.txt.", "", RunErrorNumber::kBadFileName},
          {"abcdefghijkl.x", "", RunErrorNumber::kBadFileName},
          {".dat", "", RunErrorNumber::kBadFileName},
          {"..x", "", RunErrorNumber::kBadFileName},
          {"...\\x", "", RunErrorNumber::kBadFileName},
          {"x\\...", "", RunErrorNumber::kBadFileName},
          {"..\\x", "", RunErrorNumber::kBadFileName},  // above the root
          // Blanks and bytes from 0x80 up are ordinary and keep their case.
          {"my data.txt", "C:\\MY DATA.TXT"},
          {"\x81\xe9t\x7f.txt", "C:\\\x81\xe9T\x7f.TXT"},
      },
      std::vector<std::string>{});
}

TEST(FileNameCompletion, EveryByteInsideAName) {
  const std::string rejected = "\"+,:;<=>[]|*?";
  // The counter is an int because a char could not reach 256 and end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::string typed = std::string("ab") + c + "d";
    // The control range is tested on the int, since a signed char holds bytes from 0x80 up as
    // negative numbers and they would count as below 0x20.
    const bool refused = byte < 0x20 || rejected.find(c) != std::string::npos;
    const auto completion = CompleteFileName(typed, std::vector<std::string>{});
    EXPECT_EQ(completion.error,
              refused ? std::optional(RunErrorNumber::kBadFileName) : std::nullopt)
        << "byte " << byte;
  }
}

TEST(FileNameCompletion, AtMost128CharactersCountingTheCurrentDirectory) {
  std::string thirteen_parts;
  for (int i = 0; i < 13; ++i)
    thirteen_parts += "\\ABCDEFGH";  // nine characters each, 119 with "C:"
  const std::vector<std::string> root;
  const auto exactly = CompleteFileName(thirteen_parts + "\\abcdefgh", root);
  EXPECT_EQ(exactly.name.text, "C:" + thirteen_parts + "\\ABCDEFGH");
  EXPECT_EQ(exactly.name.text.size(), 128u);
  // The trailing dot counts too: 119 + 9 + 1 = 129.
  EXPECT_EQ(CompleteFileName(thirteen_parts + "\\abcdefgh.", root).error,
            RunErrorNumber::kBadFileName);
  // 128 characters without the inserted dot, 129 with it.
  EXPECT_EQ(CompleteFileName(thirteen_parts.substr(0, 108) + "\\abcdefg\\abcdefghi", root).error,
            RunErrorNumber::kBadFileName);

  // "C:\" and the 123 letters make 126, the joining backslash 127, so exactly one character is
  // left for the name. The directory's component is not cut to eight letters.
  const std::vector<std::string> long_directory = {std::string(123, 'd')};
  EXPECT_EQ(CompleteFileName("p", long_directory).name.text.size(), 128u);
  EXPECT_EQ(CompleteFileName("pq", long_directory).error, RunErrorNumber::kBadFileName);
}

TEST(FileNameCompletion, WithoutACurrentDirectoryOnlyAbsoluteNames) {
  ExpectCompletions(
      {
          {"pts.txt", "", RunErrorNumber::kDeviceUnavailable},
          {"\\pts.txt", "C:\\PTS.TXT"},
      },
      std::nullopt);
}

// The path starts as home, Ann; "Data" is added, ".." removes it, and the second "Data" and the
// file's name follow. Components from the current directory keep their case in both members.
TEST(FileNameCompletion, ComponentsKeepWhatWasTypedForTheLookup) {
  const auto completion =
      CompleteFileName("Data/../Data/Points.Text", std::vector<std::string>{"home", "Ann"});
  ASSERT_FALSE(completion.error);
  std::vector<std::pair<std::string, std::string>> components;
  for (const auto& component : completion.name.path)
    components.emplace_back(component.typed, component.completed);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"home", "home"},
      {"Ann", "Ann"},
      {"Data", "DATA"},
      {"Points.Text", "POINTS.TEX"},
  };
  EXPECT_EQ(components, expected);
}

TEST(FileLookup, CaseIsIgnoredOnlyForLettersAndTheFirstInByteOrderWins) {
  kavlorn_test::MemoryFiles files;
  // "pts.txt" is put in first, yet "Pts.Txt" must win, as 'P' (0x50) sorts before 'p' (0x70).
  // "PTS.TXT2" sorts before both, so a match on the beginning alone would show.
  for (const char* name : {"pts.txt", "Pts.Txt", "PTS.TXT2", "\xe9.txt"})
    files.PutFile(std::string("/d/") + name, "");
  const auto match = [&files](std::string_view completed) {
    return conio::MatchIgnoringCase(files, "/d/", completed).entry;
  };
  EXPECT_EQ(match("PTS.TXT"), "Pts.Txt");
  EXPECT_EQ(match("PTS.TX"), std::nullopt);
  // 0xC9 and 0xE9 differ by 0x20, just like an ASCII capital and its small letter, but must not be
  // taken for a pair.
  EXPECT_EQ(match("\xc9.TXT"), std::nullopt);
  EXPECT_EQ(match("\xe9.TXT"), "\xe9.txt");
}

}  // namespace
