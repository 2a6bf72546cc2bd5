#pragma once

#include <QObject>

class TDCMemo;

// Places in an editor's text that follow the edits, for lists that lead back into the text
// later (Back, the references): the line is held by an invisible marker of the editor, so
// lines inserted or deleted above move it; the byte index in the line is kept as it was
// (clamped to the line). A new text (TextReplaced: Open, New, a reload) ends every place.
class TMemoPlaces : public QObject {
 public:
  static constexpr int Marker = 10;  // below the message marks and the bookmarks; never drawn

  struct TPlace {
    int Handle = -1;
    int Generation = -1;
    int Index = 0;
    bool operator==(const TPlace&) const = default;
  };

  explicit TMemoPlaces(TDCMemo& Editor);

  TPlace Add(int Line, int Index);
  void Remove(const TPlace& Place);
  // Where the place is now (0-based line and byte index); false once its text has gone.
  bool Find(const TPlace& Place, int& Line, int& Index) const;

 private:
  TDCMemo& FEditor;
  int FGeneration = 0;
};
