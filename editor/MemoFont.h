#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

// "Courier New" at 13 pixels, the editors' and message panes' font. Where that face is not
// installed and the match the platform offers is not fixed-pitch, the system's fixed-pitch face
// takes its place, so that columns line up.
inline QFont FixedPitch(QFont Font) {
  if (!QFontInfo(Font).fixedPitch())
    Font.setFamilies({Font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  return Font;
}

inline QFont CourierNew13() {
  QFont Font(QStringLiteral("Courier New"));
  Font.setStyleHint(QFont::TypeWriter);
  Font.setPixelSize(13);
  return Font;
}
