/*
 * Connects the Yacc page's conflicts to what feeds them and to the panel that shows them. A check
 * while typing has its listing digested on its own thread before TakeCheck hears of it, and a full
 * compile arrives through TakeCompile. The messages feature must be there first, as it supplies
 * the live check.
 */
#include "ConflictsFeature.h"

#include <QAction>
#include <memory>

#include <QTreeWidget>
#include "CompilePipeline.h"
#include "ConflictsPanel.h"
#include "DocumentSlot.h"
#include "GrammarConflicts.h"
#include "LMDStarter.h"
#include "LiveCheck.h"
#include "MessagesFeature.h"
#include "PanelKeys.h"
#include "ZarnMain.h"

TConflictsFeature::TConflictsFeature(TFeatureHost& Owner) : TFeature(Owner) {
  TDocumentSlot& Slot = Form.YaccSlot;
  const TMessagesFeature& Messages = Host.Get<TMessagesFeature>();
  TLiveCheck& LiveCheck = Messages.LiveCheckOf(Slot);
  Conflicts = new TGrammarConflicts(Slot, Messages.Of(Slot), LiveCheck, YaccGenerator,
                                    Form.CommandExec->SearchDir, this);
  // Every check while typing writes the listing the conflicts are read from.
  LiveCheck.SetSwitches({QStringLiteral("-v")});
  connect(&LiveCheck, &TLiveCheck::Checked, Conflicts, &TGrammarConflicts::TakeCheck);
  // It is read on the check's thread.
  LiveCheck.SetDigest([](const QByteArray& Text, TTextEncoding Encoding, const QString& Name,
                         const TCheckResult& Result) -> std::any {
    // A check that did not finish gives an empty value. Otherwise the reader must cast to exactly
    // this type, a shared pointer to a const listing, or std::any will not hand it over.
    if (Result.Status != TCheckResult::csFinished) return {};
    return std::shared_ptr<const TListingTaken>(
        std::make_shared<TListingTaken>(ReadCheckListing(Text, Encoding, Name, Result)));
  });
  connect(&Slot, &TDocumentSlot::Compiled, Conflicts, &TGrammarConflicts::TakeCompile);

  Conflicts1 = Host.AddPanelItem("Conflicts1", "&Conflicts");
  // The panel keeps a reference to Conflicts, so that object is made first.
  ConflictsPanel = Own(new TConflictsPanel(*Form.PageControl1, Slot, *Conflicts, &Form));
  Host.AddDock(ConflictsPanel, Qt::BottomDockWidgetArea);
  Host.Get<TPanelKeysFeature>().Add(*ConflictsPanel, *ConflictsPanel->List, *Conflicts1);
}

TConflictsFeature::~TConflictsFeature() = default;

TGrammarConflicts* TConflictsFeature::Of(const TDocumentSlot& Slot) const {
  return &Slot == &Form.YaccSlot ? Conflicts : nullptr;
}
