// The grammar model's readers: a yacc grammar (FUZZ_READER 1) or a lex scanner (FUZZ_READER 2)
// read, and everything that walks the model over the text: the checks (for a scanner, with the
// same text read as its grammar), the outline and the rules' places. Every span of code the
// model keeps lies inside the text, and every occurrence on a line of it.
#include "FuzzSupport.h"
#include "GrammarChecks.h"
#include "GrammarModel.h"
#include "GrammarOutline.h"
#include "RulePlaces.h"
#include "SourceChecks.h"

namespace {

void CheckSpan(const TCodeSpan& Span, size_t Size) {
  FUZZ_CHECK(Span.Begin <= Span.End);
  FUZZ_CHECK(Span.End <= Size);
}

void CheckModel(const TGrammarModel& Model, size_t Size) {
  for (const TCodeSpan& Span : Model.CodeBlocks) CheckSpan(Span, Size);
  for (const TCodeSpan& Span : Model.CodeLines) CheckSpan(Span, Size);
  for (const TDeclaration& Declaration : Model.Declarations)
    for (const TCodeSpan& Span : Declaration.Code) CheckSpan(Span, Size);
  for (const TAction& Action : Model.Actions) CheckSpan(Action.Code, Size);
  for (const TLexRule& Rule : Model.LexRules) CheckSpan(Rule.Action, Size);
  if (Model.HasTail) CheckSpan(Model.Tail, Size);
  for (const TOccurrence& Occurrence : Model.Occurrences) {
    FUZZ_CHECK(Occurrence.Line >= 1 && Occurrence.Line <= Model.LineCount);
    FUZZ_CHECK(Occurrence.Column >= 1 && Occurrence.Length >= 0);
    FUZZ_CHECK(Occurrence.Symbol >= 0 &&
               static_cast<size_t>(Occurrence.Symbol) < Model.Symbols.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text = InputText(Data, Size);
  const TGrammarModel Grammar = ParseYaccGrammar(Text);
  CheckModel(Grammar, Size);
#if FUZZ_READER == 1
  CheckGrammar({Grammar, Text});
  GrammarOutline(Grammar);
  for (const TSourcePlace& Place : RulePlaces(Text)) FUZZ_CHECK(Place.Line >= 0);
#else
  const TGrammarModel Scanner = ParseLexScanner(Text);
  CheckModel(Scanner, Size);
  CheckSources({Grammar, Text}, {Scanner, Text}, true);
  GrammarOutline(Scanner);
#endif
  return 0;
}
