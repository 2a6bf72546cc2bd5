// The editor settings of the main window: loaded once at start-up, changed through the Editor
// Properties form, written back once at close. The Lex editor holds the master copy; every
// change is made on it first and then copied to the Yacc editor.
#include <QCheckBox>
#include <algorithm>

#include "DCMemo.h"
#include "Dialogs.h"
#include "EditProps.h"
#include "LMDIniCtrl.h"
#include "LMDSpinEdit.h"
#include "ZarnMain.h"

namespace {

const QString RootSection = QStringLiteral("#ROOT");
const QString HighlightingValue = QStringLiteral("Highlighting");
const QString TabSizeValue = QStringLiteral("TabSize");
constexpr bool DefaultHighlighting = true;
constexpr int DefaultTabSize = 2;

// A tab-stop column below 1 gives stops that never advance: such a size, whether stored or
// typed, counts as 1.
int UsableTabSize(int TabSize) { return std::max(TabSize, 1); }

// The tab size goes to both properties together: SpacesInTab applies the editor's own 1-to-10
// rule, TabStops takes the size itself.
void ApplyTabSize(TDCMemo& Memo, int TabSize) {
  Memo.SetSpacesInTab(TabSize);
  Memo.SetTabStops(QString::number(TabSize));
}

// Sets or clears colouring and leaves every other option as it is.
void ApplyColouring(TDCMemo& Memo, bool On) {
  TMemoOptions Options = Memo.Options();
  Options.setFlag(moColorSyntax, On);
  Memo.SetOptions(Options);
}

void CopySettings(const TDCMemo& Master, TDCMemo& Copy) {
  Copy.SetSpacesInTab(Master.SpacesInTab());
  Copy.SetTabStops(Master.TabStops());
  Copy.SetOptions(Master.Options());
}

}  // namespace

void TZarnMainForm::LoadEditorSettings() {
  // Both values are read before any editor is touched: a read error leaves both as designed.
  const bool Highlighting =
      LMDIniCtrl->ReadBool(RootSection, HighlightingValue, DefaultHighlighting);
  const int TabSize = LMDIniCtrl->ReadInteger(RootSection, TabSizeValue, DefaultTabSize);
  ApplyTabSize(*MemoLex, UsableTabSize(TabSize));
  ApplyColouring(*MemoLex, Highlighting);
  CopySettings(*MemoLex, *MemoYacc);
}

void TZarnMainForm::Options2Click(QObject*) {
  if (!EditPropsForm) return;  // the program entry creates the form right after this window
  TEditPropsForm& Form = *EditPropsForm;
  Form.TabSpin->SetValue(MemoLex->SpacesInTab());
  Form.HighlightBox->setChecked(MemoLex->Options().testFlag(moColorSyntax));
  if (Dialogs().ExecModal(Form) == mrCancel) return;
  // The field's value is its text, unclamped; the store is written only at close.
  ApplyTabSize(*MemoLex, UsableTabSize(Form.TabSpin->Value()));
  ApplyColouring(*MemoLex, Form.HighlightBox->isChecked());
  CopySettings(*MemoLex, *MemoYacc);
}

void TZarnMainForm::SaveEditorSettings() {
  // SpacesInTab, not TabStops: what is stored is always a size the editor keeps (1 to 10).
  const int TabSize = MemoLex->SpacesInTab();
  const bool Highlighting = MemoLex->Options().testFlag(moColorSyntax);
  LMDIniCtrl->WriteBool(RootSection, HighlightingValue, Highlighting);
  LMDIniCtrl->WriteInteger(RootSection, TabSizeValue, TabSize);
}
