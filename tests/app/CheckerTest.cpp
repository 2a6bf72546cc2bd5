// zarn-check's command line and its two output forms.
#include <gtest/gtest.h>

#include "CheckerOptions.h"
#include "CheckerOutput.h"

namespace {

using TArgs = std::vector<std::string>;

// Feeds argument lists to ParseCheckerOptions, and hand-built messages and strings to GnuLine and
// JsonString, then compares the results exactly. The tests with many cases are tables whose rows
// hold the input beside the expected output. Each parsing row gets a new options object and error
// string, so nothing left by one row can reach the next. No file is opened and no process is
// started.
TEST(CheckerOptionsTest, ReadsOptionsAndFilesInAnyOrder) {
  const struct {
    TArgs Arguments;
    TOutputFormat Format;
    TArgs Files;
    bool Help;
  } Cases[] = {
      {{"a.y"}, TOutputFormat::ofGnu, {"a.y"}, false},
      {{"--format=json", "a.y", "b.l"}, TOutputFormat::ofJson, {"a.y", "b.l"}, false},
      {{"--format", "json", "a.y"}, TOutputFormat::ofJson, {"a.y"}, false},
      {{"a.y", "--format=json", "--format=gnu"}, TOutputFormat::ofGnu, {"a.y"}, false},
      {{"--", "--format=json", "-h"}, TOutputFormat::ofGnu, {"--format=json", "-h"}, false},
      {{"-", "x y.l"}, TOutputFormat::ofGnu, {"-", "x y.l"}, false},
      {{"--help"}, TOutputFormat::ofGnu, {}, true},
      {{"a.y", "-h"}, TOutputFormat::ofGnu, {"a.y"}, true},
  };
  for (const auto& Case : Cases) {
    TCheckerOptions Options;
    std::string Error;
    // Help lifts the need for a file: "--help" alone succeeds with an empty Files, while an empty
    // argument list is refused in the next test.
    EXPECT_TRUE(ParseCheckerOptions(Case.Arguments, Options, Error)) << Error;
    // The last format given wins, so json followed by gnu yields ofGnu. After "--" the word
    // "--format=json" is a file name and leaves the format at gnu.
    EXPECT_EQ(Options.Format, Case.Format);
    EXPECT_EQ(Options.Files, Case.Files);
    EXPECT_EQ(Options.Help, Case.Help);
  }
}

TEST(CheckerOptionsTest, BadCommandLinesSayWhatIsWrong) {
  const struct {
    TArgs Arguments;
    const char* Error;
  } Cases[] = {
      {{}, "no file to check"},
      {{"--format=json"}, "no file to check"},
      {{"--format=xml", "a.y"}, "unknown format 'xml' (gnu or json)"},
      {{"a.y", "--format"}, "option '--format' needs a value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--frmat=json", "a.y"}, "unknown option '--frmat'"},
      {{"-x", "a.y"}, "unknown option '-x'"},
  };
  for (const auto& Case : Cases) {
    TCheckerOptions Options;
    std::string Error;
    EXPECT_FALSE(ParseCheckerOptions(Case.Arguments, Options, Error));
    // The message names the option without its value: "--frmat=json" is reported as '--frmat'.
    EXPECT_EQ(Error, Case.Error);
  }
}

TEST(CheckerOutputTest, GnuLinesNameAsMuchOfThePlaceAsThereIs) {
  // A zero line or column stands for an unknown one and is left out with its colon: 3 and 16 give
  // "calc.y:3:16:", 9 and 0 give "u.pas:9:", 0 and 0 give "calc.y:".
  EXPECT_EQ(GnuLine({"calc.y", 3, 16, TSeverity::svError, "111", "error in rule"}),
            "calc.y:3:16: error: error in rule");
  EXPECT_EQ(GnuLine({"u.pas", 9, 0, TSeverity::svError, "Fatal", "stopping"}),
            "u.pas:9: error: stopping");
  EXPECT_EQ(GnuLine({"calc.y", 0, 0, TSeverity::svWarning, "conflict", "6 shift/reduce conflicts"}),
            "calc.y: warning: 6 shift/reduce conflicts");
  EXPECT_EQ(GnuLine({"a.pas", 2, 5, TSeverity::svNote, "Note", "x"}), "a.pas:2:5: note: x");
}

TEST(CheckerOutputTest, JsonStringsEscapeWhatJsonCannotHoldAndKeepEveryByte) {
  const struct {
    // A std::string rather than a C string, because one row holds a zero byte: it passes the
    // length 3, without which the text would end after "a".
    std::string Text;
    const char* Json;
  } Cases[] = {
      {"plain text", R"("plain text")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\n\t\r\x01\x1f\x7f", R"("\n\t\r\u0001\u001f\u007f")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      // valid UTF-8 of two, three and four bytes passes as it is
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      // bytes that are no UTF-8: alone, a lone continuation, cut short, overlong, a
      // surrogate, past U+10FFFF
      {"\xff", R"("\u00ff")"},
      {"a\x80z", R"("a\u0080z")"},
      {"\xc3", R"("\u00c3")"},
      {"\xe2\x82(", R"("\u00e2\u0082(")"},
      {"\xc0\xaf", R"("\u00c0\u00af")"},
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
      {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(JsonString(Case.Text), Case.Json) << Case.Text;
}

}  // namespace
