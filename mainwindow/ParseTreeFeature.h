#pragma once

#include <QAbstractItemModel>
#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>

#include "Feature.h"
#include "ParseRun.h"
#include "ParseTrace.h"

class QAction;
class QLabel;
class QListView;
class QTreeView;
class TRunPanel;

// One reading of the Run panel's input: the built parser's model and what it made of the input.
struct TParseSnapshot {
  std::shared_ptr<const TParserBuild> Build;
  std::shared_ptr<const TParserModel> Model;
  TParserModel::TOutcome Outcome;
  QString Problem;          // when there is no tree: why, in one line
  QString RunStatus;        // the program's end, when it was not a plain exit after the parse
  std::vector<int> Parent;  // each node's parent, -1 for a top
  std::vector<int> Row;     // each node's row under its parent (or among the tops)
  std::vector<int> LeafOfToken;
};

// The tree as a lazy model: a row for each node, asked for only as the view shows it, so a tree
// of any size opens at once.
class TParseTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TParseTreeModel(QObject* Parent = nullptr) : QAbstractItemModel(Parent) {}
  void SetSnapshot(std::shared_ptr<const TParseSnapshot> Snapshot);
  const TParseSnapshot* Snapshot() const { return FSnapshot.get(); }
  QModelIndex IndexOfNode(int Node) const;
  int NodeOf(const QModelIndex& Index) const;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& Index, int Role) const override;

 private:
  std::shared_ptr<const TParseSnapshot> FSnapshot;
  std::vector<int> FTops;
};

// The "Parse Tree" dock: the tree, the parser's steps beside it and the stack at the chosen step.
class TParseTreePanel : public QDockWidget {
  Q_OBJECT
 public:
  explicit TParseTreePanel(QWidget* Parent = nullptr);
  QLabel* StatusLabel;   // "ParseTreeStatus"
  QTreeView* TreeView;   // "ParseTreeView"
  QListView* StepsView;  // "ParseStepsView"
  QLabel* StackLabel;    // "ParseStack"
  TParseTreeModel* Model;
  // At a conflict step: the tree the other action gives, from the same tokens.
  QLabel* OtherLabel;    // "ParseOtherStatus"
  QTreeView* OtherView;  // "ParseOtherView"
  TParseTreeModel* OtherModel;
};

// "Parse &Tree" in the Run menu: how the grammar's generated parser reads the Run panel's input,
// from a private build of the grammar in the build folder (the user's files and own build are
// never touched), kept up to date as the input or the sources change.
class TParseTreeFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TParseTreeFeature(TFeatureHost& Host);
  ~TParseTreeFeature() override;

  QAction* RunParseTree;
  QAction* RunSaveTree;  // "Save Tree...": SVG, PNG or indented text, by the name's ending
  TParseTreePanel* Panel;
  // Reads the input now (rebuilding first when the sources changed); the tree follows when done.
  void Refresh();
  void SaveTree();
  // The largest tree drawn as a picture; a larger one is saved as text.
  static constexpr size_t PictureNodeLimit = 5000;
  bool Busy() const { return FBusy; }
  static constexpr int PauseMs = 300;

 Q_SIGNALS:
  void TreeShown();

 private:
  TParseSources Sources() const;
  void Show(std::shared_ptr<TParseSnapshot> Snapshot, quint64 Generation);
  void NodeChosen(int Node);
  void NodeShown(const TParseSnapshot& Snapshot, int Node);
  void StepChosen(int Step);
  void ShowOtherReading(const TParseSnapshot& Snapshot, int Step);
  void CaretMoved();
  void MarkError();
  TRunPanel* RunPanel() const;

  QTimer FPause;
  std::shared_ptr<const TParserBuild> FBuild;
  std::shared_ptr<const TParserModel> FModel;
  std::shared_ptr<std::atomic<bool>> FCancel;
  quint64 FGeneration = 0;
  bool FBusy = false;
  bool FAgain = false;
  bool FFollowing = false;  // a choice in the tree or the input is being followed
  QString FGeneratorDir;
};
