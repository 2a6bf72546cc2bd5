/*
 * Rewrites message columns in place, running each message's own place and its related places
 * through one converter built over the text.
 */
#include "TextColumns.h"

void ToColumnUnit(TMessageList& Messages, const TFileText& Text, TColumnUnit Unit) {
  if (Messages.empty() || Unit == TColumnUnit::cuByte) return;
  TTextColumns Columns(Text);
  const auto Convert = [&Columns, Unit](int Line, int& Column) {
    if (Column <= 0 || Line <= 0) return;
    // ToUnit works from 0, so byte column 1 goes in as 0 and the result gets 1 back.
    Column = TByteColumn::FromOneBased(Column).Value;
    Column = Columns.ToUnit(Line, TColumnUnit::cuByte, Column, Unit) + 1;
  };
  for (TMessage& Message : Messages) {
    Convert(Message.Line, Message.Column);
    for (TRelatedPlace& Related : Message.Related) {
      Convert(Related.Line, Related.Column);
      Convert(Related.EndLine, Related.EndColumn);
    }
  }
}
