/*
 * Gives the Lex and the Yacc slot a diagnostics object and a live check each, and ties them to the
 * menus, the message panes and the Problems panel. The slot map is filled before anything else,
 * because the panel and the handlers look their slot up in it. Compile output reaches the
 * diagnostics through the slot's Compiled signal, live results through the check built on the same
 * object.
 */
#include "MessagesFeature.h"

#include <QAction>
#include <QMenu>

#include <QTreeWidget>
#include "CompilePipeline.h"
#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "LMDStarter.h"
#include "LiveCheck.h"
#include "MessagePane.h"
#include "PanelKeys.h"
#include "ProblemsPanel.h"
#include "ZarnMain.h"

TMessagesFeature::TMessagesFeature(TFeatureHost& Owner) : TFeature(Owner) {
  for (auto [Slot, Kind] :
       {std::pair{&Form.LexSlot, &LexGenerator}, std::pair{&Form.YaccSlot, &YaccGenerator}}) {
    TPerSlot& Per = FSlots[Slot];
    Per.Diagnostics = new TDiagnostics(*Slot, this);
    // The check keeps references to these arguments, not copies, so the diagnostics come first and
    // SearchDir has to outlive it.
    Per.LiveCheck =
        new TLiveCheck(*Slot, *Per.Diagnostics, *Kind, Form.CommandExec->SearchDir, this);
    TDiagnostics* Diagnostics = Per.Diagnostics;
    // The pane's lines so far are the tool's output: its messages go to the document's marks.
    connect(
        Slot, &TDocumentSlot::Compiled, this,
        [Diagnostics](const QStringList& Lines, const std::optional<QByteArray>&,
                      const TGeneratorEnd& End) { Diagnostics->TakeCompileOutput(Lines, End); });
    connect(Slot->MessagePane, &TMessagePane::LineChosen, this,
            [Diagnostics](int Line) { Guard([&] { Diagnostics->FollowPaneLine(Line); }); });
  }

  Problems1 = Host.AddPanelItem("Problems1", "&Problems");
  QMenu* View = &Host.Menu(TFeatureMenu::fmView);
  N7 = AddMenuSeparator(View, "N7");
  CheckWhileTyping1 = AddMenuItem(View, "CheckWhileTyping1", "Check while &typing", {}, true);
  // Agrees with TLiveCheck, which starts enabled, until LoadSettings runs.
  CheckWhileTyping1->setChecked(true);
  On(CheckWhileTyping1, [this] { SetLiveChecking(CheckWhileTyping1->isChecked()); });

  QMenu* Go = &Host.Menu(TFeatureMenu::fmGo);
  NextMessage1 = AddMenuItem(Go, "NextMessage1", "&Next Message", {QKeySequence(Qt::Key_F8)});
  PreviousMessage1 = AddMenuItem(Go, "PreviousMessage1", "&Previous Message",
                                 {QKeySequence(Qt::SHIFT | Qt::Key_F8)});
  // The active slot is looked up at each key press, so F8 follows the page shown.
  On(NextMessage1, [this] { Of(Host.ActiveSlot()).GoNext(false); });
  On(PreviousMessage1, [this] { Of(Host.ActiveSlot()).GoNext(true); });

  ProblemsPanel =
      Own(new TProblemsPanel(*Form.PageControl1,
                             {{QStringLiteral("Lex"), &Form.LexSlot, &Of(Form.LexSlot)},
                              {QStringLiteral("Yacc"), &Form.YaccSlot, &Of(Form.YaccSlot)}},
                             &Form));
  Host.AddDock(ProblemsPanel, Qt::BottomDockWidgetArea);
  Host.Get<TPanelKeysFeature>().Add(*ProblemsPanel, *ProblemsPanel->List, *Problems1);
}

TMessagesFeature::~TMessagesFeature() = default;

// A slot that is not in the map makes at() throw std::out_of_range.
TDiagnostics& TMessagesFeature::Of(const TDocumentSlot& Slot) const {
  return *FSlots.at(&Slot).Diagnostics;
}

TLiveCheck& TMessagesFeature::LiveCheckOf(const TDocumentSlot& Slot) const {
  return *FSlots.at(&Slot).LiveCheck;
}

void TMessagesFeature::SetLiveChecking(bool On) {
  // Switching on again is not idle after a missing generator: SetEnabled then clears that state
  // and restarts the pause.
  for (const auto& [Slot, Per] : FSlots) Per.LiveCheck->SetEnabled(On);
}

void TMessagesFeature::LoadSettings(const TLMDIniCtrl& Store) {
  CheckWhileTyping1->setChecked(ReadCheckWhileTyping(Store));
  // setChecked emits no triggered signal, so the checks are switched here directly.
  SetLiveChecking(CheckWhileTyping1->isChecked());
}

void TMessagesFeature::SaveSettings(TLMDIniCtrl& Store) const {
  WriteCheckWhileTyping(Store, CheckWhileTyping1->isChecked());
}
