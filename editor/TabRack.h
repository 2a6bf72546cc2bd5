#pragma once

#include <QString>
#include <string_view>
#include <vector>

// Tab stops: a strictly increasing list of columns (counted from 0 at the left edge). After the
// last listed column the stops go on at the distance between the last two; a single column N
// gives stops at N, 2N, 3N and so on.
class TTabRack {
 public:
  TTabRack() : TTabRack(8) {}
  explicit TTabRack(int Every) : FStops{Every} {}

  // Parses "N" or "A,B,C" (blanks around the numbers allowed). Throws
  // Exception("Invalid Tab Rack") for text that is not such a list of positive columns.
  static TTabRack Parse(const QString& Text);

  QString Text() const;
  // The first stop strictly right of Column.
  int NextStop(int Column) const;
  // The last stop strictly left of Column, or 0.
  int PreviousStop(int Column) const;
  // The distance between stops after the last listed column.
  int Step() const;
  const std::vector<int>& Stops() const { return FStops; }

  // The display column of byte Index of a UTF-8 line (tabs reach the next stop).
  int ColumnAt(std::string_view Line, size_t Index) const;
  // The column after byte C of a UTF-8 line when C stands at Column.
  int ColumnAfter(int Column, char C) const;
  // The first byte index whose column is at least Column (or the line's length).
  size_t IndexAtColumn(std::string_view Line, int Column) const;
  // Blanks that fill the columns 0 .. Column: with tabs, one tab per stop that fits, then
  // spaces; otherwise spaces only.
  std::string Fill(int Column, bool UseTabs) const;

 private:
  std::vector<int> FStops;
};
