#pragma once
#include <QString>

namespace zvt {
// The per-user data folder: $APPDATA/ZVT when APPDATA is set (on every
// system; tests and the try-it mode point APPDATA elsewhere), otherwise the
// system's standard per-user data location plus "ZVT".
QString appDataRoot();
QString dataFolder();
// A file or folder inside the data folder, e.g. dataPath("SOUNDS/plop.wav").
QString dataPath(const QString &relative);

// Creates the APPDATA folder, ZVT, ZVT/TEMP and ZVT/WERBUNG; failures are
// ignored (an existing folder is no error).
void createDataFolders();

// True when a file can be created in the data folder (tried, not guessed
// from permission bits: an administrator, a read-only medium or a full disk
// each say no in their own way).
bool dataFolderWritable();

// The folder holding the data shipped with the program ("data" next to the
// executable, or $ZVT_SHIPPED_DATA). Empty when there is none.
QString shippedDataFolder();

// Copies shipped data into the data folder: language files and sounds are
// the program's own and are refreshed when they differ; pictures and flags
// are copied only where missing, so the user's own files stay.
void installShippedData();
}
