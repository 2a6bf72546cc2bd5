#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "Feature.h"

class QTabWidget;
class TDocumentSlot;

// "Untitled" or the document's full path, and "(modified)" after it when it is, and
// "(no longer on disk)" when its file has gone since it was read or saved.
QString DocumentToolTip(const QString& FileName, bool Modified, bool Vanished = false);

// Gives each page's tab a tooltip naming its document. The text is made when the tooltip is
// about to show, so it always tells the document's state at that moment.
class TTabToolTips : public QObject {
 public:
  TTabToolTips(QTabWidget& Pages, QList<const TDocumentSlot*> Slots);

  // Sets every tab's tooltip from its document now.
  void Refresh();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QTabWidget& FPages;
  QList<const TDocumentSlot*> FSlots;
};

// The pages' tabs name their documents in their tooltips.
class TTabToolTipsFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TTabToolTipsFeature(TFeatureHost& Host);
  TTabToolTips* ToolTips;
};
