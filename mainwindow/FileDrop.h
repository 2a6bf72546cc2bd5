#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

// Files dragged from a file manager onto the window. The widgets it watches accept a drag that
// carries local files; the drop hands their paths on once the drag-and-drop exchange has ended
// (a save prompt never runs inside it). Drags of anything else (text moved inside an editor)
// go on to the widget as before.
class TFileDrop : public QObject {
 public:
  using THandler = std::function<void(const QStringList& Paths)>;
  TFileDrop(QObject* Parent, THandler Handler);

  // Lets Widget take file drops.
  void Watch(QWidget* Widget);

  // The local files a drag carries, in its order; empty when it carries none.
  static QStringList LocalFiles(const QMimeData* Data);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  THandler FHandler;
};
