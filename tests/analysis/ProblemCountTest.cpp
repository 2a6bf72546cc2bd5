/*
 * Checks that generator reports are turned into problem counts, that counts add up over several
 * reports, and that the text names them in a fixed order.
 */
#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "GeneratorOutput.h"
#include "ProblemCount.h"

namespace {

TEST(ProblemCountTest, TextNamesTheNonZeroCountsInOrder) {
  const struct {
    // The five numbers are errors, warnings, shift/reduce conflicts, reduce/reduce conflicts and
    // rules never reduced. The cases cover singular and plural forms.
    TProblemCount Count;
    const char* Text;
  } Cases[] = {
      {{}, "No problems"},
      {{1, 0, 0, 0, 0}, "1 error"},
      {{2, 0, 6, 0, 0}, "2 errors, 6 shift/reduce conflicts"},
      {{0, 1, 0, 0, 0}, "1 warning"},
      {{1, 1, 1, 1, 1},
       "1 error, 1 warning, 1 shift/reduce conflict, 1 reduce/reduce conflict, "
       "1 rule never reduced"},
      {{0, 3, 0, 85, 10}, "3 warnings, 85 reduce/reduce conflicts, 10 rules never reduced"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(ProblemCountText(Case.Count), Case.Text);
}

TEST(ProblemCountTest, CountsOfAReportAddUp) {
  // The summaries count as the conflicts they sum up, not as warnings.
  TProblemCount Count = CountProblems(ParseGeneratorOutput(ReadData("generator/reduce.y.out")));
  EXPECT_EQ(ProblemCountText(Count), "1 reduce/reduce conflict, 1 rule never reduced");
  Count += CountProblems(ParseGeneratorOutput(ReadData("generator/unterminated.y.out")));
  Count += CountProblems(ParseGeneratorOutput(ReadData("generator/conflicts.y.out")));
  Count += CountProblems(ParseGeneratorOutput(ReadData("generator/overflow.l.out")));
  // The 4 errors are 3 from unterminated.y and the FATAL of overflow.l, whose report has an
  // ErrorsFound of -1, so that field cannot simply be summed.
  EXPECT_EQ(ProblemCountText(Count),
            "4 errors, 4 shift/reduce conflicts, 1 reduce/reduce conflict, 1 rule never reduced");
}

}  // namespace
