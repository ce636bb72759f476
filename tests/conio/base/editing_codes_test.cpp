/*
 * Runs every code from 0 to 255 through ActionOfCode, whose flag is false for typed keys and true
 * for redirected input, then checks the reverse lookup CodeOf against the EDITING_CODES table.
 */
#include "conio/base/editing_codes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using conio::ActionOfCode;
using conio::EditAction;

TEST(EditingCodes, OnlyTheListedControlCodesEdit) {
  const std::string typed_controls = "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A";
  for (int code = 0; code < 256; ++code) {
    // The search covers the string's own characters and not its terminating zero, so code 0 counts
    // as not typed, in line with the kBeep expected of it below.
    const bool typed =
        code >= 32 || typed_controls.find(static_cast<char>(code)) != std::string::npos;
    EXPECT_EQ(ActionOfCode(static_cast<unsigned char>(code), false) == EditAction::kType, typed)
        << code;
  }
}

TEST(EditingCodes, RedirectedInputDiffersOnlyForNulAndLineFeed) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    // These two are left out of the comparison because their actions differ by source; the four
    // checks after the loop pin them.
    if (code == 0 || code == 10) continue;
    EXPECT_EQ(ActionOfCode(c, true), ActionOfCode(c, false)) << code;
  }
  EXPECT_EQ(ActionOfCode(0, false), EditAction::kBeep);
  EXPECT_EQ(ActionOfCode(0, true), EditAction::kType);
  EXPECT_EQ(ActionOfCode(10, false), EditAction::kInsertOff);
  EXPECT_EQ(ActionOfCode(10, true), EditAction::kSkip);
}

// A code looked up by its effect is the code the table gives that effect,
// for every effect that one code alone has.
TEST(EditingCodes, EachEffectOfOneCodeNamesThatCode) {
  std::map<EditAction, int> codes_with;
  for (const conio::EditingCode& entry : conio::EDITING_CODES)
    ++codes_with[entry.from_keyboard];
  for (const conio::EditingCode& entry : conio::EDITING_CODES) {
    // An effect shared by several codes has no single code to expect back.
    if (codes_with[entry.from_keyboard] != 1) continue;
    EXPECT_EQ(conio::CodeOf(entry.from_keyboard), entry.code) << int{entry.code};
  }
  EXPECT_EQ(conio::BREAK_CODE, 3);
  EXPECT_EQ(conio::CodeOf(EditAction::kEnter), 13);
}

}  // namespace
