#include "LMDSpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

// The characters of a decimal integer: "0" to "9" only (digits of other scripts do not convert),
// and the signs.
bool IsNumberChar(QChar C) {
  return (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C == QLatin1Char('+') ||
         C == QLatin1Char('-');
}

}  // namespace

TLMDSpinEdit::TLMDSpinEdit(QWidget* Parent) : QAbstractSpinBox(Parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(false);
  setKeyboardTracking(true);
  lineEdit()->setText(QStringLiteral("0"));
}

bool TLMDSpinEdit::TextValue(int& Out) const {
  const QString Text = lineEdit()->text();
  bool Ok = false;
  const int Converted = Text.toInt(&Ok, 10);
  if (!Ok) return false;
  Out = Converted;
  return true;
}

int TLMDSpinEdit::Value() {
  int Result = 0;
  if (TextValue(Result)) return Result;
  lineEdit()->setText(QStringLiteral("0"));
  return 0;
}

int TLMDSpinEdit::Clamp(int Candidate) const { return std::clamp(Candidate, FMinValue, FMaxValue); }

void TLMDSpinEdit::SetValue(int NewValue) {
  const QString Text = QString::number(Clamp(NewValue));
  if (lineEdit()->text() != Text) lineEdit()->setText(Text);
}

void TLMDSpinEdit::SetRange(int Min, int Max) {
  FMinValue = Min;
  FMaxValue = std::max(Min, Max);
  SetValue(Value());
}

QValidator::State TLMDSpinEdit::validate(QString& Input, int& Pos) const {
  Q_UNUSED(Pos);
  return std::all_of(Input.cbegin(), Input.cend(), IsNumberChar) ? QValidator::Acceptable
                                                                 : QValidator::Invalid;
}

void TLMDSpinEdit::fixup(QString& Input) const {
  Input.removeIf([](QChar C) { return !IsNumberChar(C); });
}

void TLMDSpinEdit::stepBy(int Steps) {
  // Step from the value in wide arithmetic, so that a typed extreme cannot overflow.
  const long long Stepped = static_cast<long long>(Value()) + static_cast<long long>(Steps);
  SetValue(static_cast<int>(std::clamp<long long>(Stepped, FMinValue, FMaxValue)));
  lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled TLMDSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  return StepUpEnabled | StepDownEnabled;
}

void TLMDSpinEdit::keyPressEvent(QKeyEvent* Event) {
  const QString Text = Event->text();
  const bool Command =
      Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!Command && Text.size() == 1 && Text[0].isPrint() && !IsNumberChar(Text[0])) {
    Event->accept();
    Q_EMIT OnRefused();
    QApplication::beep();
    return;
  }
  QAbstractSpinBox::keyPressEvent(Event);
}

void TLMDSpinEdit::focusOutEvent(QFocusEvent* Event) {
  QAbstractSpinBox::focusOutEvent(Event);
  // Only leaving the field for another control of its form clamps; the form losing the
  // activation (another window, or the form closing) keeps the text as typed.
  const Qt::FocusReason Reason = Event->reason();
  if (Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason) SetValue(Value());
}
