// The four compiler switches: each is a toolbar check button and a menu check mark, kept in
// step by two handlers. The side that was clicked is the source, and both handlers copy all
// four switches, whichever one was clicked. Setting a state from here runs no click handler.
#include <QAction>
#include <QToolButton>
#include <array>

#include "ZarnMain.h"

namespace {

struct TSwitch {
  QToolButton* Button;
  QAction* Item;
};

// In the order the handlers copy them.
std::array<TSwitch, 4> Switches(const TZarnMainForm& Form) {
  return {TSwitch{Form.Verbose, Form.Verbose2}, TSwitch{Form.Debug, Form.Debug1},
          TSwitch{Form.LexVerbose, Form.Verbose1}, TSwitch{Form.LexOptimize, Form.Optimize1}};
}

}  // namespace

void TZarnMainForm::OptionClick(QObject*) {
  // The clicked check button has already flipped its own pressed state.
  for (const TSwitch& Switch : Switches(*this)) Switch.Item->setChecked(Switch.Button->isChecked());
}

void TZarnMainForm::OptionItemClick(QObject*) {
  // A checkable menu item flips its own check mark before it reports the click, so the flip of
  // the clicked item has already happened here.
  for (const TSwitch& Switch : Switches(*this)) Switch.Button->setChecked(Switch.Item->isChecked());
}
