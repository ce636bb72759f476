// Completing and checking typed data-file names, without any file system.

#include "conio/data/file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conio/data/file_lookup.h"
#include "conio/base/run_error.h"

namespace {

using conio::CompleteFileName;
using conio::ERR_BAD_FILE_NAME;
using conio::ERR_DEVICE_UNAVAILABLE;

const std::vector<std::string> DATA_DIRECTORY = {"DATA"};

struct Case {
  std::string typed;
  std::string completed;  // empty when refused
  int error = 0;
};

void ExpectCompletions(const std::vector<Case>& cases,
                       const std::optional<std::vector<std::string>>& directory) {
  for (const Case& c : cases) {
    const auto completion = CompleteFileName(c.typed, directory);
    EXPECT_EQ(completion.error, c.error) << c.typed;
    EXPECT_EQ(completion.name.text, c.completed) << c.typed;
  }
}

TEST(FileNameCompletion, ExamplesWithTheCurrentDirectoryData) {
  ExpectCompletions(
      {
          {"pts.txt", "C:\\DATA\\PTS.TXT"},
          {"a:\\x\\..\\y.dat", "A:\\Y.DAT"},
          {"points.text", "C:\\DATA\\POINTS.TEX"},
          {"measurements", "C:\\DATA\\MEASUREM.ENT"},
          {"measurements.txt", "", ERR_BAD_FILE_NAME},
          {".\\pts.txt", "C:\\DATA\\PTS.TXT"},
          {"..\\pts.txt", "C:\\PTS.TXT"},
          {"..\\..\\pts.txt", "", ERR_BAD_FILE_NAME},
      },
      DATA_DIRECTORY);
}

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
          {"q:pts.txt", "", ERR_DEVICE_UNAVAILABLE},
          {"q:", "", ERR_DEVICE_UNAVAILABLE},
          {"q:x\\", "", ERR_DEVICE_UNAVAILABLE},
          {"q:*.txt", "", ERR_DEVICE_UNAVAILABLE},
          {"q:\\x", "Q:\\X"},
          {"a:/x/y", "A:/X/Y"},
          // No file's own name at the end, an empty component, a drive that
          // is not a letter.
          {"C:", "", ERR_BAD_FILE_NAME},
          {"c:\\", "", ERR_BAD_FILE_NAME},
          {"x\\", "", ERR_BAD_FILE_NAME},
          {".", "", ERR_BAD_FILE_NAME},
          {"..", "", ERR_BAD_FILE_NAME},
          {"x\\..", "", ERR_BAD_FILE_NAME},
          {"a\\\\b", "", ERR_BAD_FILE_NAME},
          {"//x", "", ERR_BAD_FILE_NAME},
          {"1:x", "", ERR_BAD_FILE_NAME},
          {"::x", "", ERR_BAD_FILE_NAME},
      },
      DATA_DIRECTORY);
}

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
          {"a.b.c", "", ERR_BAD_FILE_NAME},
          {"a.txt.", "", ERR_BAD_FILE_NAME},
          {"abcdefghijkl.x", "", ERR_BAD_FILE_NAME},
          {".dat", "", ERR_BAD_FILE_NAME},
          {"..x", "", ERR_BAD_FILE_NAME},
          {"...\\x", "", ERR_BAD_FILE_NAME},
          {"x\\...", "", ERR_BAD_FILE_NAME},
          {"..\\x", "", ERR_BAD_FILE_NAME},  // above the root
          // Blanks and bytes from 0x80 up are ordinary and keep their case.
          {"my data.txt", "C:\\MY DATA.TXT"},
          {"\x81\xe9t\x7f.txt", "C:\\\x81\xe9T\x7f.TXT"},
      },
      std::vector<std::string>{});
}

TEST(FileNameCompletion, EveryByteInsideAName) {
  const std::string rejected = "\"+,:;<=>[]|*?";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::string typed = std::string("ab") + c + "d";
    const bool refused = byte < 0x20 || rejected.find(c) != std::string::npos;
    const auto completion = CompleteFileName(typed, std::vector<std::string>{});
    EXPECT_EQ(completion.error, refused ? ERR_BAD_FILE_NAME : 0) << "byte " << byte;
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
  EXPECT_EQ(CompleteFileName(thirteen_parts + "\\abcdefgh.", root).error, ERR_BAD_FILE_NAME);
  // 128 characters without the inserted dot, 129 with it.
  EXPECT_EQ(CompleteFileName(thirteen_parts.substr(0, 108) + "\\abcdefg\\abcdefghi", root).error,
            ERR_BAD_FILE_NAME);

  const std::vector<std::string> long_directory = {std::string(123, 'd')};
  EXPECT_EQ(CompleteFileName("p", long_directory).name.text.size(), 128u);
  EXPECT_EQ(CompleteFileName("pq", long_directory).error, ERR_BAD_FILE_NAME);
}

TEST(FileNameCompletion, WithoutACurrentDirectoryOnlyAbsoluteNames) {
  ExpectCompletions(
      {
          {"pts.txt", "", ERR_DEVICE_UNAVAILABLE},
          {"\\pts.txt", "C:\\PTS.TXT"},
      },
      std::nullopt);
}

TEST(FileNameCompletion, ComponentsKeepWhatWasTypedForTheLookup) {
  const auto completion =
      CompleteFileName("Data/../Data/Points.Text", std::vector<std::string>{"home", "Ann"});
  ASSERT_EQ(completion.error, 0);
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
  const std::vector<std::string> entries = {"pts.txt", "Pts.Txt", "PTS.TXT2", "\xe9.txt"};
  EXPECT_EQ(conio::MatchIgnoringCase(entries, "PTS.TXT"), "Pts.Txt");
  EXPECT_EQ(conio::MatchIgnoringCase(entries, "PTS.TX"), std::nullopt);
  EXPECT_EQ(conio::MatchIgnoringCase(entries, "\xc9.TXT"), std::nullopt);
  EXPECT_EQ(conio::MatchIgnoringCase(entries, "\xe9.TXT"), "\xe9.txt");
}

}  // namespace
