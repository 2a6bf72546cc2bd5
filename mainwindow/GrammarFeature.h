#pragma once

#include <memory>

#include "Feature.h"

class QAction;
class TGrammarModels;
class TGrammarNavigator;
class TOutlinePanel;
class TReferencesPanel;

// Finding one's way in the grammars: the models of both pages (their warnings go to the pages'
// messages), the Outline and References panels (after the other panels' items in "&View"),
// folding (in "&View"), go to definition (also Ctrl+click), references, Back and the link of the
// two pages (in "&Go", after the messages).
class TGrammarFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TGrammarFeature(TFeatureHost& Host);
  ~TGrammarFeature() override;

  QAction* Outline1;
  QAction* References1;
  QAction* N9;
  QAction* FoldAtCaret1;
  QAction* UnfoldAtCaret1;
  QAction* FoldAll1;
  QAction* UnfoldAll1;
  QAction* N10;
  QAction* GoToDefinition1;
  QAction* FindReferences1;
  QAction* Back1;
  QAction* Forward1;
  QAction* N11;
  QAction* LinkPages1;
  std::unique_ptr<TGrammarModels> GrammarModels;  // go before the panels that read them
  TOutlinePanel* OutlinePanel;
  TReferencesPanel* ReferencesPanel;
  std::unique_ptr<TGrammarNavigator> GrammarNavigator;
};
