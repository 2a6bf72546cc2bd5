#pragma once

#include <QAbstractSpinBox>

// A whole-number field with up and down arrows. The value is the field's text read as an
// integer: reading does not clamp, so typed text can stand outside the range until the field
// loses the focus to another control. Values set from code, by the arrows, the Up/Down/Page keys or
// the wheel are clamped into MinValue..MaxValue. Only digits, "+" and "-" can be typed; any other
// printable character is refused with a beep. Enter and Esc are left to the form (its default and
// cancel buttons).
class TLMDSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
 public:
  explicit TLMDSpinEdit(QWidget* Parent = nullptr);

  // The text as an integer. Text that is empty or does not convert reads as 0, and the field
  // then shows "0".
  int Value();
  void SetValue(int NewValue);  // clamped into the range

  int MinValue() const { return FMinValue; }
  int MaxValue() const { return FMaxValue; }
  void SetRange(int Min, int Max);

  int Increment() const { return FIncrement; }           // arrows, Up/Down keys, wheel
  int PageIncrement() const { return FIncrement * 10; }  // Page Up/Page Down

  QValidator::State validate(QString& Input, int& Pos) const override;
  void fixup(QString& Input) const override;
  void stepBy(int Steps) override;

 Q_SIGNALS:
  // A typed character was refused (and the beep sounded).
  void OnRefused();

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

 private:
  bool TextValue(int& Out) const;
  int Clamp(int Candidate) const;

  int FMinValue = 0;
  int FMaxValue = 100;
  int FIncrement = 1;
};
