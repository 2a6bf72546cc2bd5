#pragma once

#include <QPointer>
#include <QString>

#include "Feature.h"

class QAction;
class TDocumentSlot;

// Help while writing, over the grammar models of both pages (analysis/SymbolHelp): Rename
// Symbol (F2, in "&Go") on both pages of a pair after a preview of every change, Complete (Ctrl+
// Space, in "&Go") from a list the user chooses in, and the symbol under the mouse described in
// a tooltip (with the marks' own texts when there are some); Quick Fix (Ctrl+., in "&Go") on
// the messages of the caret's line.
class TSymbolHelpFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TSymbolHelpFeature(TFeatureHost& Owner);

  QAction* N14;
  QAction* RenameSymbol1;
  QAction* Complete1;
  QAction* QuickFix1;

  // Rename the symbol at the caret of Slot's editor: asks for the new name, shows the changes,
  // then makes them on every page, each one undo step, or none with the reason.
  void Rename(TDocumentSlot& Slot);
  // The fixes of the messages on the caret's line, one button each (the text shows what each
  // changes); the one chosen is made on every page it changes, one undo step each.
  void QuickFix(TDocumentSlot& Slot);
  // Shows the list of what may go at the caret; nothing is inserted until one is chosen.
  void Complete(TDocumentSlot& Slot);
  // What the hover says at a document position of Slot's editor; empty for no symbol.
  QString HoverText(TDocumentSlot& Slot, long Position);
  // The list Complete showed (its labels, in order), until it is chosen from or a new one shows.
  const QStringList& CompletionLabels() const { return FLabels; }
  // Takes a label of the list shown, as a choice in it does.
  void ChooseCompletion(const QString& Label);

 private:
  QPointer<TDocumentSlot> FCompleting;
  long FCompletionStart = 0;
  QStringList FLabels;
};
