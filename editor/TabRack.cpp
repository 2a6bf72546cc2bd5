/*
 * Converts between byte positions in a UTF-8 line and display columns, using a list of tab stops
 * that goes on past its last entry. ColumnAt and IndexAtColumn walk a line from its start and ask
 * NextStop how far a tab reaches, and Fill builds indentation from the same stops. Step supplies
 * the distance that NextStop and PreviousStop repeat after the listed stops.
 */
#include "TabRack.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "Errors.h"

TTabRack TTabRack::Parse(const QString& Text) {
  const QString InvalidRack = QStringLiteral("Invalid Tab Rack");
  TTabRack Rack;
  Rack.FStops.clear();
  const QStringList Parts = Text.split(QLatin1Char(','));
  for (const QString& Part : Parts) {
    bool Ok = false;
    const int Column = Part.trimmed().toInt(&Ok);
    if (!Ok || Column < 1) throw Exception(InvalidRack);
    // Strictly rising columns keep Step at 1 or more for a parsed list; NextStop and PreviousStop
    // divide by it.
    if (!Rack.FStops.empty() && Column <= Rack.FStops.back()) throw Exception(InvalidRack);
    Rack.FStops.push_back(Column);
  }
  return Rack;
}

QString TTabRack::Text() const {
  QStringList Parts;
  for (int Stop : FStops) Parts.append(QString::number(Stop));
  return Parts.join(QLatin1Char(','));
}

int TTabRack::Step() const {
  const size_t N = FStops.size();
  return N == 1 ? FStops[0] : FStops[N - 1] - FStops[N - 2];
}

int TTabRack::NextStop(int Column) const {
  for (int Stop : FStops)
    if (Stop > Column) return Stop;
  // Wide in 64 bits: a stored tab size may be any integer, and a stop past the largest column
  // stays at the largest column.
  const long long Last = FStops.back();
  const long long StepSize = Step();
  // With stops 4,10 the step is 6, so Column 16 gives 10 + (6 / 6 + 1) * 6 = 22.
  const long long Next = Last + ((Column - Last) / StepSize + 1) * StepSize;
  return static_cast<int>(std::min<long long>(Next, std::numeric_limits<int>::max()));
}

int TTabRack::PreviousStop(int Column) const {
  if (Column <= 0) return 0;
  const int Last = FStops.back();
  if (Column > Last) {
    const int StepSize = Step();
    // The - 1 keeps the result strictly left of Column: with stops 4,10, Column 16 gives 10 and
    // Column 17 gives 16.
    return Last + ((Column - Last - 1) / StepSize) * StepSize;
  }
  int Result = 0;
  for (int Stop : FStops) {
    if (Stop >= Column) break;
    Result = Stop;
  }
  return Result;
}

namespace {
bool IsContinuationByte(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }
}  // namespace

int TTabRack::ColumnAfter(int Column, char C) const {
  if (C == '\t') return NextStop(Column);
  // A character is counted at its first byte, so the continuation bytes after it leave the column
  // alone.
  if (!IsContinuationByte(C) && Column < std::numeric_limits<int>::max()) return Column + 1;
  return Column;
}

int TTabRack::ColumnAt(std::string_view Line, size_t Index) const {
  int Column = 0;
  for (size_t I = 0; I < Index && I < Line.size(); ++I) Column = ColumnAfter(Column, Line[I]);
  return Column;
}

// A column inside a tab gives the byte after the tab: with stops every 8, column 3 of a tab
// followed by x gives index 1.
size_t TTabRack::IndexAtColumn(std::string_view Line, int Column) const {
  int At = 0;
  for (size_t I = 0; I < Line.size(); ++I) {
    if (IsContinuationByte(Line[I])) continue;
    if (At >= Column) return I;
    if (At == std::numeric_limits<int>::max()) return I;
    At = Line[I] == '\t' ? NextStop(At) : At + 1;
  }
  return Line.size();
}

std::string TTabRack::Fill(int Column, bool UseTabs) const {
  std::string Result;
  int At = 0;
  // The test Next > At ends the loop at the largest int, where NextStop stands still. With stops
  // every 8, Column 10 gives one tab and two spaces.
  if (UseTabs)
    for (int Next = NextStop(At); Next <= Column && Next > At; Next = NextStop(At)) {
      Result += '\t';
      At = Next;
    }
  Result.append(static_cast<size_t>(std::max(0, Column - At)), ' ');
  return Result;
}
