/*
 * Defines two independent sets of single-bit flags, one for display and one for editing, with a
 * default combination of each. QFlags gives each set its own type, so an option of one does not
 * pass for an option of the other without an explicit conversion, although their bit values
 * coincide.
 */
#pragma once

#include <QFlags>
#include <cstdint>

// Display options of the source editor.
enum TMemoOption : uint32_t {
  moDrawGutter = 1u << 0,
  moThumbTracking = 1u << 1,
  moColorSyntax = 1u << 2,
  moLineNumbers = 1u << 3,
  moLineNumbersOnGutter = 1u << 4,
  moDrawMargin = 1u << 5,
  moDblClickLine = 1u << 6,
  moOverwriteCaret = 1u << 7,
  moLeftIndent = 1u << 8,
  moDisableDrag = 1u << 9,
  moSelectOnlyText = 1u << 10,
  moNotePadCursorStyle = 1u << 11,
  moBreakWordAtMargin = 1u << 12,
  moDrawSpecialSymbols = 1u << 13,
  moDisableRightClickMove = 1u << 14,
};
// Testing and combining rely on each option keeping a bit of its own within its enum.
Q_DECLARE_FLAGS(TMemoOptions, TMemoOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMemoOptions)

// Editing options of the source editor.
enum TStringsOption : uint32_t {
  soBackUnindents = 1u << 0,
  soGroupUndo = 1u << 1,
  soForceCutCopy = 1u << 2,
  soAutoIndent = 1u << 3,
  soFindTextAtCursor = 1u << 4,
  soOverwriteBlocks = 1u << 5,
  soUseTabCharacter = 1u << 6,
  soOptimalFill = 1u << 7,
  soBeyondFileEnd = 1u << 8,
  soSmartTab = 1u << 9,
  soCreateBackups = 1u << 10,
  soPersistentBlocks = 1u << 11,
  soLimitEOL = 1u << 12,
  soCursorOnTabs = 1u << 13,
  soSelectFoundText = 1u << 14,
};
Q_DECLARE_FLAGS(TStringsOptions, TStringsOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TStringsOptions)

// The options both editors are designed with.
inline constexpr TMemoOptions DefaultMemoOptions{moDrawGutter | moThumbTracking | moColorSyntax |
                                                 moLineNumbers | moLineNumbersOnGutter};
// Bits 0 to 7 are set, which makes 255; an option left out of this list starts switched off.
inline constexpr TStringsOptions DefaultStringsOptions{
    soBackUnindents | soGroupUndo | soForceCutCopy | soAutoIndent | soFindTextAtCursor |
    soOverwriteBlocks | soUseTabCharacter | soOptimalFill};
