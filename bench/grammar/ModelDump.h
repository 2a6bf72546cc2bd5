// The whole grammar model of a source as text: outline, symbol table, folds, rule places,
// faults and warnings. The golden files of the model's tests are this text, and
// zarn-grammar-bench dump prints it.
#pragma once

#include <string>
#include <string_view>

#include "GrammarChecks.h"
#include "GrammarModel.h"
#include "GrammarOutline.h"

inline std::string PlaceText(int Line, int Column) {
  return std::to_string(Line) + ':' + std::to_string(Column);
}

inline std::string MessagesText(const TMessageList& List) {
  std::string Out;
  for (const TMessage& M : List) {
    Out += PlaceText(M.Line, M.Column) + ' ';
    Out += SeverityName(M.Severity);
    if (!M.Code.empty()) Out += " [" + M.Code + "]";
    Out += ": " + M.Text + '\n';
  }
  return Out;
}

// Scanner, when given, is the grammar's scanner: the pair's warnings follow.
inline std::string ModelDump(std::string_view Text, TGrammarLanguage Language,
                             std::string_view ScannerText = {}, bool WithScanner = false) {
  const TGrammarModel Model = ParseGrammarSource(Text, Language);
  std::string Out = "== outline\n" + OutlineText(GrammarOutline(Model));
  Out += "== symbols\n" + SymbolTableText(Model);
  Out += "== folds\n";
  for (const TFoldRange& Fold : Model.Folds)
    Out += std::to_string(Fold.FirstLine) + '-' + std::to_string(Fold.LastLine) + ' ' +
           std::string(FoldKindName(Fold.Kind)) + '\n';
  if (Language == TGrammarLanguage::glYacc) {
    Out += "== rule places\n";
    const std::vector<TSourcePlace> Places = RulePlaces(Model);
    for (size_t N = 1; N < Places.size(); ++N)
      Out += std::to_string(N) + ' ' + PlaceText(Places[N].Line, Places[N].Column) + '-' +
             PlaceText(Places[N].EndLine, Places[N].EndColumn) + '\n';
  }
  Out += "== faults\n" + MessagesText(Model.Faults);
  if (Language == TGrammarLanguage::glYacc) {
    Out += "== warnings\n";
    if (WithScanner) {
      const TGrammarModel Scanner = ParseLexScanner(ScannerText);
      const TGrammarSource Lex{Scanner, ScannerText};
      Out += MessagesText(CheckGrammar({Model, Text}, &Lex));
      Out += "== scanner warnings\n" + MessagesText(CheckScanner(Lex, {Model, Text}));
    } else {
      Out += MessagesText(CheckGrammar({Model, Text}));
    }
  }
  return Out;
}
