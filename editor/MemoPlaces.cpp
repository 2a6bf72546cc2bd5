/*
 * Ties each place to a Scintilla marker handle and to the generation of the text it was made in.
 * AddWith stamps both into the place, and Find and Remove compare the generation before they use
 * the handle. TextReplaced raises the generation, so a handle number given out again in a new text
 * is not taken for an old place's.
 */
#include "MemoPlaces.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include "DCMemo.h"

namespace {
using SB = QsciScintillaBase;
}

TMemoPlaces::TMemoPlaces(TDCMemo& Editor) : QObject(&Editor), FEditor(Editor) {
  FEditor.SendScintilla(SB::SCI_MARKERDEFINE, Marker, SB::SC_MARK_EMPTY);
  FEditor.SendScintilla(SB::SCI_MARKERDEFINE, ListMarker, SB::SC_MARK_EMPTY);
  // Markers of the old text are gone, and the new text's handles count from the start again.
  connect(&FEditor, &TDCMemo::TextReplaced, this, [this] { ++FGeneration; });
}

TMemoPlaces::TPlace TMemoPlaces::Add(int Line, int Index) { return AddWith(Marker, Line, Index); }

TMemoPlaces::TPlace TMemoPlaces::AddToList(int Line, int Index) {
  return AddWith(ListMarker, Line, Index);
}

void TMemoPlaces::RemoveList() {
  FEditor.SendScintilla(SB::SCI_MARKERDELETEALL, static_cast<unsigned long>(ListMarker));
}

TMemoPlaces::TPlace TMemoPlaces::AddWith(int Number, int Line, int Index) {
  TPlace Place;
  Place.Handle = static_cast<int>(
      FEditor.SendScintilla(SB::SCI_MARKERADD, static_cast<unsigned long>(Line), Number));
  Place.Generation = FGeneration;
  Place.Index = Index;
  return Place;
}

void TMemoPlaces::Remove(const TPlace& Place) {
  // The handle is -1 in a default-made place and in one whose line Scintilla did not accept.
  if (Place.Handle >= 0 && Place.Generation == FGeneration)
    FEditor.SendScintilla(SB::SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(Place.Handle));
}

bool TMemoPlaces::Find(const TPlace& Place, int& Line, int& Index) const {
  if (Place.Handle < 0 || Place.Generation != FGeneration) return false;
  const long At =
      FEditor.SendScintilla(SB::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(Place.Handle));
  // The marker is no longer there, as after Remove or RemoveList.
  if (At < 0) return false;
  const long Start =
      FEditor.SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(At));
  const long End =
      FEditor.SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(At));
  Line = static_cast<int>(At);
  // The end position leaves out the line break: index 12 on a line cut to 5 bytes gives 5.
  Index = static_cast<int>(std::clamp<long>(Place.Index, 0, End - Start));
  return true;
}
