#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "Conflicts.h"
#include "ParserStates.h"
#include "RailPainter.h"
#include "StateGraph.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// The picture of a state and its neighbours; a click on a state's box tells its number.
class TStateGraphView : public QWidget {
  Q_OBJECT
 public:
  explicit TStateGraphView(QWidget* Parent = nullptr);
  void SetPicture(TStatePicture Picture);
  const TStatePicture& Picture() const { return FPainter.Picture(); }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void StateClicked(int State);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

 private:
  TStatePainter FPainter;
};

// The result of reading a listing for the panel.
struct TStatesRead {
  std::shared_ptr<const TParserStates> States;  // null when the listing could not be read
  QString Problem;                              // then why, in one line
};
TStatesRead ReadStates(const QByteArray& Listing);

// The States panel: a dock of the main window, hidden at start, listing the parser's states
// of the grammar from the generator's listing. The chosen state shows its conflicts, items
// (the dot as •), actions, gotos and the states it comes from; a picture shows it with its
// neighbours a chosen number of steps away, the way from state 0 drawn in blue. A number
// typed into the filter goes to that state, other text keeps the states whose items hold it.
// A goto, a shift or a state it comes from (Enter or a double click) goes to that state; an
// item asks for its rule (RuleChosen).
class TStatesPanel : public QDockWidget {
  Q_OBJECT
 public:
  explicit TStatesPanel(QWidget* Parent = nullptr);

  // A new listing (the same bytes again change nothing).
  void SetListing(const QByteArray& Listing);
  // No listing, and why ("No listing yet", "The grammar has errors").
  void SetProblem(const QString& Text);
  const std::shared_ptr<const TParserStates>& States() const { return FStates; }

  // Shows the state; false for one the listing does not have.
  bool ShowState(int State);
  // Shows the state of the listing's conflict Index, the picture drawing the way its example
  // takes.
  bool ShowConflict(int Index);
  // Shows the state of the conflict in State on Token (the first when there are several).
  bool ShowConflictAt(int State, const std::string& Token);
  int CurrentState() const { return FCurrent; }
  // The state's picture is made while the panel is visible.
  void RefreshPicture();

  QLabel* Summary;
  QLineEdit* Filter;
  QListWidget* List;
  QTreeWidget* Details;
  QSpinBox* Steps;
  QLabel* GraphNote;  // what the picture leaves out
  QScrollArea* GraphScroll;
  TStateGraphView* Graph;

  enum TRowKind { rkNone, rkItem, rkState };
  static constexpr int KindRole = Qt::UserRole;
  static constexpr int ValueRole = Qt::UserRole + 1;

 Q_SIGNALS:
  // An item was chosen: the rule's number.
  void RuleChosen(int Rule);

 private:
  void FillList();
  void SelectRow();
  void ApplyFilter();
  void FillDetails();
  void ChooseDetail(const QTreeWidgetItem* Row);
  std::vector<int> ConflictWay(int Index);

  QByteArray FListing;
  std::shared_ptr<const TParserStates> FStates;
  std::optional<std::vector<TConflictExplanation>> FExplained;  // made when first asked for
  int FCurrent = -1;
  std::vector<int> FWay;  // the way to draw for the current state; empty: the shortest
  bool FPictureStale = true;
  bool FListStale = false;  // the list is made when the panel shows
};
