#pragma once

#include <QString>

// The choices of the find and replace dialogs. One set serves every editor of the process, so
// that Search again repeats the last search made in either editor.
struct TSearchOptions {
  QString FindText;
  QString ReplaceText;
  bool CaseSensitive = false;
  bool WholeWords = false;
  bool Backward = false;      // Direction: Forward or Backward
  bool SelectedOnly = false;  // Scope: Global or Selected text
  bool EntireScope = false;   // Origin: From cursor or Entire scope
  bool PromptOnReplace = true;
  bool LastWasReplace = false;  // the last dialog confirmed was "Replace Text"
  bool ReplaceAll = false;      // ... and it was confirmed with "Replace All"
};

// The one set of search options of the process.
TSearchOptions& SharedSearchOptions();
