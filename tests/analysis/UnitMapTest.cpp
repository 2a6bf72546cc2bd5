// The way back from generated units to their sources, over units the real plex and pyacc made
// (tests/analysis/unitmap/regenerate.sh). The sources carry markers "@name" in comments: every
// marker the unit holds must map back to the marker's own line and column. Markers "@?name"
// stand where the generator's output does not line up with the source; they map either to
// their place or to nothing, never elsewhere.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "UnitMap.h"

void PrintTo(const TUnitPlace& Place, std::ostream* Out) {
  *Out << "line " << Place.Line << ", column " << Place.Column;
}

namespace {

std::string ReadFile(const std::string& Name) {
  std::ifstream In(std::string(ZARN_UNITMAP_DIR) + "/" + Name, std::ios::binary);
  EXPECT_TRUE(In) << Name;
  std::stringstream Buffer;
  Buffer << In.rdbuf();
  return Buffer.str();
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::string Line;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r' || Text[I] == '\n') {
      Result.push_back(Line);
      Line.clear();
      if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    } else {
      Line += Text[I];
    }
  }
  if (!Line.empty()) Result.push_back(Line);
  return Result;
}

// The 1-based line and column where Text first appears; {0, 0} when nowhere.
TUnitPlace Find(const std::vector<std::string>& L, const std::string& Text, int Occurrence = 1) {
  for (size_t I = 0; I < L.size(); ++I) {
    const size_t Column = L[I].find(Text);
    if (Column != std::string::npos && --Occurrence == 0)
      return {static_cast<int>(I) + 1, static_cast<int>(Column) + 1};
  }
  return {};
}

// The 1-based number of the line that is exactly Text; 0 when none is.
int LineOf(const std::vector<std::string>& L, const std::string& Text) {
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I] == Text) return static_cast<int>(I) + 1;
  return 0;
}

struct TUnitCase {
  const char* Source;
  TSourceKind Kind;
};

class UnitMapMarkers : public testing::TestWithParam<TUnitCase> {};

TEST_P(UnitMapMarkers, EveryMarkerMapsBackToItsPlace) {
  const std::string Source = ReadFile(GetParam().Source);
  const std::string Name = GetParam().Source;
  const std::string UnitText = ReadFile(Name.substr(0, Name.rfind('.')) + ".pas");
  const TUnitMap Map(GetParam().Kind, Source, UnitText);
  const std::vector<std::string> SourceLines = Lines(Source);
  const std::vector<std::string> Unit = Lines(UnitText);

  const std::regex Marker("@\\??[a-z0-9]+");
  int Markers = 0;
  for (size_t I = 0; I < Unit.size(); ++I) {
    for (std::sregex_iterator M(Unit[I].begin(), Unit[I].end(), Marker), End; M != End; ++M) {
      ++Markers;
      const std::string Text = M->str();
      const TUnitPlace Want = Find(SourceLines, Text);
      ASSERT_NE(Want.Line, 0) << Text;
      const TUnitPlace Got =
          Map.SourcePlace(static_cast<int>(I) + 1, static_cast<int>(M->position()) + 1);
      if (Text[1] == '?' && Got.Line == 0) continue;
      EXPECT_EQ(Got, Want) << Text << " on unit line " << I + 1 << ": " << Unit[I];
    }
  }
  // Every marker of the source is in the unit: none was lost on the way.
  int SourceMarkers = 0;
  for (const std::string& Line : SourceLines)
    SourceMarkers += static_cast<int>(std::distance(
        std::sregex_iterator(Line.begin(), Line.end(), Marker), std::sregex_iterator()));
  EXPECT_EQ(Markers, SourceMarkers);
}

INSTANTIATE_TEST_SUITE_P(GeneratedUnits, UnitMapMarkers,
                         testing::Values(TUnitCase{"actions.y", TSourceKind::skYacc},
                                         TUnitCase{"crlf.y", TSourceKind::skYacc},
                                         TUnitCase{"scanner.l", TSourceKind::skLex}),
                         [](const testing::TestParamInfo<TUnitCase>& Info) {
                           std::string Name = Info.param.Source;
                           Name[Name.find('.')] = '_';
                           return Name;
                         });

TEST(UnitMap, TheTemplateMapsToNothing) {
  for (const char* Name : {"actions", "scanner"}) {
    const std::string UnitText = ReadFile(std::string(Name) + ".pas");
    const TUnitMap Map(Name[0] == 'a' ? TSourceKind::skYacc : TSourceKind::skLex,
                       ReadFile(std::string(Name) + (Name[0] == 'a' ? ".y" : ".l")), UnitText);
    const std::vector<std::string> Unit = Lines(UnitText);
    for (const char* Template : {"(* global definitions: *)", "case yyruleno of",
                                 "end(*yyaction*);", "procedure yyaction ( yyruleno : Integer );",
                                 // a rule without an action gets the generator's own
                                 "yyval := yyv[yysp-3];"}) {
      const TUnitPlace At = Find(Unit, Template);
      if (At.Line == 0) continue;  // not in this unit's template
      EXPECT_EQ(Map.SourcePlace(At.Line, At.Column), TUnitPlace{}) << Name << ": " << Template;
    }
    EXPECT_EQ(Map.SourcePlace(0, 1), TUnitPlace{});
    EXPECT_EQ(Map.SourcePlace(static_cast<int>(Unit.size()) + 1, 1), TUnitPlace{});
  }
}

TEST(UnitMap, ABranchHeadAndItsEndMapToTheActionsBraces) {
  const std::string Source = ReadFile("actions.y");
  const std::string UnitText = ReadFile("actions.pas");
  const TUnitMap Map(TSourceKind::skYacc, Source, UnitText);
  const std::vector<std::string> S = Lines(Source);
  const std::vector<std::string> U = Lines(UnitText);

  // Rule 4: "{" alone on its line, "}" alone on its line.
  const int Head = LineOf(U, "   4 : begin");
  const int Open = LineOf(S, "       {");
  ASSERT_NE(Open, 0);
  EXPECT_EQ(Map.SourcePlace(Head, 1), (TUnitPlace{Open, 8}));
  // The line after the head holds what followed the brace: nothing.
  EXPECT_EQ(Map.SourcePlace(Head + 1, 10).Line, Open);
  const int Done = Find(U, "(*@a5*)").Line;
  const int Close = LineOf(S, "       }");
  ASSERT_NE(Close, 0);
  EXPECT_EQ(Map.SourcePlace(Done + 1, 1).Line, Close);
  EXPECT_EQ(Map.SourcePlace(Done + 2, 8), (TUnitPlace{Close, 8}));

  // A rewritten "$$" and "$1": the column maps to the start of what was rewritten.
  const TUnitPlace Sum = Find(U, "yyval.yyInteger := yyv[yysp-2]");
  const TUnitPlace Dollar = Find(S, "$$ := $1 + $3");
  EXPECT_EQ(Map.SourcePlace(Sum.Line, Sum.Column + 25), Dollar);
}

TEST(UnitMap, RulesJoinedByABarShareOneBranch) {
  const std::string Source = ReadFile("scanner.l");
  const std::string UnitText = ReadFile("scanner.pas");
  const TUnitMap Map(TSourceKind::skLex, Source, UnitText);
  const std::vector<std::string> S = Lines(Source);
  const std::vector<std::string> U = Lines(UnitText);
  const TUnitPlace Joined = Find(U, "  2,");
  EXPECT_EQ(Map.SourcePlace(Joined.Line, 3), (TUnitPlace{Find(S, "[a-z]+ |").Line, 1}));
  EXPECT_EQ(Map.SourcePlace(Joined.Line + 1, 3), (TUnitPlace{Find(S, "[A-Z]+").Line, 1}));
  // The pattern is blanked out, so the action keeps its columns.
  const TUnitPlace Word = Find(U, "WriteLn('word')");
  EXPECT_EQ(Map.SourcePlace(Word.Line, Word.Column), Find(S, "WriteLn('word')"));
}

TEST(UnitMap, AProgramIsAUnitWithAProgramHeadingOrAMainBlock) {
  EXPECT_TRUE(IsPascalProgram(ReadFile("actions.pas")));
  EXPECT_TRUE(IsPascalProgram(ReadFile("crlf.pas")));
  EXPECT_FALSE(IsPascalProgram(ReadFile("scanner.pas")));
  const struct {
    const char* Text;
    bool Program;
  } Cases[] = {
      {"PROGRAM p; begin end.", true},
      {"(* comment *) { also } // and\n begin yyparse end.", true},
      {"{$mode objfpc} program p; begin end.", true},
      {"unit u; interface implementation begin end.", false},
      {"library l; begin end.", false},
      {"function yylex : Integer; begin end; { end. }", false},
      {"begin WriteLn('end.') end;", false},
      {"", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(IsPascalProgram(C.Text), C.Program) << C.Text;
}

}  // namespace
