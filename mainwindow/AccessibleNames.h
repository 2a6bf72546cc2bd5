#pragma once

#include "Feature.h"

class QWidget;
class TDocumentSlot;

// What a screen reader says of the window's controls: each toolbar button is named by its hint
// (the New button, which has none, "New") and described with its page; each editor and message
// pane is named and described by its page and its role; each page's tab is described by its
// document (the tab's tooltip, kept up to date with the document's name and state rather than
// only when the tooltip shows); each panel's list is named after its panel ("Problems list").
class TAccessibleNamesFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TAccessibleNamesFeature(TFeatureHost& Host);
  // The panels are there by now.
  void Attached() override;

 private:
  void NamePage(TDocumentSlot& Slot);
};
