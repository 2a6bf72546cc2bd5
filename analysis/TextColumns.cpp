#include "TextColumns.h"

void ToColumnUnit(TMessageList& Messages, const TFileText& Text, TColumnUnit Unit) {
  if (Messages.empty() || Unit == TColumnUnit::cuByte) return;
  TTextColumns Columns(Text);
  for (TMessage& Message : Messages) {
    if (Message.Column <= 0 || Message.Line <= 0) continue;
    Message.Column =
        Columns.ToUnit(Message.Line, TColumnUnit::cuByte, Message.Column - 1, Unit) + 1;
  }
}
