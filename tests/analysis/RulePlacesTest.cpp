// Rule places against pyacc's own numbering: listings/NAME.rules holds the rules of real
// listings (captured by listings/capture.sh). The text at entry N, read here without the model,
// must hold rule N's symbols, and the rule around it must have rule N's left side.
#include <gtest/gtest.h>

#include <sstream>

#include "AnalysisTestSupport.h"
#include "GrammarModel.h"
#include "RulePlaces.h"

namespace {

namespace fs = std::filesystem;

size_t OffsetOf(const std::string& Text, int Line, int Column) {
  size_t Offset = 0;
  for (int L = 1; L < Line; ++L) Offset = Text.find('\n', Offset) + 1;
  return Offset + static_cast<size_t>(Column - 1);
}

std::string TextAt(const std::string& Text, const TSourcePlace& Place) {
  const size_t Begin = OffsetOf(Text, Place.Line, Place.Column);
  const size_t End = OffsetOf(Text, Place.EndLine, Place.EndColumn) + 1;
  return Text.substr(Begin, End - Begin);
}

// The symbols of an alternative's text as a listing prints them: TP actions ("{...}" to the
// first "}", "= ...;") dropped at the end and "$$" in the middle; comments and %prec dropped.
std::vector<std::string> SymbolsOf(const std::string& Source) {
  std::vector<std::string> Items;
  size_t P = 0;
  auto IsIdent = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; };
  bool SkipNext = false;
  while (P < Source.size()) {
    const char C = Source[P];
    if (Source.compare(P, 2, "/*") == 0) {
      P = Source.find("*/", P) + 2;
    } else if (C == '{') {
      P = Source.find('}', P) + 1;
      Items.push_back("$$");
    } else if (C == '=') {
      P = Source.find(';', P) + 1;
      Items.push_back("$$");
    } else if (Source.compare(P, 5, "%prec") == 0) {
      P += 5;
      SkipNext = true;
    } else if (C == '\'' || C == '"' || IsIdent(C)) {
      const size_t Begin = P;
      if (C == '\'' || C == '"') {
        P = Source.find(C, P + (Source[P + 1] == '\\' ? 3 : 2)) + 1;
      } else {
        while (P < Source.size() && IsIdent(Source[P])) ++P;
      }
      std::string Symbol = Source.substr(Begin, P - Begin);
      if (C == '"') Symbol = "'" + Symbol.substr(1, Symbol.size() - 2) + "'";  // as pyacc prints it
      if (!SkipNext) Items.push_back(Symbol);
      SkipNext = false;
    } else {
      ++P;  // blanks, and the ":" or "|" of an empty alternative
    }
  }
  if (!Items.empty() && Items.back() == "$$") Items.pop_back();  // the rule's own action
  return Items;
}

// The left side of the rule group holding the place, by the model.
std::string LhsAround(const TGrammarModel& Model, const TSourcePlace& Place) {
  for (const TRule& Rule : Model.Rules)
    for (const TAlternative& Alternative : AlternativesOf(Model, Rule))
      if (std::make_pair(Alternative.Place.Line, Alternative.Place.Column) <=
              std::make_pair(Place.Line, Place.Column) &&
          std::make_pair(Place.EndLine, Place.EndColumn) <=
              std::make_pair(Alternative.Place.EndLine, Alternative.Place.EndColumn))
        return Model
            .Symbols[static_cast<size_t>(Model.Occurrences[static_cast<size_t>(Rule.Lhs)].Symbol)]
            .Name;
  return "(none)";
}

TEST(RulePlacesTest, EntryNHoldsRuleNOfTheGeneratorsListing) {
  int Listings = 0;
  for (const auto& Entry : fs::directory_iterator(DataDir() / "listings")) {
    if (Entry.path().extension() != ".rules") continue;
    const std::string Name = Entry.path().stem().string();
    fs::path Source = DataDir() / "listings" / (Name + ".y");
    if (!fs::exists(Source)) Source = CorpusDir() / "yacc" / (Name + ".y");
    if (!fs::exists(Source)) continue;  // a corpus grammar, and no corpus here
    ++Listings;
    const std::string Text = ReadText(Source);
    const std::vector<TSourcePlace> Places = RulePlaces(Text);
    const TGrammarModel Model = ParseYaccGrammar(Text);
    std::istringstream Rules(ReadText(Entry.path()));
    size_t Last = 0;
    for (std::string Line; std::getline(Rules, Line);) {
      const size_t N = std::stoul(Line);
      const std::string Rule = Line.substr(Line.find('\t') + 1);
      const std::string Lhs = Rule.substr(0, Rule.find(" :"));
      std::vector<std::string> Want;
      std::istringstream Rhs(Rule.substr(Rule.find(':') + 1));
      for (std::string Symbol; Rhs >> Symbol;)
        Want.push_back(Symbol.rfind("$$", 0) == 0 ? "$$" : Symbol);
      ASSERT_LT(N, Places.size()) << Name << ": " << Rule;
      const std::string At = TextAt(Text, Places[N]);
      if (Lhs.rfind("$$", 0) == 0) {
        EXPECT_EQ(At.front(), '{') << Name << " rule " << N << " (a mid-rule action) at " << At;
        EXPECT_EQ(At.back(), '}') << Name << " rule " << N << " at " << At;
      } else {
        EXPECT_EQ(SymbolsOf(At), Want) << Name << " rule " << N << ": " << Rule << "\n  at: " << At;
        EXPECT_EQ(LhsAround(Model, Places[N]), Lhs) << Name << " rule " << N;
      }
      Last = N;
    }
    EXPECT_EQ(Places.size(), Last + 1) << Name << ": the listing's rule count";
    EXPECT_EQ(Places[0].Line, 0) << "rule 0 has no place";
  }
  EXPECT_GE(Listings, 1);
}

TEST(RulePlacesTest, AFaultEndsTheList) {
  // The second alternative's action never closes: only the rule before it is numbered.
  const std::vector<TSourcePlace> Places =
      RulePlaces("%token A\n%%\ns : A\n  | A { x := 1;\n  ;\n");
  ASSERT_EQ(Places.size(), 2u);
  EXPECT_EQ(Places[1].Line, 3);
  EXPECT_EQ(Places[1].Column, 5);
  EXPECT_EQ(Places[1].EndColumn, 5);
}

}  // namespace
