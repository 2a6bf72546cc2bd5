/*
 * Filters the events of each watched widget, accepts drags and drops that carry local files, and
 * passes the dropped paths to the handler from a later turn of the event loop.
 */
#include "FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

TFileDrop::TFileDrop(QObject* Parent, THandler Handler)
    : QObject(Parent), FHandler(std::move(Handler)) {}

void TFileDrop::Watch(QWidget* Widget) {
  Widget->setAcceptDrops(true);
  Widget->installEventFilter(this);
}

QStringList TFileDrop::LocalFiles(const QMimeData* Data) {
  QStringList Paths;
  if (!Data || !Data->hasUrls()) return Paths;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile() && !Url.toLocalFile().isEmpty()) Paths.append(Url.toLocalFile());
  return Paths;
}

bool TFileDrop::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
      auto* Drag = static_cast<QDragMoveEvent*>(Event);
      if (LocalFiles(Drag->mimeData()).isEmpty()) break;
      Drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* Drop = static_cast<QDropEvent*>(Event);
      const QStringList Paths = LocalFiles(Drop->mimeData());
      if (Paths.isEmpty()) break;
      Drop->acceptProposedAction();
      // Paths is copied into the lambda because the mime data may be gone by the time it runs.
      // With this as the context object, the call is dropped if the filter is destroyed first.
      QTimer::singleShot(0, this, [this, Paths] { FHandler(Paths); });
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(Watched, Event);
}
