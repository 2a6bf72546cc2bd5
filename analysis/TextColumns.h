// The columns of messages in the unit a reader counts. The generators and the grammar model
// count a line's bytes as the file holds them (TByteColumn, printed from 1); a user counts
// characters, display columns or bytes (Positions.h).
#pragma once

#include "Messages.h"
#include "Positions.h"
#include "SourceBytes.h"

// The columns of Messages (and of their related places), 1-based bytes of Text, as 1-based
// columns of Unit. Every message
// is taken to be about Text; a message without a column keeps none.
void ToColumnUnit(TMessageList& Messages, const TFileText& Text, TColumnUnit Unit);

// The same, in characters.
inline void ToCharacterColumns(TMessageList& Messages, const TFileText& Text) {
  ToColumnUnit(Messages, Text, TColumnUnit::cuChar);
}
