// The window's features, in the order they are built: each attaches itself to the window as it
// is built, its menu items going where the menus are at that moment, so the order below is the
// order of the items in a shared menu, of the docks in a shared area and of the panels for F6.
// A feature that looks another one up (Host.Get<T>()) stands after it. Adding a feature: a
// new unit with a TFeature, and one line here.
#include "AccessibleNames.h"
#include "ConflictsFeature.h"
#include "DesktopFeature.h"
#include "DiskWatch.h"
#include "Feature.h"
#include "GrammarFeature.h"
#include "HelpFeature.h"
#include "LineEnds.h"
#include "MessagesFeature.h"
#include "PanelKeys.h"
#include "PanelLayout.h"
#include "ParseTreeFeature.h"
#include "PicturesFeature.h"
#include "PrintAndZoom.h"
#include "RecentFiles.h"
#include "RunFeature.h"
#include "SaveRecovery.h"
#include "SymbolHelpFeature.h"
#include "TabToolTips.h"
#include "WindowPlacement.h"

void BuildFeatureList(TFeatureHost& Host) {
  // The keyboard among pages and panes: first, as the panels register with it; its items end
  // "&View" once every feature is there.
  Host.Add<TPanelKeysFeature>();
  // The designed menus' items of our own: File's line ends, then Lex's and Yacc's Reopen.
  Host.Add<TLineEndsFeature>();
  Host.Add<TRecentFilesFeature>();
  // Files from outside, drops, the desktop session; the tabs' tooltips; the watch on the files;
  // the window's placement.
  Host.Add<TDesktopFeature>();
  Host.Add<TTabToolTipsFeature>();
  // What a screen reader says of the buttons, editors, panes and tabs.
  Host.Add<TAccessibleNamesFeature>();
  Host.Add<TDiskWatchFeature>();
  // Saves a stopped workbench did not finish, offered once the window is up.
  Host.Add<TSaveRecoveryFeature>();
  Host.Add<TPlacementFeature>();
  // "&View" Problems, Check while typing; "&Go" Next and Previous Message.
  Host.Add<TMessagesFeature>();
  // "&View" Conflicts, after Problems; uses the messages.
  Host.Add<TConflictsFeature>();
  // "&View" Outline, References and folding; "&Go" definitions, Back, the link; uses the
  // messages.
  Host.Add<TGrammarFeature>();
  // "&View" Syntax Diagram, States and Save Syntax Diagrams...; uses the grammar models and the
  // conflicts.
  Host.Add<TPicturesFeature>();
  // "&Go" Rename Symbol and Complete, the hover on the pages; uses the grammar models.
  Host.Add<TSymbolHelpFeature>();
  // "&Run" and the Run panel; uses the messages.
  Host.Add<TRunFeature>();
  // "&Run" Parse Tree and its panel; uses the Run panel's input.
  Host.Add<TParseTreeFeature>();
  // File, Print and Export as PDF after a separator of their own; "&View" zoom.
  Host.Add<TPrintZoomFeature>();
  // "&Help": the language reference and the example.
  Host.Add<THelpFeature>();
  // The panels on the right and at the bottom, tabbed, their layout kept: after every panel.
  Host.Add<TPanelLayoutFeature>();
}
