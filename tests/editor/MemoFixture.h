// A source editor in a shown offscreen window, with helpers to set text with the caret and
// selection marked and to read it back the same way.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>
#include <memory>
#include <ostream>

#include "DCMemo.h"
#include "QtPrint.h"


// In marked text "|" is the caret and "^" the other end of the selection.
struct TMarkedText {
  QString Text;
  int Caret = -1;   // character index
  int Anchor = -1;  // -1: no selection
};

inline TMarkedText ParseMarked(const QString& Marked) {
  TMarkedText Result;
  for (QChar C : Marked) {
    if (C == QLatin1Char('|'))
      Result.Caret = Result.Text.size();
    else if (C == QLatin1Char('^'))
      Result.Anchor = Result.Text.size();
    else
      Result.Text += C;
  }
  if (Result.Caret < 0) Result.Caret = 0;
  return Result;
}

class TMemoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TDCMemo::SetOverwriteMode(false);
    Window = std::make_unique<QMainWindow>();
    Memo = new TDCMemo(Window.get());
    Window->setCentralWidget(Memo);
    Window->resize(600, 400);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    QApplication::setActiveWindow(Window.get());
    Memo->setFocus();
  }
  void TearDown() override {
    Window.reset();
    TDCMemo::SetOverwriteMode(false);
  }

  // Byte offset of a character index of Text (the editor holds UTF-8).
  static long Bytes(const QString& Text, int Index) {
    return static_cast<long>(Text.left(Index).toUtf8().size());
  }

  void SetMarked(const QString& Marked) { SetMarked(*Memo, Marked); }
  static void SetMarked(TDCMemo& Editor, const QString& Marked) {
    const TMarkedText M = ParseMarked(Marked);
    Editor.setText(M.Text);
    const long Caret = Bytes(M.Text, M.Caret);
    const long Anchor = M.Anchor < 0 ? Caret : Bytes(M.Text, M.Anchor);
    Editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, Anchor, Caret);
  }

  QString Marked() const { return Marked(*Memo); }
  static QString Marked(const TDCMemo& Editor) {
    const QByteArray Text = Editor.text().toUtf8();
    const long Caret = Editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long Anchor = Editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    QByteArray Result;
    for (qsizetype I = 0; I <= Text.size(); ++I) {
      if (I == Anchor && Anchor != Caret) Result += '^';
      if (I == Caret) Result += '|';
      if (I < Text.size()) Result += Text[I];
    }
    return QString::fromUtf8(Result);
  }

  void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::keyClick(Memo, Qt::Key(K), Mods);
  }
  void Type(const char* Text) { QTest::keyClicks(Memo, QLatin1String(Text)); }

  // A key as a real keyboard sends it: Qt's key and text, the XKB key code and the keysym.
  void NativeKey(TDCMemo& Editor, int K, Qt::KeyboardModifiers Mods, quint32 ScanCode,
                 quint32 VirtualKey, const QString& Text = {}) {
    QKeyEvent Press(QEvent::KeyPress, K, Mods, ScanCode, VirtualKey, 0, Text);
    QApplication::sendEvent(&Editor, &Press);
    QKeyEvent Release(QEvent::KeyRelease, K, Mods, ScanCode, VirtualKey, 0, Text);
    QApplication::sendEvent(&Editor, &Release);
  }

  long Line() const {
    return Memo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                               Memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
  }

  std::unique_ptr<QMainWindow> Window;
  TDCMemo* Memo = nullptr;
};
