/*
 * Checks that the message pane gives back exactly the lines it was given, keeping apart an empty
 * pane and one that holds an empty line, and that it starts as read-only, wrapped, fixed-pitch
 * text.
 */
#include <gtest/gtest.h>
#include <QTextDocument>

#include "MessagePane.h"

TEST(MessagePane, LinesOperations) {
  TMessagePane Pane;
  EXPECT_TRUE(Pane.Lines().isEmpty());
  Pane.AppendLine(QString());
  // A plain text document has one block even when empty, so the block count alone can't tell this
  // state from a cleared pane.
  EXPECT_EQ(Pane.Lines(), QStringList{QString()});
  Pane.Clear();
  EXPECT_TRUE(Pane.Lines().isEmpty());
  Pane.AppendLine(QStringLiteral("first"));
  Pane.AppendLine(QString());
  Pane.AppendLine(QStringLiteral("$x.lst:"));
  EXPECT_EQ(Pane.Lines(),
            (QStringList{QStringLiteral("first"), QString(), QStringLiteral("$x.lst:")}));
  Pane.SetLines({QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(Pane.Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // Setting an empty list must leave no line behind, just as Clear does.
  Pane.SetLines({});
  EXPECT_TRUE(Pane.Lines().isEmpty());
  // An empty first line keeps its place when more lines follow.
  Pane.AppendLine(QString());
  Pane.AppendLine(QStringLiteral("x"));
  EXPECT_EQ(Pane.Lines(), (QStringList{QString(), QStringLiteral("x")}));
}

TEST(MessagePane, ReadOnlyFixedPitchWrapped) {
  TMessagePane Pane;
  EXPECT_TRUE(Pane.isReadOnly());
  EXPECT_EQ(Pane.font().family(), QStringLiteral("Courier New"));
  EXPECT_EQ(Pane.font().pixelSize(), 13);
  EXPECT_EQ(Pane.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(Pane.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_LE(Pane.minimumSizeHint().height(), 30);
}
