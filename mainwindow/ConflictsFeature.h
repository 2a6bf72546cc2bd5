#pragma once

#include "Feature.h"

class QAction;
class TConflictsPanel;
class TDocumentSlot;
class TGrammarConflicts;

// The conflicts of the Yacc page's grammar, after every compile and every check while typing
// (which runs with the generator's verbose switch, for the listing): their marks and the
// Conflicts panel, reached by "&View", "&Conflicts" after the Problems panel's item.
class TConflictsFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TConflictsFeature(TFeatureHost& Host);
  ~TConflictsFeature() override;

  // The slot's conflicts: the Yacc slot's; null for the Lex slot.
  TGrammarConflicts* Of(const TDocumentSlot& Slot) const;

  TGrammarConflicts* Conflicts;
  QAction* Conflicts1;
  TConflictsPanel* ConflictsPanel;
};
