// Places that follow the edits: single ones (Back's) and the list's (the References panel's
// rows) move alike, and the list goes at once without taking a single place with it.
#include <functional>

#include "MemoFixture.h"
#include "MemoPlaces.h"

namespace {

using SB = QsciScintillaBase;
using TAt = std::pair<int, int>;  // line and byte index; {-1, -1}: the place has gone
constexpr TAt Gone{-1, -1};

class MemoPlaces : public TMemoFixture {
 protected:
  TMemoPlaces& Places() { return Memo->Places(); }
  // Find's return value says whether the place still exists, so Line and Index are read only when
  // it is true. Folding both answers into one pair lets a single EXPECT_EQ check position and
  // disappearance alike.
  TAt Where(const TMemoPlaces::TPlace& Place) {
    int Line = -1, Index = -1;
    return Places().Find(Place, Line, Index) ? TAt{Line, Index} : Gone;
  }
  long Pos(int Line, int Index) {
    return Memo->SendScintilla(SB::SCI_POSITIONFROMLINE, Line) + Index;
  }
  // SCI_DELETERANGE takes a start and a length, not an end, hence To - From. The range is half
  // open: the byte at To stays.
  void Delete(long From, long To) {
    Memo->SendScintilla(SB::SCI_DELETERANGE, static_cast<unsigned long>(From), To - From);
  }
};

TEST_F(MemoPlaces, SingleAndListPlacesFollowTheEditsAlike) {
  // The places lie on separate lines, so one edit can fall before, on and after them at once. Each
  // After array follows this order.
  const TAt Kept[] = {{2, 3}, {5, 4}, {8, 1}};
  struct TCase {
    const char* Name;
    std::function<void()> Edit;
    TAt After[3];
  };
  const TCase Cases[] = {
      {"two lines inserted at the top",
       [this] { Memo->insertAt(QStringLiteral("a\nb\n"), 0, 0); },
       {{4, 3}, {7, 4}, {10, 1}}},
      {"the first line deleted", [this] { Delete(0, Pos(1, 0)); }, {{1, 3}, {4, 4}, {7, 1}}},
      {"text typed before the place on its line: the index stays",
       [this] { Memo->insertAt(QStringLiteral("xyz"), 5, 0); },
       {{2, 3}, {5, 4}, {8, 1}}},
      {"a line broken before the place on it",
       [this] { Memo->insertAt(QStringLiteral("\n"), 2, 5); },
       {{2, 3}, {6, 4}, {9, 1}}},
      {"a line inserted at the start of the place's line",
       [this] { Memo->insertAt(QStringLiteral("new\n"), 5, 0); },
       {{2, 3}, {6, 4}, {9, 1}}},
      {"the place's line joined to the one above",
       [this] { Delete(Pos(5, 0) - 1, Pos(5, 0)); },
       {{2, 3}, {4, 4}, {7, 1}}},
      {"the lines around the place deleted",
       [this] { Delete(Pos(4, 0), Pos(7, 0)); },
       {{2, 3}, {4, 4}, {5, 1}}},
      {"the place's line emptied: the index is clamped",
       [this] { Delete(Pos(8, 0), Pos(8, 10)); },
       {{2, 3}, {5, 4}, {8, 0}}},
      {"a new text", [this] { Memo->SetLines({QStringLiteral("other")}); }, {Gone, Gone, Gone}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QStringList Lines;
    for (int I = 0; I < 10; ++I) Lines << QStringLiteral("line%1 text").arg(I);
    Memo->SetLines(Lines);
    std::vector<TMemoPlaces::TPlace> Single, List;
    for (const TAt& At : Kept) {
      Single.push_back(Places().Add(At.first, At.second));
      List.push_back(Places().AddToList(At.first, At.second));
    }
    Case.Edit();
    for (size_t I = 0; I < 3; ++I) {
      EXPECT_EQ(Where(Single[I]), Case.After[I]) << "single place " << I;
      EXPECT_EQ(Where(List[I]), Case.After[I]) << "list place " << I;
    }
    // The list goes in one call; the single places stay, and go one by one.
    Places().RemoveList();
    for (size_t I = 0; I < 3; ++I) {
      EXPECT_EQ(Where(List[I]), Gone) << "list place " << I;
      EXPECT_EQ(Where(Single[I]), Case.After[I]) << "single place " << I;
    }
    // In the new-text case this place has already gone, so removing such a place is exercised too.
    Places().Remove(Single[1]);
    EXPECT_EQ(Where(Single[1]), Gone);
    EXPECT_EQ(Where(Single[0]), Case.After[0]);
    // A new list after the old one.
    const TMemoPlaces::TPlace Again = Places().AddToList(0, 1);
    EXPECT_EQ(Where(Again), TAt(0, 1));
    // Single[1] went above; with these two and the list removed, no place is carried into the next
    // case.
    Places().Remove(Single[0]);
    Places().Remove(Single[2]);
    Places().RemoveList();
  }
}

}  // namespace
