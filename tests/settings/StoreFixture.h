#pragma once

#include <QByteArray>
#include <QString>

// Helpers for tests that prepare the settings store of the key "Software\Zarn".

// The store file under the current XDG configuration folder.
QString StorePath();
// Removes the store (and its folder), so that the next start is a first start.
void RemoveStore();
// Writes the store file with exactly these bytes. Every call gives the file a modification time
// of its own, so that a reader that checks size and time always sees the new content.
void PrepareStore(const QByteArray& Content);
// The store's bytes, or an empty array when there is no store.
QByteArray StoreBytes();
// The store's bytes without the group "[Workbench]" that the window's own additions (its
// placement, the recent files) keep there: what the designed settings look like on disk.
QByteArray DesignedStoreBytes();
