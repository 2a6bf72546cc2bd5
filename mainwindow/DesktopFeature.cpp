#include "DesktopFeature.h"

#include <QApplication>
#include <QSessionManager>
#include <exception>

#include "DCMemo.h"
#include "ErrorReport.h"
#include "FileDrop.h"
#include "MessagePane.h"
#include "OpenFiles.h"
#include "ZarnMain.h"

TDesktopFeature::TDesktopFeature(TFeatureHost& Owner) : TFeature(Owner) {
  auto* Drop = new TFileDrop(this, [this](const QStringList& Paths) { OpenFiles(Paths); });
  for (QWidget* Target :
       {static_cast<QWidget*>(&Form), Form.MemoLex->viewport(), Form.MemoYacc->viewport(),
        Form.MemoLexMsg->viewport(), Form.MemoYaccMsg->viewport()})
    Drop->Watch(Target);
  // Ending the desktop session asks the same questions as closing the window.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& Manager) {
    if (!Manager.allowsInteraction()) {
      QueryEndSession(false);
      return;
    }
    const bool CanEnd = QueryEndSession();
    Manager.release();
    if (!CanEnd) Manager.cancel();
  });
}

void TDesktopFeature::OpenFiles(const QStringList& Paths) {
  OpenSourceFiles(*Form.PageControl1, Form.LexSlot, Form.YaccSlot, Paths);
}

void TDesktopFeature::OpenPlaces(const QList<TFilePlace>& Places) {
  OpenSourceFiles(*Form.PageControl1, Form.LexSlot, Form.YaccSlot, Places);
}

bool TDesktopFeature::QueryEndSession(bool MayInteract) {
  if (!MayInteract) {
    // Nobody to tell: a store that cannot be written is only logged.
    try {
      Form.FormClose(&Form);
      Host.SaveWorkbenchSettings();
    } catch (const std::exception& E) {
      qWarning("%s", E.what());
    }
    return true;
  }
  // A compile or a dialog in progress cannot be interrupted by the save prompts: the session
  // is asked to wait, and nothing is lost.
  if (QApplication::activeModalWidget()) return false;
  bool CanClose = true;
  if (!Guard([&] { Form.FormCloseQuery(&Form, CanClose); })) CanClose = false;
  // The session may end the program without closing its window: keep the settings now.
  if (CanClose && Guard([&] { Form.FormClose(&Form); }))
    Guard([&] { Host.SaveWorkbenchSettings(); });
  return CanClose;
}
