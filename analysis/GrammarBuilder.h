// What the yacc and lex readers share while they fill a model: places, the symbol table,
// occurrences, folds and faults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GrammarModel.h"
#include "GrammarScan.h"

class TModelBuilder {
 public:
  TModelBuilder(std::string_view Text, TGrammarModel& Model, TGrammarLanguage Language);

  // [Begin, End) as a place with an inclusive end; an empty range is the place of Begin.
  TSourcePlace PlaceOf(size_t Begin, size_t End) const;
  TCodeSpan CodeSpan(size_t Begin, size_t End, size_t OuterBegin, size_t OuterEnd) const;
  int LineOf(size_t Offset) const { return Lines.LineOf(Offset); }

  // A scanner's definitions, start conditions, tokens and literals are apart: a definition and
  // a token may share a name.
  int SymbolOf(std::string_view Name, TSymbolKind KindIfNew);
  // The symbol of that name and kind read so far, or -1 (the model's index is filled last).
  int FindSymbol(std::string_view Name, TSymbolKind Kind);
  // Adds the occurrence of the name Text[Begin, End) and returns its index.
  int Occur(size_t Begin, size_t End, TSymbolKind KindIfNew, TOccurrenceRole Role);
  void Fault(size_t Offset, std::string Message);
  void Fold(int FirstLine, int LastLine, TFoldKind Kind);
  void Fold(const TSourcePlace& Place, TFoldKind Kind) { Fold(Place.Line, Place.EndLine, Kind); }
  // Sections from the %% lines (0 for none), folds in order, the line count.
  void Finish(size_t FirstMarks, size_t SecondMarks, bool HasFirst, bool HasSecond);

  std::string_view Text;
  GrammarScan::TLineMap Lines;
  TGrammarModel& Model;

 private:
  // The symbol's index, or -1 with Slot the free slot where it goes.
  int Find(std::string_view Name, TSymbolKind Kind, uint64_t& Hash, size_t& Slot);
  std::vector<int> Slots;  // symbol indexes by hash, -1 for free
  std::vector<uint64_t> Hashes;
  std::vector<uint8_t> Spaces;  // a scanner's symbols: the kind they were made with
};
