#pragma once

#include <QObject>

class TDCMemo;

// Places in an editor's text that follow the edits, for lists that lead back into the text
// later (Back, the references): the line is held by an invisible marker of the editor, so
// lines inserted or deleted above move it; the byte index in the line is kept as it was
// (clamped to the line). A new text (TextReplaced: Open, New, a reload) ends every place.
//
// A place is single (Back's, removed one by one) or of the list (the References panel's rows,
// which are replaced all at once): each kind has its own marker, so that the list's places go
// in one pass over the lines (Scintilla finds a marker by its handle only by looking at every
// line, which for each of 1,800 rows on 200,000 lines would take a minute's fraction each).
class TMemoPlaces : public QObject {
 public:
  static constexpr int Marker = 10;     // below the message marks and the bookmarks; never drawn
  static constexpr int ListMarker = 9;  // the list's places; never drawn

  struct TPlace {
    int Handle = -1;
    int Generation = -1;
    int Index = 0;
    bool operator==(const TPlace&) const = default;
  };

  explicit TMemoPlaces(TDCMemo& Editor);

  TPlace Add(int Line, int Index);
  void Remove(const TPlace& Place);
  // A place of the list; RemoveList ends all of them (and no single place).
  TPlace AddToList(int Line, int Index);
  void RemoveList();
  // Where the place is now (0-based line and byte index); false once its text has gone.
  bool Find(const TPlace& Place, int& Line, int& Index) const;

 private:
  TPlace AddWith(int Number, int Line, int Index);

  TDCMemo& FEditor;
  int FGeneration = 0;
};
