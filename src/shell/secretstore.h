#pragma once
#include <QString>

namespace zvt {

// A secret of the program (the club broker's password), never written to
// setup.dat. On Windows it is kept in the user's credential store (as
// "ZVT/<name>"); elsewhere in a file of the data folder's SECRETS that only
// the user may read and write (the folder only the user may enter).
// An empty value removes it. False with the reason; nothing half written.
bool saveSecret(const QString &name, const QString &value, QString *error);
// The secret, or empty when there is none (or it cannot be read).
QString loadSecret(const QString &name);
}
